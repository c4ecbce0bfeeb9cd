// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/network_manager_link.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <array>
#include <atomic>
#include <clocale>

#include "dialup/dbus_interface_xml.h"
#include "dialup/dial_watcher.h"
#include "dialup/nm_login_profile.h"
#include "platform/core_application.h"

namespace {

// The service answers at once; a blocked call must not freeze the window for long.
constexpr int CALL_TIMEOUT_MS = 5000;

const QString STATE = QStringLiteral("State");
const QString UUID = QStringLiteral("Uuid");
// D-Bus has no null object path; NetworkManager takes "/" for the device and the specific object
// as leaving the choice to it.
const QString NO_OBJECT = QStringLiteral("/");

// Holds the addresses of the path and interface strings, not copies: copying would read globals
// during static initialization, whose order across translation units is not fixed.
struct SNeededMember {
    const QString* pPath;
    const QString* pInterface;
    const char* pszKind;
    const char* pszName;
};

// What the dial-up operations call, in the order they are looked for.
const std::array<SNeededMember, 5> NEEDED_MEMBERS = {
    SNeededMember{&NM_PATH, &NM_INTERFACE, "property", "ActiveConnections"},
    SNeededMember{&NM_SETTINGS_PATH, &NM_SETTINGS_INTERFACE, "method", "ListConnections"},
    SNeededMember{&NM_PATH, &NM_INTERFACE, "method", "ActivateConnection"},
    SNeededMember{&NM_PATH, &NM_INTERFACE, "method", "AddAndActivateConnection2"},
    SNeededMember{&NM_PATH, &NM_INTERFACE, "method", "DeactivateConnection"},
};

// Qt keeps bus connections by name and hands back the existing one for a name in use, so each
// binding needs a fresh name. The first is larkbell-system-bus-1; the atomic counter keeps names
// distinct across threads.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-system-bus-%1").arg(++counter);
}

// A blocking call that fails or times out also returns a message, of the error type, so callers
// have to test the type before they read arguments.
bool IsReply(const QDBusMessage& message) {
    return message.type() == QDBusMessage::ReplyMessage;
}

// The first argument of a reply, unwrapped from its variant.
QVariant FirstArgument(const QDBusMessage& reply) {
    // An error or an empty reply gives an invalid QVariant, which later converts to an empty
    // string, list or map. Callers that must tell failure from emptiness check IsReply first.
    if (!IsReply(reply) || reply.arguments().isEmpty()) {
        return QVariant();
    }
    const QVariant value = reply.arguments().at(0);
    // Properties.Get wraps its result in a D-Bus variant, while GetAll and Introspect return
    // theirs bare; both forms leave here as the plain value.
    if (value.userType() == qMetaTypeId<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

// Qt leaves containers such as maps and path lists marshalled in a QDBusArgument, which
// QVariant::value cannot unpack; simple values arrive already converted. A value that does not
// convert yields a default T.
template <typename T>
T FromBus(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        return qdbus_cast<T>(value.value<QDBusArgument>());
    }
    return value.value<T>();
}

// An error reply, a missing argument or one that is not an object path all give an empty string,
// which Activate takes as failure.
QString PathArgument(const QDBusMessage& reply, int index) {
    if (!IsReply(reply) || reply.arguments().size() <= index) {
        return QString();
    }
    return reply.arguments().at(index).value<QDBusObjectPath>().path();
}

}  // namespace

// A missing group or key gives an empty string, here and in Uuid.
QString SNmProfile::Id() const {
    return settings.value(QStringLiteral("connection")).value(QStringLiteral("id")).toString();
}

QString SNmProfile::Uuid() const {
    return settings.value(QStringLiteral("connection")).value(QStringLiteral("uuid")).toString();
}

