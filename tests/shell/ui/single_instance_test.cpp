// SPDX-License-Identifier: GPL-3.0-or-later
// One desktop program per profile: on a private session bus, and with the lock in a runtime
// folder of the test's own when there is no bus; and the program itself started twice.
#include "shell/ui/single_instance.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <csignal>

#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest() {
        TestApplication();
        // A connection under a name of its own is a separate client on the bus, with its own
        // identity. Claiming twice over m_bus.Connection() would be one client asking for a name
        // it already holds.
        QDBusConnection::connectToBus(m_bus.Address(), SECOND);
    }
    // Qt keeps connections by name for the whole process. Left open, this one would be handed to
    // the next test, whose fixture starts another bus.
    ~SingleInstanceTest() override { QDBusConnection::disconnectFromBus(SECOND); }

    // A connection of another program to the same bus.
    static QDBusConnection Second() { return QDBusConnection(SECOND); }
    // Nothing is ever connected under this name, which gives the state of a desktop without a
    // session bus.
    static QDBusConnection NoBus() { return QDBusConnection(QStringLiteral("no-such-bus")); }

    static inline const QString SECOND = QStringLiteral("larkbell-test-second-instance");
    CPrivateSessionBus m_bus;
    CTempDir m_runtime;
};

TEST_F(SingleInstanceTest, ASecondInstanceOnTheBusActivatesTheFirst) {
    ASSERT_TRUE(m_bus.IsRunning());
    CSingleInstance first(0, m_bus.Connection(), m_runtime.Path().string());
    ASSERT_EQ(first.Claim(), CSingleInstance::EClaim::First);
    int activations = 0;
    // The handler is set only after the claim, so just the instance that came first needs one.
    first.SetActivateHandler([&] { ++activations; });
    EXPECT_TRUE(m_bus.Connection().interface()->isServiceRegistered("org.rorivivaviz.Larkbell"));

    const CSingleInstance second(0, Second(), m_runtime.Path().string());
    EXPECT_EQ(second.Claim(), CSingleInstance::EClaim::Activated);
    // The count is read without running the event loop here: the first instance's handler has been
    // called by the time the second Claim returns.
    EXPECT_EQ(activations, 1);

    // Another profile runs beside it.
    const CSingleInstance other(2, Second(), m_runtime.Path().string());
    // Profile 0 has the plain service name and profile 2 gets ".Profile2" added, so the two claims
    // do not meet although they share a bus and a runtime folder.
    EXPECT_EQ(other.Claim(), CSingleInstance::EClaim::First);
    EXPECT_TRUE(
        m_bus.Connection().interface()->isServiceRegistered("org.rorivivaviz.Larkbell.Profile2"));
}

TEST_F(SingleInstanceTest, WithoutABusTheLockInTheRuntimeFolderDoesTheSame) {
    const std::string runtime = m_runtime.Path().string();
    int activations = 0;
    {
        CSingleInstance first(0, NoBus(), runtime);
        ASSERT_EQ(first.Claim(), CSingleInstance::EClaim::First);
        first.SetActivateHandler([&] { ++activations; });
        const CSingleInstance second(0, NoBus(), runtime);
        EXPECT_EQ(second.Claim(), CSingleInstance::EClaim::Activated);
        // Unlike on the bus, the test lets the event loop run until the activation reaches the
        // first instance.
        ASSERT_TRUE(PumpEventsUntil([&] { return activations == 1; }));
        // Another profile does not meet the lock of profile 0, even while that is held.
        EXPECT_EQ(CSingleInstance(1, NoBus(), runtime).Claim(), CSingleInstance::EClaim::First);
    }
    // The first one gone, the next start is the first again, though its files stayed.
    EXPECT_EQ(CSingleInstance(0, NoBus(), runtime).Claim(), CSingleInstance::EClaim::First);
}

// The program, its own process: it ends with the test however the test ends.
void StartProgram(QProcess& process, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    // This runs in the child between fork and exec, where only simple system calls are allowed.
    // The kernel then kills the program when its parent dies, even if the test crashes before any
    // cleanup.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(LARKBELL_BINARY), arguments);
}

TEST_F(SingleInstanceTest, TheProgramStartedTwiceForOneProfileEndsTheSecondWithExit0) {
    ASSERT_TRUE(m_bus.IsRunning());
    // The copy keeps what the program needs to start, such as library paths; the entries below
    // then point it at the test's own bus and folders and away from the user's settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.Address());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString((m_runtime.Path() / "config").string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(m_runtime.Path().string()));
    QProcess first;
    StartProgram(first, {}, environment);
    ASSERT_TRUE(first.waitForStarted());
    // The second start has to wait until the first holds its name, or either of them could come
    // first. Watching for an early end as well saves waiting out the limit when the program fails
    // to start, and the assertion after it tells the two outcomes apart.
    ASSERT_TRUE(PumpEventsUntil([&] {
        return m_bus.Connection().interface()->isServiceRegistered("org.rorivivaviz.Larkbell") ||
               first.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    StartProgram(second, {}, environment);
    ASSERT_TRUE(second.waitForFinished(20000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start must leave the running program alone, not take its place.
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    // terminate() sends SIGTERM, and the program must answer it with an ordinary exit and code 0.
    EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
