#include "platform/dbus_notification_sender.h"

#include <QDBusConnection>
#include <atomic>

#include "platform/core_application.h"

namespace {

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-notifications-%1").arg(++counter);
}

}  // namespace

CDBusNotificationSender::CDBusNotificationSender(const std::string& busAddress,
                                                 const std::string& appName,
                                                 const std::string& keptFile)
    : m_pApp(MakeCoreApplicationIfNone()), m_strConnectionName(NextConnectionName()) {
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_strConnectionName);
    m_pNotifier = std::make_unique<CDesktopNotifier>(bus, QString::fromStdString(appName));
    m_pNotifier->KeepLastIn(keptFile);
}

CDBusNotificationSender::~CDBusNotificationSender() {
    m_pNotifier.reset();
    QDBusConnection::disconnectFromBus(m_strConnectionName);
}

bool CDBusNotificationSender::Show(const std::string& title, const std::string& text) {
    QCoreApplication::processEvents();
    return m_pNotifier->Show(QString::fromStdString(title), QString::fromStdString(text));
}

extern "C" __attribute__((visibility("default"))) const SNotifyModuleEntries*
larkbell_notify_entries() {
    static const SNotifyModuleEntries entries = {
        NOTIFY_MODULE_VERSION,
        [](const std::string& busAddress, const std::string& appName,
           const std::string& keptFile) -> std::unique_ptr<INotificationSender> {
            return std::make_unique<CDBusNotificationSender>(busAddress, appName, keptFile);
        }};
    return &entries;
}