int CNetworkManagerLink::Bind(const std::string& busAddress,
                              std::unique_ptr<CNetworkManagerLink>& link) {
    // An earlier binding is torn down before the new connection is opened, and the caller holds
    // none if the check fails.
    link.reset();
    const QString name = NextConnectionName();
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
    const int result = CheckService(bus);
    if (result != RASLINK_OK) {
        // Qt holds the named connection until it is told to drop it, so the failure path must do
        // this itself; after success the destructor does.
        QDBusConnection::disconnectFromBus(name);
        return result;
    }
    RegisterNmTypes();
    // The constructor is private, which rules out make_unique. The application object is made only
    // once the service has passed the check.
    link.reset(new CNetworkManagerLink(name, MakeCoreApplicationIfNone()));
    return RASLINK_OK;
}

// Asks the service to describe its two objects, then looks up each needed member in those
// descriptions, calling none of them. A service without AddAndActivateConnection2, for instance,
// passes the first three entries and fails on the fourth with RASLINK_NO_FUNCTION.
int CNetworkManagerLink::CheckService(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return RASLINK_NO_LIBRARY;
    }
    std::map<QString, QString> descriptions;  // by object path
    for (const QString* path : {&NM_PATH, &NM_SETTINGS_PATH}) {
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall(NM_SERVICE, *path, DBUS_INTROSPECTABLE_INTERFACE,
                                           QStringLiteral("Introspect")),
            QDBus::Block, CALL_TIMEOUT_MS);
        if (!IsReply(reply)) {
            // No service answers; without its settings object it is not the service either.
            return RASLINK_NO_LIBRARY;
        }
        descriptions[*path] = FirstArgument(reply).toString();
    }
    for (const SNeededMember& member : NEEDED_MEMBERS) {
        if (!OffersMember(descriptions[*member.pPath], *member.pInterface,
                          QString::fromLatin1(member.pszKind),
                          QString::fromLatin1(member.pszName))) {
            return RASLINK_NO_FUNCTION;
        }
    }
    return RASLINK_OK;
}

CNetworkManagerLink::CNetworkManagerLink(QString connectionName,
                                         std::unique_ptr<QCoreApplication> app)
    : m_pApp(std::move(app)),
      m_strConnectionName(std::move(connectionName)),
      m_pWatcher(std::make_unique<CDialWatcher>()) {
    // Moved before the thread starts, so that the watcher's slots run there and notifications go
    // on while the dialling thread is blocked in a bus call. moveToThread works only on an object
    // without a parent.
    m_pWatcher->moveToThread(&m_thread);
    m_thread.start();
}

// The order matters: the subscriptions end while the named connection still exists, the thread
// stops before the watcher it serves is deleted, and the connection goes last.
CNetworkManagerLink::~CNetworkManagerLink() {
    for (const auto& [handle, own] : m_dials) {
        Subscribe(own.strActivePath, false);
    }
    // A signal already queued for the watcher now finds no record, so nothing is posted to a
    // window that may be going away.
    m_pWatcher->ForgetAll();
    m_thread.quit();
    // Destroying a QThread that still runs aborts the process, so the event loop has to have ended
    // before m_thread is destroyed.
    m_thread.wait();
    m_pWatcher.reset();
    QDBusConnection::disconnectFromBus(m_strConnectionName);
}

QDBusMessage CNetworkManagerLink::Call(const QString& path, const QString& interfaceName,
                                       const QString& method, const QVariantList& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(NM_SERVICE, path, interfaceName, method);
    call.setArguments(arguments);
    return Bus().call(call, QDBus::Block, CALL_TIMEOUT_MS);
}

// Fetches the properties in one call, so values such as State and Uuid come from the same answer.
// nullopt means that the call failed, for example because the object is gone.
std::optional<QVariantMap> CNetworkManagerLink::Properties(const QString& path,
                                                           const QString& interfaceName) const {
    const QDBusMessage reply =
        Call(path, DBUS_PROPERTIES_INTERFACE, QStringLiteral("GetAll"), {interfaceName});
    if (!IsReply(reply)) {
        return std::nullopt;
    }
    return FromBus<QVariantMap>(FirstArgument(reply));
}

