// SPDX-License-Identifier: GPL-3.0-or-later
// A POP3 session wired as the program wires it, for conversations with the scripted peer:
// a settings record, the headless loop as the main window's window system (run on the test's
// thread), a frame that writes down what the session asks of it, and the log in a temporary
// folder. Session calls run on a worker thread while the loop runs here.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mail/pop_session.h"
#include "mail/transfer_frame.h"
#include "platform/headless_loop.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "support/pop_scripts.h"
#include "support/scripted_pop_peer.h"
#include "support/temp_dir.h"

// What reached the frame and the main window, in order: "AskDisconnect(1,0)",
// "FinishTransfer(0,3)", "Status(IDS_ERR_CONNECT,2)". Progress goes to its own list.
class CSessionEvents : public ITransferFrame, public IWindowProc {
public:
    void FinishTransfer(int outcome, int count) override;
    int AskDisconnect(int outcome, int count) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<std::string> Events() const;
    // (string id, percent) of every WM_SHOW_PROGRESS.
    std::vector<std::pair<UINT, int>> Progress() const;
    bool HostResolved() const;

private:
    void Add(std::string event);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::pair<UINT, int>> m_progress;
    bool m_bHostResolved = false;
};

// The event of a failure shown with string `id`: "Status(IDS_...,2)".
std::string ShownError(UINT id);

// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

class PopSessionTest : public testing::Test {
protected:
    PopSessionTest();
    ~PopSessionTest() override;

    // Points the settings at the peer on 127.0.0.1 with `security`.
    void UsePeer(const CScriptedPopPeer& peer, int security = SECURITY_NONE);

    // Runs `call` on a worker thread while the loop handles what it sends; its result.
    int OnWorker(const std::function<int()>& call);

    // Runs `call` on a worker thread, and calls Cancel from a third thread once the peer has
    // paused and the worker waits in the socket.
    int OnWorkerCancelledInPause(CScriptedPopPeer& peer, const std::function<int()>& call);

    // Connect, then `operation` when the login succeeded, then Disconnect with the count (or
    // -1 when either failed); returns the operation's result, or Connect's failure.
    int Conversation(const std::function<int()>& operation);

    // The text part of every log line, checking the shape "mm/dd/yy hh:mm:ss : text".
    std::vector<std::string> LogTexts() const;

    CTempDir m_dir;
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"phrase for the session tests"};
    std::unique_ptr<CSettings> m_pSettings;
    std::unique_ptr<CSettingsRegistration> m_pRegistration;
    CFakeTickClock m_clock;
    CHeadlessLoop m_loop{m_clock};
    CSessionEvents m_events;
    HWND m_hMainWnd = HWND_NONE;
    std::unique_ptr<CPopSession> m_pSession;
};
