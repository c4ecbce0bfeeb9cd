// SPDX-License-Identifier: GPL-3.0-or-later
#include "check_conversation.h"

#include <time.h>

#include <chrono>
#include <span>
#include <thread>
#include <vector>

#include "mail/pop_session.h"
#include "platform/messages.h"
#include "process_memory.h"

namespace {

// Runs one mail check against a given host and measures its wall time, processor time and memory.
// The constructor wires settings, loop and session together; Run pumps the loop until the lookup
// answers, then starts a worker that runs Converse while the calling thread goes on pumping. The
// session's reports land in the atomic fields of CCheckEvents, which Run combines with the message
// count to judge the check.
double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Heap a text holds beyond its own object: none while it fits the short-string buffer.
std::size_t TextHeapBytes(const std::string& text) {
    // The extra byte is the terminator that capacity() leaves out: a heap text of capacity 30
    // counts as 31.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

void CCheckEvents::FinishTransfer(int outcome, int /*count*/) {
    m_nFinishOutcome = outcome;
}

int CCheckEvents::AskDisconnect(int /*outcome*/, int /*count*/) {
    return 0;
}

LRESULT CCheckEvents::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOST_RESOLVED) {
        // The high word carries the lookup's error, so lParam 0x00010000 means failure and 0
        // success. It is stored before m_bHostResolved, which Run waits on, so the result is
        // complete when the wait ends.
        m_bHostFailed = HIWORD(static_cast<std::uintptr_t>(lParam)) != 0;
        m_bHostResolved = true;
    } else if (message == WM_SHOW_STATUS && lParam == SHOW_ERROR) {
        m_nErrorShown = static_cast<UINT>(wParam);
    }
    return 0;
}

CCheckConversation::CCheckConversation(const SCheckTarget& target, EListKeeping keeping)
    : m_keeping(keeping) {
    m_pSettings = std::make_unique<CSettings>(m_store, m_cipher, 0);
    m_pRegistration = std::make_unique<CSettingsRegistration>(*m_pSettings);
    CSettings& settings = *m_pSettings;
    settings.m_strServerName = target.strHost;
    settings.m_nPort = target.nPort;
    settings.m_nSecurity = target.nSecurity;
    settings.m_strCaFile = target.strCaFile;
    settings.m_strUserName = target.strUser;
    settings.m_strPassword = target.strPassword;

    m_pLoop = std::make_unique<CHeadlessLoop>(m_clock);
    m_hMainWnd = m_pLoop->CreateWindow(m_events);
    m_pSession = std::make_unique<CPopSession>(m_events, *m_pLoop, m_hMainWnd);
}

CCheckConversation::~CCheckConversation() {
    // The session goes first because it was built on the loop and the window, and the window needs
    // the loop to destroy it. Resetting the loop here also ends it before m_events, which the
    // members' own reverse order would destroy earlier.
    m_pSession.reset();
    m_pLoop->DestroyWindow(m_hMainWnd);
    m_pLoop.reset();
    m_pRegistration.reset();
}

SCheckOutcome CCheckConversation::Run() {
    SCheckOutcome outcome;
    if (m_pSession->StartLookup(*m_pLoop, m_hMainWnd) == 0) {
        outcome.strError = "the lookup did not start";
        return outcome;
    }
    m_pLoop->PumpUntil([this] { return m_events.m_bHostResolved.load(); });
    if (m_events.m_bHostFailed) {
        outcome.strError = "the host was not found";
        return outcome;
    }

    // A peak cannot fall, so the conversation shows only where it exceeds this mark: after an
    // earlier peak of 9000, one that reaches 8000 leaves both readings at 9000.
    outcome.nBaseKib = PeakResidentKib();
    std::atomic<bool> done{false};
    int count = -1;
    std::thread worker([&] {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        count = Converse();
        const auto end = std::chrono::steady_clock::now();
        outcome.dCpuSeconds = ProcessCpuSeconds() - cpuStart;
        outcome.dSeconds = std::chrono::duration<double>(end - start).count();
        // Set before the post, so the predicate already holds when the message wakes the loop.
        done = true;
        m_pLoop->PostMessage(m_hMainWnd, WM_NULL, 0, 0);  // wakes the loop
    });
    m_pLoop->PumpUntil([&] { return done.load(); });
    worker.join();
    outcome.nPeakKib = PeakResidentKib();

    outcome.nMessages = count;
    outcome.nListBytes = ListBytes();
    // A count alone is not enough: the session must also have reported OUTCOME_DONE and shown no
    // error, and under Keep the list must hold one entry per message.
    outcome.bOk =
        count >= 0 && m_events.m_nFinishOutcome == OUTCOME_DONE && m_events.m_nErrorShown == 0 &&
        (m_keeping == EListKeeping::Drop || m_mails.GetSize() == static_cast<std::size_t>(count));
    if (!outcome.bOk) {
        outcome.strError =
            "the check failed (status text " + std::to_string(m_events.m_nErrorShown.load()) + ")";
    }
    return outcome;
}

int CCheckConversation::Converse() {
    const int count = m_pSession->Connect();
    if (count < 0) {
        m_pSession->Disconnect(-1);
        return -1;
    }
    for (int j = 1; j <= count; ++j) {
        CMailEntry entry;
        if (m_pSession->GetHeader(j, entry) != 1) {
            m_pSession->Disconnect(-1);
            return -1;
        }
        if (m_keeping == EListKeeping::Keep) {
            m_mails.Append(entry);
        }
    }
    std::vector<std::uint32_t> sizes(static_cast<std::size_t>(count));
    if (m_pSession->GetSizes(sizes) != 1) {
        m_pSession->Disconnect(-1);
        return -1;
    }
    // Message numbers start at 1 but sizes and the list at 0, so message 1 takes sizes[0]. Under
    // Drop the list is empty, and the second bound keeps the loop from touching it.
    for (std::size_t i = 0; i < sizes.size() && i < m_mails.GetSize(); ++i) {
        m_mails.ElementAt(i).m_dwSize = sizes[i];
    }
    m_pSession->Disconnect(count);
    return count;
}

std::size_t CCheckConversation::ListBytes() const {
    std::size_t bytes = m_mails.GetSize() * sizeof(CMailEntry);
    for (std::size_t i = 0; i < m_mails.GetSize(); ++i) {
        const CMailEntry entry = m_mails.GetAt(i);
        bytes += TextHeapBytes(entry.m_strFrom) + TextHeapBytes(entry.m_strSubject) +
                 TextHeapBytes(entry.m_strDate);
    }
    return bytes;
}
