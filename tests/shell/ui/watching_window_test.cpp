// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a notifier that watches by itself: failed automatic checks never stop it on
// a box and checking goes on until the server is back, and new mail that came while the
// window was away is brought into view when it comes back. The real frame, document, worker
// and session on the Qt window system with a fake clock, against the scripted POP3 peer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialup/ras_link.h"
#include "mailbox/email_doc.h"
#include "platform/tick_clock.h"
#include "platform/ui/qt_window_system.h"
#include "res/command_ids.h"
#include "settings/scoped_env.h"
#include "settings/settings.h"
#include "shell/frame_fixture.h"
#include "shell/main_frame.h"
#include "shell/test_settings.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/email_view.h"
#include "shell/ui/qt_ui_services.h"
#include "shell/ui/tray_icon.h"
#include "support/recording_program_starter.h"
#include "support/scripted_pop_peer.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"

namespace {

// The interval of these tests: the automatic-check timer then ticks every real second, and
// the fake clock says when the interval (with its back-off) has passed.
constexpr std::uint32_t INTERVAL_SECONDS = 10;

// Watches the window system's list of top-level windows the whole time a test runs: every
// modal one that shows is counted and closed, so that a test of code that opens one fails
// instead of hanging.
class CModalWatcher {
public:
    CModalWatcher() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }

    int Seen() {
        Look();
        return m_nSeen;
    }

private:
    void Look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isModal()) {
                ++m_nSeen;
                window->close();
            }
        }
    }

    QTimer m_timer;
    int m_nSeen = 0;
};

// A loopback port where nothing listens: a server that is down refuses the connection.
std::uint16_t RefusingPort() {
    const CPeerPort reserved;
    return reserved.Port();
}

// Whether one of `calls` (the notification server's Notify calls) is a new-mail one.
bool AnnouncesNewMail(const std::vector<QVariantList>& calls) {
    for (const QVariantList& call : calls) {
        if (call.size() > 6 && call.at(6).toMap().value(QStringLiteral("category")).toString() ==
                                   QStringLiteral("email.arrived")) {
            return true;
        }
    }
    return false;
}

// The script of a check that remembers: after the login, the ids; the headers of the ids
// not known yet (`firstNew` and on, counted from 1), the sizes, the goodbye.
std::vector<SPeerStep> RememberingCheck(const std::vector<STestMail>& mails, int firstNew) {
    std::vector<SPeerStep> script = OpeningScript(mails.size());
    std::string ids = "+OK\r\n";
    for (std::size_t i = 0; i < mails.size(); ++i) {
        ids += std::to_string(i + 1) + " id-" + std::to_string(i + 1) + "\r\n";
    }
    script.push_back(ClientSends("UIDL"));
    script.push_back(ServerSays(ids + ".\r\n"));
    for (std::size_t i = static_cast<std::size_t>(firstNew - 1); i < mails.size(); ++i) {
        script.push_back(ClientSends("TOP " + std::to_string(i + 1) + " 5"));
        script.push_back(ServerSays(TopReply(mails[i])));
    }
    script.push_back(ClientSends("LIST"));
    script.push_back(ServerSays(ListReply(mails)));
    return script + QuitScript();
}

class WatchingWindowTest : public testing::Test {
protected:
    WatchingWindowTest() {
        TestApplication();
        UseScriptedPeerSettings(*m_settings, m_dir.Path());
    }

    ~WatchingWindowTest() override { m_pFrontEnd.reset(); }

    void Start(bool bMinimized = false) {
        m_pFrontEnd = std::make_unique<CDesktopFrontEnd>(m_windows, m_ui, m_starter, m_ras);
        m_pFrontEnd->Start("", bMinimized);
        // The start-up timer runs on real time and arms the interval from the clock's now:
        // only after it may the clock move.
        QTest::qWait(static_cast<int>(STARTUP_TIMER_MS) * 4);
    }

    CMainWindow& Window() { return m_pFrontEnd->Window(); }
    CMainFrame& Frame() { return m_pFrontEnd->Frame(); }
    CEmailDoc& Doc() { return m_pFrontEnd->Document(); }

