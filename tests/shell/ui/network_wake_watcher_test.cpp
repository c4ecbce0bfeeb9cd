// SPDX-License-Identifier: GPL-3.0-or-later
// Resumes and the network's return as the services announce them: logind and NetworkManager
// stand-ins (python3-dbusmock) on a private system bus.
#include "shell/ui/network_wake_watcher.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>

#include "support/private_system_bus.h"
#include "support/ui/qt_test_app.h"

namespace {

const QString MOCK = QStringLiteral("org.freedesktop.DBus.Mock");

class NetworkWakeWatcherTest : public testing::Test {
protected:
    NetworkWakeWatcherTest() { TestApplication(); }

    bool StartServices() {
        return m_bus.StartTemplate("networkmanager",
                                   QStringLiteral("org.freedesktop.NetworkManager")) &&
               m_bus.StartTemplate("logind", QStringLiteral("org.freedesktop.login1"));
    }

    bool Call(const QString& service, const QString& path, const QString& method,
              const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, MOCK, method);
        call.setArguments(arguments);
        return m_bus.Connection().call(call).type() == QDBusMessage::ReplyMessage;
    }

    bool SetConnectivity(uint value) {
        return Call(QStringLiteral("org.freedesktop.NetworkManager"),
                    QStringLiteral("/org/freedesktop/NetworkManager"),
                    QStringLiteral("SetConnectivity"), {QVariant::fromValue(value)});
    }

    bool PrepareForSleep(bool bStarting) {
        return Call(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("EmitSignal"),
            {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
             QStringLiteral("b"), QVariantList{QVariant::fromValue(bStarting)}});
    }

    // Lets the signals sent so far be handled. Each mock call above returns after its signal,
    // on the watcher's own connection, so both are in its queue already.
    static void Settle() {
        int turns = 0;
        PumpEventsUntil([&] { return ++turns > 5; });
    }

    CPrivateSystemBus m_bus;
    int m_nReturns = 0;
};

TEST_F(NetworkWakeWatcherTest, AResumeAndFullConnectivityAgainEachCallOnce) {
    ASSERT_TRUE(m_bus.IsRunning());
    ASSERT_TRUE(StartServices());
    CNetworkWakeWatcher watcher(m_bus.Connection(), [this] { ++m_nReturns; });
    ASSERT_TRUE(PumpEventsUntil([&] { return watcher.IsListening(); }));

    // Going to sleep, and full connectivity that never went: nothing.
    ASSERT_TRUE(PrepareForSleep(true));
    ASSERT_TRUE(SetConnectivity(NM_CONNECTIVITY_FULL));
    Settle();
    EXPECT_EQ(m_nReturns, 0);

    ASSERT_TRUE(PrepareForSleep(false));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_nReturns == 1; }));

    // Limited, then full again.
    ASSERT_TRUE(SetConnectivity(2));
    Settle();
    EXPECT_EQ(m_nReturns, 1);
    ASSERT_TRUE(SetConnectivity(NM_CONNECTIVITY_FULL));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_nReturns == 2; }));
    Settle();
    EXPECT_EQ(m_nReturns, 2);
}

TEST_F(NetworkWakeWatcherTest, WithoutTheServicesNothingIsHeard) {
    ASSERT_TRUE(m_bus.IsRunning());
    CNetworkWakeWatcher watcher(m_bus.Connection(), [this] { ++m_nReturns; });
    EXPECT_TRUE(PumpEventsUntil([&] { return watcher.IsListening(); }));
    EXPECT_EQ(m_nReturns, 0);
}

}  // namespace