DWORD CNetworkManagerLink::CountConnections(DWORD& count) {
    count = 0;
    const QDBusMessage reply = Call(NM_PATH, DBUS_PROPERTIES_INTERFACE, QStringLiteral("Get"),
                                    {NM_INTERFACE, QStringLiteral("ActiveConnections")});
    if (!IsReply(reply)) {
        return RAS_ERROR_SERVICE;
    }
    for (const QDBusObjectPath& path : FromBus<QList<QDBusObjectPath>>(FirstArgument(reply))) {
        // One that went away in between is simply not up.
        const std::optional<QVariantMap> active = Properties(path.path(), NM_ACTIVE_INTERFACE);
        // Connections still coming up or going down do not count: one activated, one activating
        // and the loopback give 1.
        if (active && active->value(STATE).toUInt() == NM_ACTIVE_ACTIVATED &&
            active->value(QStringLiteral("Type")).toString() != QStringLiteral("loopback")) {
            ++count;
        }
    }
    return 0;
}

DWORD CNetworkManagerLink::ListProfiles(std::vector<SNmProfile>& profiles) {
    profiles.clear();
    const QDBusMessage list =
        Call(NM_SETTINGS_PATH, NM_SETTINGS_INTERFACE, QStringLiteral("ListConnections"));
    if (!IsReply(list)) {
        return RAS_ERROR_SERVICE;
    }
    for (const QDBusObjectPath& path : FromBus<QList<QDBusObjectPath>>(FirstArgument(list))) {
        const QDBusMessage reply =
            Call(path.path(), NM_PROFILE_INTERFACE, QStringLiteral("GetSettings"));
        // All or nothing: one unreadable profile empties the list and fails the call, so a caller
        // never works with a partial list. CountConnections, in contrast, skips what it cannot
        // read.
        if (!IsReply(reply)) {
            profiles.clear();
            return RAS_ERROR_SERVICE;
        }
        profiles.push_back({path.path(), FromBus<NmSettings>(FirstArgument(reply))});
    }
    return 0;
}

DWORD CNetworkManagerLink::FindProfile(const QString& name, SNmProfile& profile) {
    std::vector<SNmProfile> profiles;
    if (const DWORD error = ListProfiles(profiles); error != 0) {
        return error;
    }
    for (SNmProfile& candidate : profiles) {
        // The comparison is case-sensitive; among profiles sharing a name, the service's order
        // decides.
        if (candidate.Id() == name) {
            profile = std::move(candidate);
            return 0;
        }
    }
    return RAS_ERROR_NO_ENTRY;
}

// Looks up the profile, activates it, then follows its state. `connection` and the maps change
// only after activation succeeded. Handles are counted up before use, so the first dial gets 1 and
// 0 keeps meaning no connection.
DWORD CNetworkManagerLink::Dial(const SRasDialParams& params, IWindowSystem& windows,
                                HWND notifyWindow, HRASCONN& connection) {
    SNmProfile profile;
    if (const DWORD error = FindProfile(QString::fromStdString(params.strEntryName), profile);
        error != 0) {
        return error;
    }
    QString activePath;
    if (const DWORD error = Activate(profile, params, activePath); error != 0) {
        return error;
    }
    // Subscribed before the state is read: a change after the reading comes as a signal, one
    // before it is in the reading, and the watcher tells each dial's end only once.
    connection = ++m_hLastDial;
    // Recorded before subscribing, because the watcher ignores a signal whose path it does not
    // know.
    m_pWatcher->Watch(activePath, windows, notifyWindow, connection);
    Subscribe(activePath, true);
    const std::optional<QVariantMap> active = Properties(activePath, NM_ACTIVE_INTERFACE);
    m_dials[connection] = {activePath, active ? active->value(UUID).toString() : QString()};
    if (active) {
        // A state that was read carries no reason, hence the 0. This runs on the dialling thread
        // and may overlap with a signal; the watcher's lock puts the two in order.
        m_pWatcher->Report(activePath, active->value(STATE).toUInt(), 0);
    }
    return 0;
}