    // Lets the fake clock pass `ms`, then the event loop run until `done`.
    bool AdvanceUntil(std::uint64_t ms, const std::function<bool()>& done) {
        m_clock.Advance(static_cast<std::uint32_t>(ms));
        return PumpEventsUntil(done);
    }

    // Runs one check as the user does, and waits for its end.
    bool CheckByHand() {
        Frame().OnCommand(ID_MAIL_CHECK);
        return PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; });
    }

    CTempDir m_dir;
    CTestSettings m_settings;
    CPrivateSessionBus m_bus;
    CQtUiServices m_ui{m_bus.Connection()};
    CFakeTickClock m_clock{1000};
    CQtWindowSystem m_windows{m_clock};
    CRecordingProgramStarter m_starter;
    CRasLink m_ras;
    std::unique_ptr<CDesktopFrontEnd> m_pFrontEnd;
};

TEST_F(WatchingWindowTest, AServerDownForThreeChecksStopsNothingAndItsMailComesWhenItIsBack) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    CModalWatcher modals;
    const std::uint16_t port = RefusingPort();
    CSettings& settings = *m_settings;
    settings.m_nPort = port;
    settings.m_bAutoNotify = true;
    settings.m_dwUpdateInterval = INTERVAL_SECONDS;
    // Boxes on errors, as a new profile has them: an automatic check still shows none.
    settings.m_bMessageBoxOnErrors = true;
    settings.m_bDesktopNotification = true;
    Start();
    Window().ShowRestored();
    QApplication::setActiveWindow(&Window());

    const std::uint64_t interval = std::uint64_t{INTERVAL_SECONDS} * 1000u;
    for (int failures = 0; failures < 3; ++failures) {
        // Each failure doubles the wait before the next check.
        ASSERT_TRUE(AdvanceUntil(BackedOffInterval(interval, failures) + 1, [&] {
            return Frame().FailedAutoChecks() == failures + 1;
        })) << failures;
        ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
        EXPECT_EQ(modals.Seen(), 0) << failures;
        // The window says what the terminal says: where, and why.
        EXPECT_TRUE(Window().ErrorArea().isVisible()) << failures;
        const std::string shown = Window().ErrorAreaText().text().toStdString();
        EXPECT_NE(shown.find("connection to POP3 server impossible"), std::string::npos) << shown;
        EXPECT_NE(shown.find("127.0.0.1 port " + std::to_string(port) + ": Connection refused"),
                  std::string::npos)
            << shown;
    }
    // In view, the window's area tells it: no notification for it.
    EXPECT_TRUE(m_bus.NotifyCalls().empty());

    // The server comes back where it was; the next check, at the wait now due, finds its mail.
    const CPeerPort back(port);
    CScriptedPopPeer peer(CheckScript(NumberedMails(2)), back);
    ASSERT_TRUE(AdvanceUntil(BackedOffInterval(interval, 3) + 1,
                             [&] { return AnnouncesNewMail(m_bus.NotifyCalls()); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    EXPECT_EQ(modals.Seen(), 0);
    EXPECT_EQ(Frame().FailedAutoChecks(), 0);
    // The error goes by itself once a check succeeds.
    EXPECT_FALSE(Window().ErrorArea().isVisible());
    EXPECT_EQ(Window().MessagePane().text(), "2 Messages in Box");
}

TEST_F(WatchingWindowTest, OutOfViewAFailedCheckIsToldOnceInANoticeAndByHandAtOnce) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    CModalWatcher modals;
    CSettings& settings = *m_settings;
    settings.m_nPort = RefusingPort();
    settings.m_bAutoNotify = true;
    settings.m_dwUpdateInterval = INTERVAL_SECONDS;
    settings.m_bMessageBoxOnErrors = true;
    Start(true);
    Window().hide();
    const std::uint64_t interval = std::uint64_t{INTERVAL_SECONDS} * 1000u;
    for (int failures = 0; failures < 2; ++failures) {
        ASSERT_TRUE(AdvanceUntil(BackedOffInterval(interval, failures) + 1,
                                 [&] { return Frame().FailedAutoChecks() == failures + 1; }));
    }
    // The same failure twice is told once, in a notice of its own (it replaces nothing).
    const std::vector<QVariantList> calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at(1).toUInt(), 0u);
    EXPECT_TRUE(calls[0].at(4).toString().contains(QStringLiteral("Connection refused")));
    EXPECT_EQ(modals.Seen(), 0);

    // A check the user asked for answers at once, in a box.
    ASSERT_TRUE(CheckByHand());
    EXPECT_EQ(modals.Seen(), 1);
}

