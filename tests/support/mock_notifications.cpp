// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mock_notifications.h"

#include <QDBusArgument>
#include <QDBusMessage>

#include "support/dbus_values.h"

// Asks the mock service for its recorded Notify calls in one blocking D-Bus call and unpacks the
// reply into one plain argument list per call, in the order of the reply.
std::vector<QVariantList> MockNotifyCalls(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"));
    call << QStringLiteral("Notify");
    const QDBusMessage reply = bus.call(call);
    std::vector<QVariantList> calls;
    // An error reply, which is also what comes back when nobody owns the name, gives an empty
    // list, so callers see it as no notification.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return calls;
    }
    // a(tav): each call is a time stamp and its arguments.
    const auto list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        // The reads follow the signature (tav) in order: the stamp must be taken out to reach the
        // arguments, and is then dropped.
        list.beginStructure();
        qulonglong stamp = 0;
        QVariantList arguments;
        list >> stamp >> arguments;
        list.endStructure();
        QVariantList plain;
        for (const QVariant& argument : arguments) {
            plain.push_back(PlainDBusValue(argument));
        }
        calls.push_back(plain);
    }
    list.endArray();
    return calls;
}
