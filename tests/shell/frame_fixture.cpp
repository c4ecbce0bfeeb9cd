// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frame_fixture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/messages.h"
#include "res/command_ids.h"
#include "support/wait_limit.h"

// A call for a command that is not in the slot changes nothing: while 203 is there, replacing 204
// leaves both command and text alone.
void CRecordingFrameWindow::ReplaceMenuItem(UINT oldCommand, UINT newCommand,
                                            const std::string& text) {
    if (m_nSlotCommand == oldCommand) {
        m_nSlotCommand = newCommand;
        m_strSlotText = text;
    }
}

int CRecordingFrameWindow::RunOptionsSheet() {
    ++m_nOptionSheets;
    if (m_onOptions) {
        m_onOptions();
    }
    return 1;
}

void UseScriptedPeerSettings(CSettings& settings, const std::filesystem::path& dir) {
    settings.m_strServerName = "127.0.0.1";
    settings.m_strUserName = TEST_USER;
    settings.m_strPassword = TEST_PASSWORD;
    settings.m_nSecurity = SECURITY_NONE;
    settings.m_strLogFilename = (dir / "request.log").string();
    settings.m_bMessageBoxOnErrors = false;
    settings.m_bPlayWave = false;
    settings.m_bDesktopNotification = false;
    // The scripts speak the check that lists every header; nothing is kept on disk.
    settings.m_bRememberSeenMail = false;
    // Checks come when a test asks for them, at an interval of a minute once it turns
    // automatic checking on.
    settings.m_bCheckOnStartup = false;
    settings.m_bAutoNotify = false;
    settings.m_dwUpdateInterval = 60;
}

FrameTest::FrameTest() {
    UseScriptedPeerSettings(*m_settings, m_dir.Path());
}

// m_doc is declared after m_frame and so is destroyed before it; the explicit call is what puts
// the window first.
FrameTest::~FrameTest() {
    // The window goes first (its WM_DESTROY stops what runs), then the document's worker.
    m_frame.Destroy();
}

void FrameTest::Start() {
    m_frame.Create(m_doc);
    Advance(STARTUP_TIMER_MS);
}

void FrameTest::Advance(std::uint32_t ms) {
    m_clock.Advance(ms);
    m_loop.DispatchPending();
}

void FrameTest::Command(UINT id) {
    m_loop.SendMessage(m_frame.Window(), WM_COMMAND, id, 0);
}

void FrameTest::PumpUntil(const std::function<bool()>& done, const std::string& what) {
    // The loop waits for the worker's messages; at the limit a message wakes it to give up.
    std::mutex mutex;
    std::condition_variable cv;
    bool bDone = false;
    std::atomic<bool> bLate{false};
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!cv.wait_for(lock, TEST_WAIT_LIMIT, [&] { return bDone; })) {
            bLate.store(true);
            m_loop.PostMessage(m_frame.Window(), WM_NULL, 0, 0);
        }
    });
    m_loop.PumpUntil([&] { return done() || bLate.load(); });
    {
        std::lock_guard lock(mutex);
        bDone = true;
    }
    cv.notify_all();
    watchdog.join();
    if (bLate.load() && !done()) {
        ADD_FAILURE() << "waited in vain for " << what;
    }
}

void FrameTest::PumpUntilEnds(std::size_t count) {
    PumpUntil([&] { return m_window.m_ends.size() >= count; },
              "the end of check " + std::to_string(count));
}

void FrameTest::PumpUntilPaused(CScriptedPopPeer& peer) {
    std::atomic<bool> bPaused{false};
    std::thread waiter([&] {
        EXPECT_TRUE(peer.WaitUntilPaused());
        bPaused.store(true);
        // Wakes the loop, which may be waiting for nothing else.
        m_loop.PostMessage(m_frame.Window(), WM_NULL, 0, 0);
    });
    PumpUntil([&] { return bPaused.load(); }, "the client to reach the peer's pause");
    waiter.join();
}

void FrameTest::UsePeer(const CScriptedPopPeer& peer) {
    m_settings->m_nPort = peer.Port();
}

void FrameTest::CheckServer(const std::vector<STestMail>& mails) {
    // A count equal to the rows is taken as unchanged: nothing is read.
    const bool bUnchanged = static_cast<int>(mails.size()) == m_doc.GetMailCount();
    // Only the number counts: with 2 rows listed, two different mails still get the short script,
    // while three get the full one.
    CScriptedPopPeer peer(bUnchanged ? OpeningScript(mails.size()) + QuitScript()
                                     : CheckScript(mails));
    UsePeer(peer);
    // Taken before the command, because PumpUntilEnds counts from the window's creation: with 2
    // ends recorded, this waits for the third.
    const std::size_t ends = m_window.m_ends.size();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(ends + 1);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
}
