#include "platform/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

const QString DEFAULT_ACTION = QStringLiteral("default");
const QString CATEGORY = QStringLiteral("email.arrived");
const QString DESKTOP_ENTRY = QStringLiteral("larkbell");
const QString ICON = QStringLiteral("larkbell");

// A server that does not answer soon is taken as absent; the caller must not hang on it.
constexpr int CALL_TIMEOUT_MS = 5000;
// Let the server choose how long the bubble stays.
constexpr int SERVER_DEFAULT_EXPIRY = -1;

}  // namespace

QString EscapeNotificationMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                escaped += QStringLiteral("&amp;");
                break;
            case '<':
                escaped += QStringLiteral("&lt;");
                break;
            case '>':
                escaped += QStringLiteral("&gt;");
                break;
            case '"':
                escaped += QStringLiteral("&quot;");
                break;
            case '\'':
                escaped += QStringLiteral("&apos;");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

CDesktopNotifier::CDesktopNotifier(const QDBusConnection& connection, QString appName,
                                   QObject* parent)
    : QObject(parent), m_connection(connection), m_strAppName(std::move(appName)) {
    if (!m_connection.isConnected()) {
        return;
    }
    m_connection.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                         SLOT(OnActionInvoked(uint, QString)));
    m_connection.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this,
                         SLOT(OnNotificationClosed(uint, uint)));
}

bool CDesktopNotifier::Show(const QString& title, const QString& text) {
    if (!m_connection.isConnected()) {
        return false;
    }
    const QString body = ServerReadsBodyMarkup() ? EscapeNotificationMarkup(text) : text;
    const QVariantMap hints{
        {QStringLiteral("category"), CATEGORY},
        {QStringLiteral("desktop-entry"), DESKTOP_ENTRY},
        {QStringLiteral("suppress-sound"), true},
    };
    const QStringList actions{DEFAULT_ACTION, m_strAppName};
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    // The news of the last check replaces the one before, while that is still shown, instead
    // of piling up.
    const uint replaces = m_ids.count(m_nLastId) != 0 ? m_nLastId : 0;
    call << m_strAppName << replaces << ICON << title << body << actions << hints
         << SERVER_DEFAULT_EXPIRY;
    const QDBusReply<uint> reply = m_connection.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    if (!reply.isValid()) {
        return false;
    }
    m_ids.insert(reply.value());
    m_nLastId = reply.value();
    return true;
}

void CDesktopNotifier::SetActivatedHandler(std::function<void()> handler) {
    m_activated = std::move(handler);
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& actionKey) {
    if (actionKey == DEFAULT_ACTION && m_ids.count(id) != 0 && m_activated) {
        m_activated();
    }
}

void CDesktopNotifier::OnNotificationClosed(uint id, uint /*reason*/) {
    m_ids.erase(id);
}

bool CDesktopNotifier::ServerReadsBodyMarkup() {
    const QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> reply = m_connection.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    return reply.isValid() && reply.value().contains(QStringLiteral("body-markup"));
}
