// SPDX-License-Identifier: GPL-3.0-or-later
// The mailbox document wired as the program wires it, for commands run on its real worker
// thread: a settings record, the headless loop on the test's thread standing in for the main
// window and writing down every message it receives, the POP3 session, scripted UI services
// and a recording program starter. Conversations go to the scripted peer (or Dovecot) on
// loopback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mail/pop_session.h"
#include "mail/transfer_frame.h"
#include "mailbox/email_doc.h"
#include "platform/headless_loop.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "support/pop_scripts.h"
#include "support/recording_program_starter.h"
#include "support/scripted_pop_peer.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"

// The main window and the frame as the worker and the session see them. Every message and
// frame call is written down in order: "Progress(IDS_PROGRESS_LISTING,10)", "MailAdded",
// "CheckDone(4)", "ViewDone(1)", "DeleteDone(0)", "Status(IDS_ERR_SERVER_PROBLEM,2)", "Timer(2)",
// "FinishTransfer(0,4)". The document's listing reports are taken as the frame takes them (on
// WM_LISTING_REPORT and before any other message of the worker) and written down as their
// progress step and, when rows were added, one "MailAdded".
class CRecordingFrame : public ITransferFrame, public IWindowProc {
public:
    void FinishTransfer(int outcome, int count) override;
    int AskDisconnect(int outcome, int count) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<std::string> Events() const;
    // Events that are not timer ticks.
    std::vector<std::string> Messages() const;
    void Clear();
    // Completion messages (check, view, delete) received so far.
    int Completions() const;
    bool HostResolved() const;
    // Threads on which the session called FinishTransfer, in order.
    std::vector<std::thread::id> FrameCallThreads() const;

    // Runs on the loop thread for each "MailAdded", as the frame's view update would.
    std::function<void()> m_onMailAdded;
    // Where the document whose listing reports are taken is held (whichever document the
    // test has there at the time); none when not set.
    const std::unique_ptr<CEmailDoc>* m_pDocSlot = nullptr;
    // Runs on the loop thread for each completion message.
    std::function<void()> m_onCompletion;

private:
    void Add(std::string event);
    void TakeListingReport();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_frameThreads;
    int m_nCompletions = 0;
    bool m_bHostResolved = false;
};

// What the user was told and what was started, in one order: "wave:<path>", "beep",
// "start:<command line>", "desktop:<title>: <text>", "box:<text>".
class CJournal {
public:
    void Add(std::string entry);
    std::vector<std::string> Entries() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The scripted UI services, also writing the notifications into a journal.
class CJournalingUi : public CScriptedUiServices {
public:
    explicit CJournalingUi(CJournal& journal) : m_journal(journal) {}
    int MessageBox(const std::string& text, unsigned style, unsigned helpContext) override;
    bool PlayWave(const std::string& path, bool synchronous) override;
    void Beep() override;
    bool ShowDesktopNotification(const std::string& title, const std::string& text) override;

private:
    CJournal& m_journal;
};

// The recording starter, also writing each start into a journal.
class CJournalingStarter : public CRecordingProgramStarter {
public:
    explicit CJournalingStarter(CJournal& journal) : m_journal(journal) {}
    int StartProgram(const std::string& commandLine) override;

private:
    CJournal& m_journal;
};

// A row of the document as "from|subject|date|size".
std::string Row(const STestMail& mail);
std::vector<std::string> Rows(const std::vector<STestMail>& mails);

class MailboxTest : public testing::Test {
protected:
    MailboxTest();
    ~MailboxTest() override;

    // Points the settings at the peer on 127.0.0.1, plain text.
    void UsePeer(const CScriptedPopPeer& peer);

    // Makes a request and handles messages until its completion message arrived; returns the
    // completion's wParam as the int the worker sent.
    int RunCommand(const std::function<void()>& request);
    int Check() {
        return RunCommand([this] { m_pDoc->RequestCheck(); });
    }
    int View() {
        return RunCommand([this] { m_pDoc->RequestView(); });
    }
    int Delete() {
        return RunCommand([this] { m_pDoc->RequestDelete(); });
    }

    // A whole check against a scripted server holding `mails`; fails the test when the
    // conversation went otherwise. Returns the check's result.
    int CheckServer(const std::vector<STestMail>& mails);

    // Handles messages until the peer has reached its pause (the worker then waits on it).
    void PumpUntilPaused(CScriptedPopPeer& peer);

    // Handles messages until `count` completion messages have arrived in all.
    void PumpUntilCompletions(int count);

    // The document's rows.
    std::vector<std::string> DocRows() const;

    CTempDir m_dir;
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"phrase for the mailbox tests"};
    std::unique_ptr<CSettings> m_pSettings;
    std::unique_ptr<CSettingsRegistration> m_pRegistration;
    CFakeTickClock m_clock;
    CHeadlessLoop m_loop{m_clock};
    CRecordingFrame m_frame;
    HWND m_hMainWnd = HWND_NONE;
    std::unique_ptr<CPopSession> m_pSession;
    CJournal m_journal;
    CJournalingUi m_ui{m_journal};
    CJournalingStarter m_starter{m_journal};
    std::unique_ptr<CEmailDoc> m_pDoc;
};
