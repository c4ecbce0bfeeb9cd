#include "shell/frame_fixture.h"

#include <atomic>
#include <thread>

#include "platform/messages.h"
#include "res/command_ids.h"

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

std::vector<SFrameMail> FrameMails(int count) {
    std::vector<SFrameMail> mails;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        mails.push_back({"sender" + n + "@example.org", "Subject " + n,
                         "Tue, 2 Jan 2024 09:00:" + std::string(i < 10 ? "0" : "") + n});
    }
    return mails;
}

std::vector<SPeerStep> FrameLogin(std::size_t count) {
    return {
        ServerSays("+OK ready\r\n"),
        ClientSends(std::string("USER ") + FRAME_TEST_USER),
        ServerSays("+OK\r\n"),
        ClientSends(std::string("PASS ") + FRAME_TEST_PASSWORD),
        ServerSays("+OK logged in\r\n"),
        ClientSends("STAT"),
        ServerSays("+OK " + std::to_string(count) + " 4096\r\n"),
    };
}

std::vector<SPeerStep> FrameCapaRefused() {
    return {ClientSends("CAPA"), ServerSays("-ERR unknown command\r\n")};
}

std::vector<SPeerStep> FrameCheck(const std::vector<SFrameMail>& mails) {
    std::vector<SPeerStep> script = FrameLogin(mails.size());
    if (!mails.empty()) {
        script = script + FrameCapaRefused();
    }
    std::string list = "+OK\r\n";
    for (std::size_t j = 0; j < mails.size(); ++j) {
        const SFrameMail& mail = mails[j];
        script.push_back(ClientSends("TOP " + std::to_string(j + 1) + " 5"));
        script.push_back(ServerSays("+OK\r\nFrom: " + mail.strFrom +
                                    "\r\nSubject: " + mail.strSubject +
                                    "\r\nDate: " + mail.strDate + "\r\n\r\nbody\r\n.\r\n"));
        list += std::to_string(j + 1) + " " + std::to_string(1000 + j) + "\r\n";
    }
    if (!mails.empty()) {
        script.push_back(ClientSends("LIST"));
        script.push_back(ServerSays(list + ".\r\n"));
    }
    script.push_back(ClientSends("QUIT"));
    script.push_back(ClientCloses());
    return script;
}

std::vector<SPeerStep> operator+(std::vector<SPeerStep> first,
                                 const std::vector<SPeerStep>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void UseScriptedPeerSettings(CSettings& settings, const std::filesystem::path& dir) {
    settings.m_strServerName = "127.0.0.1";
    settings.m_strUserName = FRAME_TEST_USER;
    settings.m_strPassword = FRAME_TEST_PASSWORD;
    settings.m_nSecurity = SECURITY_NONE;
    settings.m_strLogFilename = (dir / "request.log").string();
    settings.m_bMessageBoxOnErrors = false;
    settings.m_bPlayWave = false;
    settings.m_bDesktopNotification = false;
    // The scripts speak the check that lists every header; nothing is kept on disk.
    settings.m_bRememberSeenMail = false;
}

FrameTest::FrameTest() {
    UseScriptedPeerSettings(*m_settings, m_dir.Path());
}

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

void FrameTest::PumpUntil(const std::function<bool()>& done) {
    m_loop.PumpUntil(done);
}

void FrameTest::PumpUntilEnds(std::size_t count) {
    PumpUntil([&] { return m_window.m_ends.size() >= count; });
}

void FrameTest::PumpUntilPaused(CScriptedPopPeer& peer) {
    std::atomic<bool> bPaused{false};
    std::thread waiter([&] {
        EXPECT_TRUE(peer.WaitUntilPaused());
        bPaused.store(true);
        // Wakes the loop, which may be waiting for nothing else.
        m_loop.PostMessage(m_frame.Window(), WM_NULL, 0, 0);
    });
    PumpUntil([&] { return bPaused.load(); });
    waiter.join();
}

void FrameTest::UsePeer(const CScriptedPopPeer& peer) {
    m_settings->m_nPort = peer.Port();
}

void FrameTest::CheckServer(const std::vector<SFrameMail>& mails) {
    CScriptedPopPeer peer(FrameCheck(mails));
    UsePeer(peer);
    const std::size_t ends = m_window.m_ends.size();
    Command(ID_MAIL_CHECK);
    PumpUntilEnds(ends + 1);
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
}