TEST_F(WatchingWindowTest, NewMailFromWhileTheWindowWasAwayIsInViewAndBoldUntilSeen) {
    const std::string state = (m_dir.Path() / "state").string();
    const CScopedEnv stateHome("XDG_STATE_HOME", state.c_str());
    CSettings& settings = *m_settings;
    settings.m_bRememberSeenMail = true;
    const std::vector<STestMail> before = NumberedMails(30);
    const std::vector<STestMail> after = NumberedMails(32);
    // One server address for both checks: the memory of a mailbox belongs to its account.
    const CPeerPort port;
    settings.m_nPort = port.Port();
    std::optional<CScriptedPopPeer> peer;
    peer.emplace(RememberingCheck(before, 1), port);
    Start(true);
    Window().hide();
    ASSERT_TRUE(CheckByHand());
    EXPECT_EQ(peer->Finish(), std::vector<std::string>{});
    // The user had seen these; the first row stays selected.
    Frame().OnMailSeen();
    ASSERT_EQ(Doc().GetSelectedNumber(), 1);

    // Two new messages at the end of the list, out of sight of the top.
    peer.emplace(RememberingCheck(after, 31), port);
    ASSERT_TRUE(CheckByHand());
    EXPECT_EQ(peer->Finish(), std::vector<std::string>{});
    EXPECT_EQ(Doc().GetUnseenCount(), 2);
    EXPECT_TRUE(m_pFrontEnd->Tray().NeedsAttention());
    EXPECT_TRUE(
        m_pFrontEnd->Tray().ToolTip().endsWith(QStringLiteral("2 new messages not seen yet")))
        << m_pFrontEnd->Tray().ToolTip().toStdString();

    // Back from the tray: the first new row is in view, bold, and the selection kept.
    Window().ShowRestored();
    CEmailView& view = *Window().View();
    const std::vector<int> shown = view.RowsShownWhole();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::find(shown.begin(), shown.end(), 30), shown.end())
        << "rows " << shown.front() << " to " << shown.back();
    EXPECT_EQ(view.FirstUnseenRow(), 30);
    EXPECT_TRUE(view.RowTexts(30).bUnseen);
    EXPECT_EQ(Doc().GetSelectedNumber(), 1);

    // Not yet seen while the window is not the active one, however long.
    if (QApplication::activeWindow() == &Window()) {
        QApplication::setActiveWindow(nullptr);
    }
    QTest::qWait(SEEN_AFTER_MS + 500);
    EXPECT_TRUE(view.RowTexts(30).bUnseen);

    // Shown in the active window for a few seconds: seen, and no longer counted.
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(PumpEventsUntil([&] { return !view.RowTexts(30).bUnseen; }));
    EXPECT_LT(Doc().GetUnseenCount(), 2);
}

TEST_F(WatchingWindowTest, ANewRowChosenByTheUserIsSeenAtOnce) {
    const std::string state = (m_dir.Path() / "state").string();
    const CScopedEnv stateHome("XDG_STATE_HOME", state.c_str());
    m_settings->m_bRememberSeenMail = true;
    CScriptedPopPeer peer(RememberingCheck(NumberedMails(3), 1));
    m_settings->m_nPort = peer.Port();
    Start(true);
    ASSERT_TRUE(CheckByHand());
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    CEmailView& view = *Window().View();
    ASSERT_TRUE(view.RowTexts(1).bUnseen);
    // The program's own selection after the check is no look at the row.
    EXPECT_TRUE(view.RowTexts(0).bUnseen);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_FALSE(view.RowTexts(1).bUnseen);
    EXPECT_TRUE(view.RowTexts(2).bUnseen);
    EXPECT_EQ(Doc().GetUnseenCount(), 2);
}

}  // namespace
