// SPDX-License-Identifier: GPL-3.0-or-later
// The mail list as a screen reader reads it through AT-SPI: the list on a virtual X display
// (Xvfb) in a child process, the desktop's accessibility bus (at-spi-bus-launcher and the
// registry, from at-spi2-core) behind a private session bus, and the tree walked over that
// bus as Orca walks it. Everything is the test's own: display, buses, folders.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "list_view_fixture.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"

namespace {

// Set in the child's environment: the child shows the list instead of testing.
constexpr const char* CHILD_FLAG = "LARKBELL_ACCESSIBILITY_CHILD";
const QString LAUNCHER = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString ACCESSIBLE = QStringLiteral("org.a11y.atspi.Accessible");
// Waiting for another process to come up, never for a result under test.
constexpr int START_LIMIT_MS = 20000;
// How long the child shows its list at the most.
constexpr int CHILD_LIFE_MS = 60000;

// One object on the accessibility bus.
struct SNode {
    QString strService;
    QString strPath;
};

// The answer of `method` of the object, or an error message.
QDBusMessage Ask(const QDBusConnection& bus, const SNode& node, const QString& interface,
                 const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.strService, node.strPath, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 5000);
}

std::vector<SNode> Children(const QDBusConnection& bus, const SNode& node) {
    std::vector<SNode> children;
    const QDBusMessage reply = Ask(bus, node, ACCESSIBLE, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return children;
    }
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        SNode child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.strService >> path;
        list.endStructure();
        child.strPath = path.path();
        children.push_back(child);
    }
    list.endArray();
    return children;
}

QString RoleName(const QDBusConnection& bus, const SNode& node) {
    const QDBusMessage reply = Ask(bus, node, ACCESSIBLE, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
}

QString Name(const QDBusConnection& bus, const SNode& node) {
    const QDBusMessage reply = Ask(bus, node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("Get"), {ACCESSIBLE, QStringLiteral("Name")});
    if (reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().at(0).value<QDBusVariant>().variant().toString();
}

// The first object of role "list" below `root`, breadth first, at most `depth` levels down.
std::optional<SNode> FindList(const QDBusConnection& bus, const SNode& root, int depth) {
    std::deque<std::pair<SNode, int>> waiting{{root, 0}};
    while (!waiting.empty()) {
        const auto [node, level] = waiting.front();
        waiting.pop_front();
        if (RoleName(bus, node) == QStringLiteral("list")) {
            return node;
        }
        if (level < depth) {
            for (const SNode& child : Children(bus, node)) {
                waiting.emplace_back(child, level + 1);
            }
        }
    }
    return std::nullopt;
}

// Reads the first line that `process` writes, within START_LIMIT_MS.
QString FirstLine(QProcess& process) {
    if (!process.waitForStarted(START_LIMIT_MS)) {
        return {};
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.canReadLine() && elapsed.elapsed() < START_LIMIT_MS &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The kernel ends the helper when the test goes, however it goes.
void DieWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks the helper to end (the launcher then ends the bus it started), then makes it.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(START_LIMIT_MS)) {
        process.kill();
        process.waitForFinished(START_LIMIT_MS);
    }
}

class AccessibilityBusTest : public ListViewTest {};

// The child's part: the list of three messages, shown until the parent ends it.
TEST_F(AccessibilityBusTest, ChildShowsTheList) {
    if (std::getenv(CHILD_FLAG) == nullptr) {
        GTEST_SKIP() << "run by ScreenReadersReadEveryRowThroughAtSpi";
    }
    Fill(Mails("ABC"));
    m_pView->SetDateContext(QTimeZone::utc(), QLocale::c(), QDateTime());
    ShowSized(10, 80);
    m_pView->setFocus();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    PumpEventsUntil([] { return false; }, CHILD_LIFE_MS);
}

TEST(AccessibilityBusProcessTest, ScreenReadersReadEveryRowThroughAtSpi) {
    if (std::getenv(CHILD_FLAG) != nullptr) {
        GTEST_SKIP() << "the child only shows the list";
    }
    if (!QFileInfo(LAUNCHER).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        GTEST_SKIP() << "Xvfb and at-spi2-core are needed (scripts/deps.sh installs them)";
    }
    TestApplication();
    CTempDir dir;
    const QString home = QString::fromStdString(dir.Path().string());
    const QString runtime = home + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A display of its own: Xvfb picks a free number and says it.
    QProcess xvfb;
    DieWithTheTest(xvfb);
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("800x600x24")});
    const QString display = FirstLine(xvfb);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    CPrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(std::getenv("PATH")));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());

    // The accessibility bus, as the desktop session starts it.
    QProcess launcher;
    DieWithTheTest(launcher);
    launcher.setProcessEnvironment(environment);
    launcher.start(LAUNCHER, {QStringLiteral("--launch-immediately")});
    ASSERT_TRUE(launcher.waitForStarted(START_LIMIT_MS));
    std::optional<QString> address;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!address && elapsed.elapsed() < START_LIMIT_MS) {
        const QDBusMessage reply = bus.Connection().call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            address = reply.arguments().at(0).toString();
        } else {
            QTest::qWait(100);
        }
    }
    ASSERT_TRUE(address) << "no accessibility bus";

    // The list, on the display, in a program that speaks to the accessibility bus.
    QProcess child;
    DieWithTheTest(child);
    QProcessEnvironment childEnvironment = environment;
    childEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    childEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                            QStringLiteral("1"));
    childEnvironment.insert(QString::fromLatin1(CHILD_FLAG), QStringLiteral("1"));
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AccessibilityBusTest.ChildShowsTheList")});
    ASSERT_TRUE(child.waitForStarted(START_LIMIT_MS));
    std::string ready;
    elapsed.restart();
    while (ready.find("ready") == std::string::npos && elapsed.elapsed() < START_LIMIT_MS &&
           child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        ready += child.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(ready.find("ready"), std::string::npos) << ready;

    const QString name = QStringLiteral("larkbell-test-a11y");
    QDBusConnection a11y = QDBusConnection::connectToBus(*address, name);
    ASSERT_TRUE(a11y.isConnected());
    const SNode root{QStringLiteral("org.a11y.atspi.Registry"),
                     QStringLiteral("/org/a11y/atspi/accessible/root")};
    // The program registers with the registry a moment after it shows.
    std::optional<SNode> list;
    elapsed.restart();
    while (!list && elapsed.elapsed() < START_LIMIT_MS) {
        list = FindList(a11y, root, 12);
        if (!list) {
            QTest::qWait(200);
        }
    }
    ASSERT_TRUE(list) << "no list on the accessibility bus";
    const std::vector<SNode> rows = Children(a11y, *list);
    std::vector<std::string> names;
    for (const SNode& row : rows) {
        EXPECT_EQ(RoleName(a11y, row).toStdString(), "list item");
        names.push_back(Name(a11y, row).toStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "A@example.org, Subject A, Monday, 1 January 2024 00:00:00, 1000 bytes",
                         "B@example.org, Subject B, Monday, 1 January 2024 00:00:00, 1 kB",
                         "C@example.org, Subject C, Monday, 1 January 2024 00:00:00, 1 kB"}));

    QDBusConnection::disconnectFromBus(name);
    Stop(child);
    Stop(launcher);
    Stop(xvfb);
}

}  // namespace