DWORD CNetworkManagerLink::Activate(const SNmProfile& profile, const SRasDialParams& params,
                                    QString& activePath) {
    const QString user = QString::fromStdString(params.strUserName);
    const QString password = QString::fromStdString(params.strPassword);
    const QVariant noObject = QVariant::fromValue(QDBusObjectPath(NO_OBJECT));
    QDBusMessage reply;
    // Either a user name or a password is enough to take this way. With both empty, or for a
    // profile that takes no login, the stored profile is activated as it stands.
    if (TakesLogin(profile.settings) && (!user.isEmpty() || !password.isEmpty())) {
        // A copy that holds the login, in the service's memory only, gone when it goes down.
        const QVariantMap options{{QStringLiteral("persist"), QStringLiteral("volatile")}};
        reply = Call(NM_PATH, NM_INTERFACE, QStringLiteral("AddAndActivateConnection2"),
                     {QVariant::fromValue(WithLogin(profile.settings, user, password)), noObject,
                      noObject, options});
        // This call answers with the new profile's path first and the active connection's second;
        // ActivateConnection answers with the active connection alone, hence index 0 there.
        activePath = PathArgument(reply, 1);
    } else {
        reply = Call(NM_PATH, NM_INTERFACE, QStringLiteral("ActivateConnection"),
                     {QVariant::fromValue(QDBusObjectPath(profile.strPath)), noObject, noObject});
        activePath = PathArgument(reply, 0);
    }
    return activePath.isEmpty() ? RAS_ERROR_SERVICE : 0;
}

// Connecting and disconnecting must name the same service, path, interface, signal and slot, or Qt
// does not find the subscription to remove; keeping both here keeps them alike.
bool CNetworkManagerLink::Subscribe(const QString& activePath, bool bOn) {
    QDBusConnection bus = Bus();
    const QString signal = QStringLiteral("StateChanged");
    // The signal itself has two arguments. Qt fills the trailing QDBusMessage with the message
    // that delivered it, from which the watcher takes the path.
    const char* slot = SLOT(OnStateChanged(uint, uint, QDBusMessage));
    if (bOn) {
        return bus.connect(NM_SERVICE, activePath, NM_ACTIVE_INTERFACE, signal, m_pWatcher.get(),
                           slot);
    }
    return bus.disconnect(NM_SERVICE, activePath, NM_ACTIVE_INTERFACE, signal, m_pWatcher.get(),
                          slot);
}

DWORD CNetworkManagerLink::HangUp(HRASCONN connection) {
    const auto found = m_dials.find(connection);
    if (found == m_dials.end()) {
        return RAS_ERROR_INVALID_HANDLE;
    }
    // Copied, because erasing the entry destroys the original. The handle is spent from here on: a
    // second hang-up gets RAS_ERROR_INVALID_HANDLE, even if deactivating fails below.
    const SOwnConnection own = found->second;
    m_dials.erase(found);
    Subscribe(own.strActivePath, false);
    // Once Forget returns, nothing more is posted for this dial, so the caller does not hear of
    // the drop it causes itself.
    if (m_pWatcher->Forget(own.strActivePath)) {
        return 0;  // it went down by itself
    }
    // Only the connection this dial brought up is taken down, never another one that may
    // have come to the same path since.
    const std::optional<QVariantMap> active = Properties(own.strActivePath, NM_ACTIVE_INTERFACE);
    // If the dial recorded UUID A and the path now shows B, or nothing, the dial's own connection
    // is gone and the hang-up counts as done.
    if (!active || active->value(UUID).toString() != own.strUuid) {
        return 0;
    }
    const QDBusMessage reply = Call(NM_PATH, NM_INTERFACE, QStringLiteral("DeactivateConnection"),
                                    {QVariant::fromValue(QDBusObjectPath(own.strActivePath))});
    // Success means that the service accepted the request; the state changes that follow are no
    // longer watched.
    return IsReply(reply) ? 0 : RAS_ERROR_SERVICE;
}
