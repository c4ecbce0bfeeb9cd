// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/nm_stand_in.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "support/dbus_values.h"

namespace {

// Drives a python3-dbusmock service over D-Bus: Start launches the networkmanager template and
// adds Python bodies for manager methods, and the other methods script that service or read it
// back. CallMock reaches the mock's control interface, while AddProfile and ActiveConnections go
// through the interfaces a real client would use. The connections live in the service process;
// this side keeps only the bus and a counter for names. Start has to succeed before the rest is of
// use, and a failed call comes back as false, an empty path or an empty list.
const QString MOCK_INTERFACE = QStringLiteral("org.freedesktop.DBus.Mock");

// Activation of a profile with its login: the copy becomes a profile of its own, activated at
// once, as the service does for a profile that needs no device.
const char* const ADD_AND_ACTIVATE_CODE =
    "conn = self.SettingsAddConnection(args[0])\n"
    "ret = (conn, self.activate_connection(self, conn, args[1], args[2]), {})\n";

// Deactivation takes the connection away, as the service does once it is down.
const char* const DEACTIVATE_CODE =
    "acs = dbus.Array([], signature='o')\n"
    "for p in self.Get('org.freedesktop.NetworkManager', 'ActiveConnections'):\n"
    "    if p != args[0]:\n"
    "        acs.append(p)\n"
    "self.SetProperty('/org/freedesktop/NetworkManager', 'org.freedesktop.NetworkManager',"
    " 'ActiveConnections', acs)\n"
    "self.RemoveObject(args[0])\n";

// A dial that stays activating until the test moves it on.
const char* const HELD_ACTIVATION_CODE =
    "self.held = getattr(self, 'held', 0) + 1\n"
    "ret = self.AddActiveConnection([], args[0], args[2], 'Dial%d' % self.held, 1)\n";

}  // namespace

bool CNetworkManagerStandIn::Start(bool bComplete) {
    RegisterNmTypes();
    if (!m_bus.StartTemplate("networkmanager", NM_SERVICE)) {
        return false;
    }
    if (!bComplete) {
        return true;
    }
    // The input signature decides what the Python body sees: args[0] is the settings, args[1] and
    // args[2] the two object paths, args[3] the options. The output signature "ooa{sv}" has to fit
    // the tuple of two paths and a dictionary in `ret`. True means that both methods are in place.
    return AddManagerMethod(QStringLiteral("AddAndActivateConnection2"),
                            QStringLiteral("a{sa{sv}}ooa{sv}"), QStringLiteral("ooa{sv}"),
                            QString::fromLatin1(ADD_AND_ACTIVATE_CODE)) &&
           AddManagerMethod(QStringLiteral("DeactivateConnection"), QStringLiteral("o"), QString(),
                            QString::fromLatin1(DEACTIVATE_CODE));
}

// Blocks until the service answers. An error comes back as a message too, so callers check the
// type before they read arguments.
QDBusMessage CNetworkManagerStandIn::CallMock(const QString& path, const QString& method,
                                              const QVariantList& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(NM_SERVICE, path, MOCK_INTERFACE, method);
    call.setArguments(arguments);
    return m_bus.Connection().call(call);
}

bool CNetworkManagerStandIn::AddManagerMethod(const QString& name, const QString& inSignature,
                                              const QString& outSignature, const QString& code) {
    return CallMock(NM_PATH, QStringLiteral("AddMethod"),
                    {NM_INTERFACE, name, inSignature, outSignature, code})
               .type() == QDBusMessage::ReplyMessage;
}

QString CNetworkManagerStandIn::AddProfile(const QString& id, const QString& type,
                                           const NmSettings& sections) {
    // The caller's sections stay untouched. If they have no "connection" section, operator[]
    // creates it; an "id" or "type" already in it is overwritten.
    NmSettings settings = sections;
    settings[QStringLiteral("connection")].insert(QStringLiteral("id"), id);
    settings[QStringLiteral("connection")].insert(QStringLiteral("type"), type);
    QDBusMessage call = QDBusMessage::createMethodCall(
        NM_SERVICE, NM_SETTINGS_PATH, NM_SETTINGS_INTERFACE, QStringLiteral("AddConnection"));
    call << QVariant::fromValue(settings);
    const QDBusMessage reply = m_bus.Connection().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QString();
    }
    return reply.arguments().at(0).value<QDBusObjectPath>().path();
}

QString CNetworkManagerStandIn::AddActiveConnection(const QString& profilePath, uint state) {
    const QString name = QStringLiteral("Other%1").arg(++m_nActiveConnections);
    const QDBusMessage reply = CallMock(
        NM_PATH, QStringLiteral("AddActiveConnection"),
        {QStringList(), profilePath, QStringLiteral("/"), name, QVariant::fromValue(state)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QString();
    }
    // The template's method returns the path as a string, whereas AddProfile has to unwrap a
    // QDBusObjectPath.
    return reply.arguments().at(0).toString();
}

// Replaces the template's method for later activations only, so it has to come before the dial.
// The Python counter lives in the service: the first held dial is named Dial1, the second Dial2,
// which keeps their paths apart.
bool CNetworkManagerStandIn::HoldActivations() {
    return AddManagerMethod(QStringLiteral("ActivateConnection"), QStringLiteral("ooo"),
                            QStringLiteral("o"), QString::fromLatin1(HELD_ACTIVATION_CODE));
}

// The property is set before the signal goes out, so a listener that reads State on StateChanged
// finds the new value. SetProperty goes to the manager with the target path as an argument,
// EmitSignal to the active connection itself. The signal is sent even if setting the property
// failed, but true needs both.
bool CNetworkManagerStandIn::SetActiveState(const QString& activePath, uint state, uint reason) {
    const QDBusMessage set =
        CallMock(NM_PATH, QStringLiteral("SetProperty"),
                 {activePath, NM_ACTIVE_INTERFACE, QStringLiteral("State"),
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(state)))});
    const QDBusMessage emitted =
        CallMock(activePath, QStringLiteral("EmitSignal"),
                 {NM_ACTIVE_INTERFACE, QStringLiteral("StateChanged"), QStringLiteral("uu"),
                  QVariantList{QVariant::fromValue(state), QVariant::fromValue(reason)}});
    return set.type() == QDBusMessage::ReplyMessage && emitted.type() == QDBusMessage::ReplyMessage;
}

QStringList CNetworkManagerStandIn::ActiveConnections() const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        NM_SERVICE, NM_PATH, DBUS_PROPERTIES_INTERFACE, QStringLiteral("Get"));
    call << NM_INTERFACE << QStringLiteral("ActiveConnections");
    const QDBusMessage reply = m_bus.Connection().call(call);
    QStringList paths;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return paths;
    }
    // Get wraps the array in a variant; PlainDBusValue turns it into a plain list whose items read
    // as strings.
    for (const QVariant& path : PlainDBusValue(reply.arguments().at(0)).toList()) {
        paths.push_back(path.toString());
    }
    return paths;
}

// Nothing here clears the mock's call log, so the result grows over a test: three dials with a
// login give three entries for AddAndActivateConnection2.
std::vector<QVariantList> CNetworkManagerStandIn::ManagerCalls(const QString& method) const {
    const QDBusMessage reply = CallMock(NM_PATH, QStringLiteral("GetMethodCalls"), {method});
    std::vector<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return calls;
    }
    // a(tav): each call is a time stamp and its arguments.
    for (const QVariant& call : PlainDBusValue(reply.arguments().at(0)).toList()) {
        const QVariantList fields = call.toList();
        if (fields.size() == 2) {
            calls.push_back(fields.at(1).toList());
        }
    }
    return calls;
}
