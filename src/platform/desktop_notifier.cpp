// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_notifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>
#include <climits>
#include <fstream>
#include <sstream>

#include "platform/bounded_file.h"
#include "platform/file_descriptor_io.h"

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

// The kept file holds "OWNER ID"; anything else (a torn or foreign file) keeps nothing.
bool ReadKept(const std::string& path, std::string& owner, uint& id) {
    std::istringstream in(ReadBoundedText(path, MAX_DESKTOP_FILE_BYTES));
    unsigned long value = 0;
    std::string rest;
    if (!(in >> owner >> value) || (in >> rest) || value == 0 || value > UINT_MAX ||
        owner.empty() || owner.front() != ':') {
        return false;
    }
    id = static_cast<uint>(value);
    return true;
}

// Written beside and renamed over, so that a run reading at the same time sees the old file
// or the new one, never a part.
void WriteKept(const std::string& path, const std::string& owner, uint id) {
    const std::string temporary = path + "." + std::to_string(::getpid());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;
    }
    const bool bWritten = WriteAll(fd, owner + " " + std::to_string(id) + "\n");
    ::close(fd);
    if (!bWritten || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

// When process `pid` started (clock ticks since boot, field 22 of /proc/PID/stat), which
// tells a process apart from a later one given the same id; empty when unknown.
std::string ProcessStartTime(uint pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) {
        return {};
    }
    // The command name in parentheses may hold spaces; the fields count from its end.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return {};
    }
    std::istringstream fields(stat.substr(end + 1));
    std::string field;
    // Field 3 (the state) comes first after the name; the start time is field 22.
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) {
            return {};
        }
    }
    return field.find_first_not_of("0123456789") == std::string::npos ? field : std::string();
}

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
    // The news of the last check replaces the one before, while that is still shown, instead
    // of piling up.
    // The first one of a run replaces what the run before left, when it is known.
    const uint replaces = m_nLastId == 0 ? KeptId() : (m_ids.count(m_nLastId) != 0 ? m_nLastId : 0);
    const uint id = Notify(title, text, replaces, true);
    if (id == 0) {
        return false;
    }
    m_nLastId = id;
    Keep(m_nLastId);
    return true;
}

bool CDesktopNotifier::ShowNotice(const QString& title, const QString& text) {
    if (!m_connection.isConnected()) {
        return false;
    }
    return Notify(title, text, 0, false) != 0;
}

uint CDesktopNotifier::Notify(const QString& title, const QString& text, uint replaces,
                              bool bNewMail) {
    const QString body = ServerReadsBodyMarkup() ? EscapeNotificationMarkup(text) : text;
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), DESKTOP_ENTRY},
        {QStringLiteral("suppress-sound"), true},
    };
    if (bNewMail) {
        hints.insert(QStringLiteral("category"), CATEGORY);
    }
    const QStringList actions{DEFAULT_ACTION, m_strAppName};
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    call << m_strAppName << replaces << ICON << title << body << actions << hints
         << SERVER_DEFAULT_EXPIRY;
    const QDBusReply<uint> reply = m_connection.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    if (!reply.isValid() || reply.value() == 0) {
        return 0;
    }
    m_ids.insert(reply.value());
    return reply.value();
}

void CDesktopNotifier::KeepLastIn(std::string path) {
    m_strKeptFile = std::move(path);
}

QString CDesktopNotifier::ServerOwner() {
    if (!m_strServerOwner.isEmpty() || m_connection.interface() == nullptr) {
        return m_strServerOwner;
    }
    const QDBusReply<QString> owner = m_connection.interface()->serviceOwner(SERVICE);
    if (!owner.isValid() || owner.value().isEmpty()) {
        return {};
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    const QDBusReply<QString> busId = m_connection.call(ask, QDBus::Block, CALL_TIMEOUT_MS);
    if (!busId.isValid() || busId.value().isEmpty()) {
        return {};
    }
    QString identity = owner.value() + QLatin1Char('@') + busId.value();
    const QDBusReply<uint> pid = m_connection.interface()->servicePid(owner.value());
    if (pid.isValid()) {
        identity += QLatin1Char('@') + QString::number(pid.value());
        const std::string start = ProcessStartTime(pid.value());
        if (!start.empty()) {
            identity += QLatin1Char('-') + QString::fromStdString(start);
        }
    }
    m_strServerOwner = identity;
    return m_strServerOwner;
}

uint CDesktopNotifier::KeptId() {
    std::string owner;
    uint id = 0;
    if (m_strKeptFile.empty() || !ReadKept(m_strKeptFile, owner, id)) {
        return 0;
    }
    const QString server = ServerOwner();
    return !server.isEmpty() && server.toStdString() == owner ? id : 0;
}

void CDesktopNotifier::Keep(uint id) {
    if (m_strKeptFile.empty()) {
        return;
    }
    const QString server = ServerOwner();
    if (!server.isEmpty()) {
        WriteKept(m_strKeptFile, server.toStdString(), id);
    }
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
