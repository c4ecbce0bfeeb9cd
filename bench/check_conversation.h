// SPDX-License-Identifier: GPL-3.0-or-later
// One mail check as the program runs it, for measuring: the session wired with a settings
// record, the headless loop as the main window's window system and a frame that notes how the
// transfer ended; Connect, the header of every message, the size listing and Disconnect on a
// worker thread while the loop runs on the calling thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mail/mail_entry.h"
#include "mail/transfer_frame.h"
#include "platform/headless_loop.h"
#include "platform/tick_clock.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"

class CPopSession;

// Where the check goes.
struct SCheckTarget {
    std::string strHost;  // name or address, also the name the certificate must carry
    std::uint16_t nPort = 0;
    int nSecurity = SECURITY_NONE;
    std::string strCaFile;  // for TLS; empty = the system's authorities
    std::string strUser;
    std::string strPassword;
};

// What becomes of the entries: kept in the list as the program keeps them, or each one
// dropped once read, which leaves only what the conversation itself needs.
enum class EListKeeping { Keep, Drop };

struct SCheckOutcome {
    bool bOk = false;
    std::string strError;
    int nMessages = 0;
    double dSeconds = 0;         // Connect to the end of Disconnect
    double dCpuSeconds = 0;      // the process's processor time over the same span
    std::size_t nListBytes = 0;  // heap the finished list holds, about
    std::int64_t nBaseKib = -1;  // peak resident size before the conversation
    std::int64_t nPeakKib = -1;  // peak resident size after it
};

// What the session reports to the frame and the main window, kept only as far as the
// benchmark needs it: how the transfer ended and whether an error was shown.
class CCheckEvents final : public ITransferFrame, public IWindowProc {
public:
    void FinishTransfer(int outcome, int count) override;
    int AskDisconnect(int outcome, int count) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::atomic<bool> m_bHostResolved{false};
    std::atomic<bool> m_bHostFailed{false};
    std::atomic<int> m_nFinishOutcome{-1};
    std::atomic<UINT> m_nErrorShown{0};
};

class CCheckConversation {
public:
    // Settings as a fresh profile has them (no log), pointed at `target`.
    CCheckConversation(const SCheckTarget& target, EListKeeping keeping);
    ~CCheckConversation();
    CCheckConversation(const CCheckConversation&) = delete;
    CCheckConversation& operator=(const CCheckConversation&) = delete;

    // Looks the host up (untimed, as the frame does before a check), then runs and times one
    // check. Call once.
    SCheckOutcome Run();

private:
    // The worker's part: the conversation itself. The message count, or -1.
    int Converse();
    std::size_t ListBytes() const;

    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"phrase of the benchmark"};
    std::unique_ptr<CSettings> m_pSettings;
    std::unique_ptr<CSettingsRegistration> m_pRegistration;
    CSystemTickClock m_clock;
    std::unique_ptr<CHeadlessLoop> m_pLoop;
    CCheckEvents m_events;
    HWND m_hMainWnd = HWND_NONE;
    std::unique_ptr<CPopSession> m_pSession;
    const EListKeeping m_keeping;
    CMailArray m_mails;
};
