// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox_fixture.h"

#include <atomic>
#include <numeric>

#include "mail/host_lookup.h"
#include "platform/messages.h"
#include "support/string_id_names.h"

// The inner block releases the mutex before Add, which locks it again; std::mutex is not
// recursive, so holding it across the call would deadlock.
void CRecordingFrame::FinishTransfer(int outcome, int count) {
    {
        std::lock_guard lock(m_mutex);
        m_frameThreads.push_back(std::this_thread::get_id());
    }
    Add("FinishTransfer(" + std::to_string(outcome) + "," + std::to_string(count) + ")");
}

// Gives the session a fixed answer of 0 and, unlike FinishTransfer, leaves no event.
int CRecordingFrame::AskDisconnect(int /*outcome*/, int /*count*/) {
    return 0;
}

// Does nothing when no slot is set, the slot is empty or the document has no report. Progress is
// written before the rows, and a report of three rows still gives a single "MailAdded".
void CRecordingFrame::TakeListingReport() {
    const std::optional<SListingReport> report =
        m_pDocSlot != nullptr && *m_pDocSlot ? (*m_pDocSlot)->TakeListingReport() : std::nullopt;
    if (!report) {
        return;
    }
    if (report->bProgress) {
        Add("Progress(" + StringIdName(report->progressId) + "," + std::to_string(report->percent) +
            ")");
    }
    if (report->rowsAdded > 0) {
        Add("MailAdded");
        // Called with the mutex free, so the callback may read Events() or Completions().
        if (m_onMailAdded) {
            m_onMailAdded();
        }
    }
}

LRESULT CRecordingFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes through the signed type so that a negative result sent as a WPARAM reads "-1" and not a
    // huge unsigned number; RunCommand parses this text back.
    const std::string w = std::to_string(static_cast<int>(static_cast<LPARAM>(wParam)));
    // Taking the report first puts its rows in the log ahead of the message that follows them, for
    // instance "MailAdded" before "CheckDone(4)". Timer ticks, the lookup's answer and the
    // window's destruction do not trigger this.
    if (message != WM_TIMER && message != WM_HOST_RESOLVED && message != WM_DESTROY) {
        TakeListingReport();
    }
    switch (message) {
        // Nothing is left to do, as the report was taken above.
        case WM_LISTING_REPORT:
            return 0;
        case WM_SHOW_PROGRESS:
            Add("Progress(" + StringIdName(static_cast<UINT>(wParam)) + "," +
                std::to_string(lParam) + ")");
            return 0;
        case WM_SHOW_STATUS:
            Add("Status(" + StringIdName(static_cast<UINT>(wParam)) + "," + std::to_string(lParam) +
                ")");
            return 1;
        case WM_MAIL_ADDED:
            Add("MailAdded");
            if (m_onMailAdded) {
                m_onMailAdded();
            }
            return 0;
        case WM_CHECK_DONE:
        case WM_VIEW_DONE:
        case WM_DELETE_DONE: {
            const char* name = message == WM_CHECK_DONE  ? "CheckDone("
                               : message == WM_VIEW_DONE ? "ViewDone("
                                                         : "DeleteDone(";
            Add(name + w + ")");
            // The callback runs after the event is logged and before the count rises. A test
            // waiting in PumpUntilCompletions therefore goes on only when the callback is done.
            if (m_onCompletion) {
                m_onCompletion();
            }
            std::lock_guard lock(m_mutex);
            ++m_nCompletions;
            return 0;
        }
        case WM_TIMER:
            Add("Timer(" + w + ")");
            return 0;
        // The high word of lParam carries the lookup's error, and zero means the host was
        // resolved. No event is logged, so the lookup made by the fixture's constructor does not
        // appear in Events().
        case WM_HOST_RESOLVED: {
            std::lock_guard lock(m_mutex);
            m_bHostResolved = HIWORD(static_cast<std::uintptr_t>(lParam)) == 0;
            return 1;
        }
        default:
            return 0;
    }
}

