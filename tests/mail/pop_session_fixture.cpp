// SPDX-License-Identifier: GPL-3.0-or-later
#include "pop_session_fixture.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mail/host_lookup.h"
#include "platform/messages.h"
#include "support/string_id_names.h"

namespace {

// True when thread `tid` of this process sits in poll (or ppoll): the socket is waiting.
bool IsWaitingInPoll(pid_t tid) {
    // Linux puts the number of the system call a blocked thread is in at the start of this file.
    // For a running thread it holds a word instead, so reading a number fails and the answer is
    // false.
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(file >> number)) {
        return false;
    }
    return number == SYS_poll || number == SYS_ppoll;
}

}  // namespace

// Must give the same text as WindowProc records for WM_SHOW_STATUS, since tests compare the two as
// strings.
std::string ShownError(UINT id) {
    return "Status(" + StringIdName(id) + "," + std::to_string(SHOW_ERROR) + ")";
}

std::string ReadWholeFile(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file reads as empty text, so a test that logged nothing still passes the password
    // check in the destructor.
    if (file == nullptr) {
        return text;
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

void CSessionEvents::FinishTransfer(int outcome, int count) {
    Add("FinishTransfer(" + std::to_string(outcome) + "," + std::to_string(count) + ")");
}

int CSessionEvents::AskDisconnect(int outcome, int count) {
    Add("AskDisconnect(" + std::to_string(outcome) + "," + std::to_string(count) + ")");
    return 0;
}

// Pushes into m_events directly because Add would lock m_mutex a second time. Progress goes to its
// own list, so tests can match the exact sequence of events without it.
LRESULT CSessionEvents::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    if (message == WM_SHOW_STATUS) {
        m_events.push_back("Status(" + StringIdName(static_cast<UINT>(wParam)) + "," +
                           std::to_string(lParam) + ")");
    } else if (message == WM_SHOW_PROGRESS) {
        m_progress.emplace_back(static_cast<UINT>(wParam), static_cast<int>(lParam));
    } else if (message == WM_HOST_RESOLVED) {
        // The high word of lParam carries the lookup's error code; zero means success.
        m_bHostResolved = HIWORD(static_cast<std::uintptr_t>(lParam)) == 0;
    }
    return 0;
}

// Returns a copy made under the lock, so the caller can examine it while another thread adds
// events.
std::vector<std::string> CSessionEvents::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::pair<UINT, int>> CSessionEvents::Progress() const {
    std::lock_guard lock(m_mutex);
    return m_progress;
}

bool CSessionEvents::HostResolved() const {
    std::lock_guard lock(m_mutex);
    return m_bHostResolved;
}

void CSessionEvents::Add(std::string event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

// The window must exist before the session and the lookup, which both take its handle. Logging is
// on for every test because LogTexts and the destructor read the log.
PopSessionTest::PopSessionTest() {
    m_pSettings = std::make_unique<CSettings>(m_store, m_cipher, 0);
    m_pRegistration = std::make_unique<CSettingsRegistration>(*m_pSettings);
    m_hMainWnd = m_loop.CreateWindow(m_events);
    m_pSession = std::make_unique<CPopSession>(m_events, m_loop, m_hMainWnd);

    CSettings& settings = *m_pSettings;
    settings.m_strServerName = "127.0.0.1";
    settings.m_strUserName = TEST_USER;
    settings.m_strPassword = TEST_PASSWORD;
    settings.m_bLogging = true;
    settings.m_bVerbose = true;
    settings.m_strLogFilename = (m_dir / "request.log").string();
    settings.m_nSecurity = SECURITY_NONE;

    // The address every connection takes, as the frame's lookup leaves it.
    EXPECT_NE(m_pSession->StartLookup(m_loop, m_hMainWnd), 0u);
    // The lookup's result arrives as a window message, so the flag is set only while this loop is
    // pumped.
    m_loop.PumpUntil([this] { return m_events.HostResolved(); });
}

// The session goes first because it was given the events, the loop and the window. The settings
// must outlive the log check, which takes the file name and password from them.
PopSessionTest::~PopSessionTest() {
    m_pSession.reset();
    m_loop.DestroyWindow(m_hMainWnd);
    // Whatever the conversation was, the password never reaches the log.
    const std::string log = ReadWholeFile(m_pSettings->m_strLogFilename);
    // A test may have replaced the password, so both are searched for. An empty one is skipped
    // because find would report it at position 0.
    for (const std::string& password : {std::string(TEST_PASSWORD), m_pSettings->m_strPassword}) {
        if (!password.empty()) {
            EXPECT_EQ(log.find(password), std::string::npos);
        }
    }
    m_pRegistration.reset();
}

void PopSessionTest::UsePeer(const CScriptedPopPeer& peer, int security) {
    m_pSettings->m_nPort = peer.Port();
    m_pSettings->m_nSecurity = security;
}

// Runs the call on a second thread while this one pumps messages, as in the program itself. The
// plain int result is safe to read because join comes first.
int PopSessionTest::OnWorker(const std::function<int()>& call) {
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = call();
        // Set before the message is posted, so the loop finds it true when it wakes.
        done = true;
        m_loop.PostMessage(m_hMainWnd, WM_NULL, 0, 0);  // wakes the loop
    });
    m_loop.PumpUntil([&] { return done.load(); });
    worker.join();
    return result;
}

int PopSessionTest::OnWorkerCancelledInPause(CScriptedPopPeer& peer,
                                             const std::function<int()>& call) {
    std::atomic<pid_t> workerTid{0};
    std::thread canceller;
    const int result = OnWorker([&] {
        workerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        canceller = std::thread([&] {
            // A paused peer does not yet mean a waiting client, so the worker must also be seen in
            // poll before Cancel is called. That way the cancellation meets a blocked wait.
            peer.WaitUntilPaused();
            while (!IsWaitingInPoll(workerTid)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            m_pSession->Cancel();
        });
        return call();
    });
    // OnWorker has joined the worker by now, so canceller has been assigned.
    canceller.join();
    return result;
}

// A negative count from Connect skips the operation and is returned itself. Disconnect gets the
// count only if both steps succeeded: count 3 and result -1 lead to Disconnect(-1).
int PopSessionTest::Conversation(const std::function<int()>& operation) {
    return OnWorker([&] {
        const int count = m_pSession->Connect();
        int result = count;
        if (count >= 0) {
            result = operation();
        }
        m_pSession->Disconnect(count >= 0 && result >= 0 ? count : -1);
        return result;
    });
}

// Checks and strips the 20-character time prefix of each line. A line without it fails the test,
// but the rest are still read.
std::vector<std::string> PopSessionTest::LogTexts() const {
    // "9" stands for a digit; lines may be far too long for a regular expression.
    static constexpr std::string_view SHAPE = "99/99/99 99:99:99 : ";
    std::vector<std::string> texts;
    std::istringstream log(ReadWholeFile(m_pSettings->m_strLogFilename));
    std::string line;
    while (std::getline(log, line)) {
        bool shaped = line.size() >= SHAPE.size();
        for (std::size_t i = 0; shaped && i < SHAPE.size(); ++i) {
            shaped = SHAPE[i] == '9' ? line[i] >= '0' && line[i] <= '9' : line[i] == SHAPE[i];
        }
        if (!shaped) {
            ADD_FAILURE() << "log line of the wrong shape: " << line.substr(0, 80);
            continue;
        }
        texts.push_back(line.substr(SHAPE.size()));
    }
    return texts;
}
