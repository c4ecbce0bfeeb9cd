// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame wired as the program wires it: the real document and worker, the one POP3
// session, the headless loop on the test's thread with a fake clock, scripted UI services, a
// scripted dial-up service (unbound unless a test binds it) and a window that writes down
// what the frame shows. Conversations go to the scripted POP3 peer on loopback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialup/scripted_ras_link.h"
#include "mailbox/email_doc.h"
#include "platform/headless_loop.h"
#include "shell/frame_window.h"
#include "shell/main_frame.h"
#include "shell/test_settings.h"
#include "support/pop_scripts.h"
#include "support/recording_program_starter.h"
#include "support/scripted_pop_peer.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"

// What the frame put on the screen. Touched on the loop thread only.
class CRecordingFrameWindow : public IFrameWindow {
public:
    void SetStatusText(const std::string& text) override { m_status.push_back(text); }
    void SetProgressText(const std::string& text) override { m_progress.push_back(text); }
    void SetWindowTitle(const std::string& caption) override { m_strCaption = caption; }
    void SetMenuItemText(UINT command, const std::string& text) override {
        m_menuTexts[command] = text;
    }
    void ReplaceMenuItem(UINT oldCommand, UINT newCommand, const std::string& text) override;
    void SetToolBarImage(int slot, int image) override { m_toolBarImages[slot] = image; }
    void RefreshToolBar() override { ++m_nRefreshes; }
    void ShowStateIcon(UINT iconId) override { m_icons.push_back(iconId); }
    int RunOptionsSheet() override;
    void CloseFrame() override { ++m_nCloses; }
    void OnOperationEnded(EFrameOperation operation, bool bSucceeded) override {
        m_ends.emplace_back(operation, bSucceeded);
    }
    bool IsInView() const override { return m_bInView; }
    bool GuidesSetup() const override { return m_bGuidesSetup; }
    bool AsksForPassword() const override { return m_bAsksForPassword; }
    void OnSignInWaits() override { ++m_nSignInWaits; }
    bool RereadSettings() override { return m_onReread && m_onReread(); }

    // The last status text, "" before any.
    std::string Status() const { return m_status.empty() ? "" : m_status.back(); }

    std::vector<std::string> m_status;
    std::vector<std::string> m_progress;
    std::string m_strCaption;
    std::map<UINT, std::string> m_menuTexts;
    // The shared slot of 203 and 204: its command and text.
    UINT m_nSlotCommand = 203;
    std::string m_strSlotText;
    std::map<int, int> m_toolBarImages;
    int m_nRefreshes = 0;
    std::vector<UINT> m_icons;
    int m_nCloses = 0;
    std::vector<std::pair<EFrameOperation, bool>> m_ends;
    // What the options sheet does while it is open.
    std::function<void()> m_onOptions;
    int m_nOptionSheets = 0;
    // What the window answers about itself.
    bool m_bInView = true;
    bool m_bGuidesSetup = false;
    bool m_bAsksForPassword = false;
    int m_nSignInWaits = 0;
    std::function<bool()> m_onReread;
};

// Settings for a check against the scripted peer on loopback: its user and password, plain
// POP3, the log in `dir`, and nothing that would make a sound or a box.
void UseScriptedPeerSettings(CSettings& settings, const std::filesystem::path& dir);

class FrameTest : public testing::Test {
protected:
    FrameTest();
    ~FrameTest() override;

    // Finishes the frame's creation and lets its start-up timer tick.
    void Start();
    // Moves the clock and handles whatever fell due.
    void Advance(std::uint32_t ms);
    // Sends command `id` as a menu would.
    void Command(UINT id);
    // Handles messages (waiting for the worker) until `done` is true; the test fails, naming
    // `what`, when it stays false past the wait limit.
    void PumpUntil(const std::function<bool()>& done,
                   const std::string& what = "the awaited condition");
    // Handles messages until the frame reported `count` operation ends in all.
    void PumpUntilEnds(std::size_t count);
    // Handles messages until the peer has reached its pause, the worker waiting on it.
    void PumpUntilPaused(CScriptedPopPeer& peer);
    // Points the settings at the peer.
    void UsePeer(const CScriptedPopPeer& peer);
    // A whole check against a peer holding `mails`; the peer's failures fail the test.
    void CheckServer(const std::vector<STestMail>& mails);

    int State() const { return m_frame.GetState(); }

    CTempDir m_dir;
    CTestSettings m_settings;
    CFakeTickClock m_clock{500000};
    CHeadlessLoop m_loop{m_clock};
    CRecordingFrameWindow m_window;
    CScriptedUiServices m_ui;
    CRecordingProgramStarter m_starter;
    CScriptedRasLink m_ras;
    CMainFrame m_frame{m_loop, m_window, m_ui, m_starter, m_ras};
    CEmailDoc m_doc{m_loop, m_frame.Window(), m_ui, m_starter, m_frame.Session()};
};