// Returns a copy made under the lock, so the caller can walk it while other threads add events.
std::vector<std::string> CRecordingFrame::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> CRecordingFrame::Messages() const {
    std::vector<std::string> messages;
    // Events() returns a copy, so moving strings out of it leaves the log itself intact. rfind
    // with position 0 tests only the start of the event.
    for (std::string& event : Events()) {
        if (event.rfind("Timer(", 0) != 0) {
            messages.push_back(std::move(event));
        }
    }
    return messages;
}

// Empties only the event log. The completion count goes on, so waits based on it are not upset by
// a Clear.
void CRecordingFrame::Clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

int CRecordingFrame::Completions() const {
    std::lock_guard lock(m_mutex);
    return m_nCompletions;
}

bool CRecordingFrame::HostResolved() const {
    std::lock_guard lock(m_mutex);
    return m_bHostResolved;
}

std::vector<std::thread::id> CRecordingFrame::FrameCallThreads() const {
    std::lock_guard lock(m_mutex);
    return m_frameThreads;
}

// Locks the mutex itself, so callers must not hold it.
void CRecordingFrame::Add(std::string event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

// The UI and the starter share one journal and its lock, which is what puts their entries into a
// single order.
void CJournal::Add(std::string entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> CJournal::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// Here and in the overrides below, the entry is written before the base class acts, so it is there
// whatever result comes back.
int CJournalingUi::MessageBox(const std::string& text, unsigned style, unsigned helpContext) {
    m_journal.Add("box:" + text);
    return CScriptedUiServices::MessageBox(text, style, helpContext);
}

bool CJournalingUi::PlayWave(const std::string& path, bool synchronous) {
    m_journal.Add("wave:" + path);
    return CScriptedUiServices::PlayWave(path, synchronous);
}

void CJournalingUi::Beep() {
    m_journal.Add("beep");
    CScriptedUiServices::Beep();
}

bool CJournalingUi::ShowDesktopNotification(const std::string& title, const std::string& text) {
    m_journal.Add("desktop:" + title + ": " + text);
    return CScriptedUiServices::ShowDesktopNotification(title, text);
}

int CJournalingStarter::StartProgram(const std::string& commandLine) {
    m_journal.Add("start:" + commandLine);
    return CRecordingProgramStarter::StartProgram(commandLine);
}

// Must keep the same layout as DocRows, so that expected mails and the document's rows compare as
// text.
std::string Row(const STestMail& mail) {
    return mail.strFrom + "|" + mail.strSubject + "|" + mail.strDate + "|" +
           std::to_string(mail.dwSize);
}

std::vector<std::string> Rows(const std::vector<STestMail>& mails) {
    std::vector<std::string> rows;
    for (const STestMail& mail : mails) {
        rows.push_back(Row(mail));
    }
    return rows;
}

// The order follows the references: the settings are filled in before the session and the document
// exist, the window before both because they take its handle, and the session before the document
// that uses it.
MailboxTest::MailboxTest() {
    m_pSettings = std::make_unique<CSettings>(m_store, m_cipher, 0);
    m_pRegistration = std::make_unique<CSettingsRegistration>(*m_pSettings);
    CSettings& settings = *m_pSettings;
    settings.m_strServerName = "127.0.0.1";
    settings.m_strUserName = TEST_USER;
    settings.m_strPassword = TEST_PASSWORD;
    settings.m_nSecurity = SECURITY_NONE;
    settings.m_bLogging = true;
    settings.m_strLogFilename = (m_dir / "request.log").string();
    // Quiet unless a test asks for a notification.
    settings.m_bPlayWave = false;
    settings.m_bSpeakerBeep = false;
    settings.m_bSpawnProgram = false;
    settings.m_bMessageBox = false;
    settings.m_bDesktopNotification = false;
    // The scripts speak the check that lists every header; the tests of the remembered
    // mailbox switch it on with their own store folder.
    settings.m_bRememberSeenMail = false;

    m_hMainWnd = m_loop.CreateWindow(m_frame);
    m_pSession = std::make_unique<CPopSession>(m_frame, m_loop, m_hMainWnd);
    m_pDoc = std::make_unique<CEmailDoc>(m_loop, m_hMainWnd, m_ui, m_starter, *m_pSession);
    m_frame.m_pDocSlot = &m_pDoc;
    // Set before OnNewDocument, so the new document starts with its store folder inside the test's
    // temporary folder.
    m_pDoc->SetStoreFolder((m_dir / "state").string());
    m_pDoc->OnNewDocument();

    // The address every conversation takes, as the frame's lookup leaves it.
    EXPECT_NE(m_pSession->StartLookup(m_loop, m_hMainWnd), 0u);
    // HostResolved turns true only for an answer without an error, so a test body starts with the
    // address in place.
    m_loop.PumpUntil([this] { return m_frame.HostResolved(); });
}

// The slot is cleared first, so a message handled during teardown cannot reach a document being
// destroyed. Then the document goes before the session it refers to, the session before the
// window, and the registration before the settings.
MailboxTest::~MailboxTest() {
    m_frame.m_pDocSlot = nullptr;
    m_pDoc.reset();
    m_pSession.reset();
    m_loop.DestroyWindow(m_hMainWnd);
    m_pRegistration.reset();
}

// Call it before the request, and again for each new peer, since the port belongs to one peer.
void MailboxTest::UsePeer(const CScriptedPopPeer& peer) {
    m_pSettings->m_nPort = peer.Port();
}

// The count is read before the request, so an earlier completion cannot end the wait. The log is
// then searched from its end for the newest result: in "CheckDone(4)" the text after "Done(" is
// "4)", and stoi stops at the bracket and gives 4.
int MailboxTest::RunCommand(const std::function<void()>& request) {
    const int before = m_frame.Completions();
    request();
    PumpUntilCompletions(before + 1);
    const std::vector<std::string> events = m_frame.Events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const std::size_t open = it->find("Done(");
        if (open != std::string::npos) {
            return std::stoi(it->substr(open + 5));
        }
    }
    // ADD_FAILURE does not leave the function, so a value still has to be returned.
    ADD_FAILURE() << "no completion message";
    return -100;
}

// The peer lives only for this call. Finish comes after the check, once the completion has
// arrived, and returns something non-empty when the conversation left the script.
int MailboxTest::CheckServer(const std::vector<STestMail>& mails) {
    CScriptedPopPeer peer(CheckScript(mails));
    UsePeer(peer);
    const int result = Check();
    EXPECT_TRUE(peer.Finish().empty()) << "the conversation went otherwise";
    return result;
}

// WaitUntilPaused blocks, so it gets a thread of its own while this one keeps handling messages.
// The flag is set before WM_NULL is posted; the other way round, the loop could wake, find it
// still false and go back to sleep.
void MailboxTest::PumpUntilPaused(CScriptedPopPeer& peer) {
    std::atomic<bool> paused{false};
    std::thread waiter([&] {
        peer.WaitUntilPaused();
        paused = true;
        m_loop.PostMessage(m_hMainWnd, WM_NULL, 0, 0);  // wakes the loop
    });
    m_loop.PumpUntil([&] { return paused.load(); });
    // The thread uses `paused` and `peer` by reference, so it must end before this function
    // returns.
    waiter.join();
}

// `count` is a total since the fixture was built, not a number of new completions. If it has
// already been reached, the condition holds at once.
void MailboxTest::PumpUntilCompletions(int count) {
    m_loop.PumpUntil([&] { return m_frame.Completions() >= count; });
}

std::vector<std::string> MailboxTest::DocRows() const {
    std::vector<std::string> rows;
    const int count = m_pDoc->GetMailCount();
    for (int i = 0; i < count; ++i) {
        // Declared inside the loop, so no field can carry over from the row before.
        std::string from;
        std::string subject;
        std::string date;
        std::uint32_t size = 0;
        m_pDoc->GetMailFields(i, from, subject, date, size);
        rows.push_back(from + "|" + subject + "|" + date + "|" + std::to_string(size));
    }
    return rows;
}
