// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's window in a terminal: results and errors become lines on standard error
// (with --verbose the steps on the way too), a long check can show one progress line that
// updates itself, and the rest of the window (menus, tool bar, icon, title) has nothing to
// show.
#pragma once

#include <functional>
#include <string>

#include "shell/frame_window.h"

class CTerminalOutput;

class CHeadlessFrameWindow final : public IFrameWindow {
public:
    // `bVerbose`: the steps and the worker's progress texts are printed too, each on a line.
    // `bProgressLine` (standard error is a terminal; not with `bVerbose`): progress shows as
    // one line that is rewritten in place and cleared before anything else is printed.
    // `output` must outlive the window.
    CHeadlessFrameWindow(CTerminalOutput& output, bool bVerbose, bool bProgressLine = false)
        : m_output(output), m_bVerbose(bVerbose), m_bProgressLine(bProgressLine && !bVerbose) {}

    // Prints the text on its own line unless it is the one printed last, or, without
    // `bVerbose`, a step on the way (see IsStatusStep). The detail that m_errorDetail gives for
    // it follows the text after ": ".
    void SetStatusText(const std::string& text) override;
    // Printed with `bVerbose`; with a progress line, rewrites it with m_progressLine's text.
    void SetProgressText(const std::string& text) override;
    void SetWindowTitle(const std::string& /*caption*/) override {}
    void SetMenuItemText(UINT /*command*/, const std::string& /*text*/) override {}
    void ReplaceMenuItem(UINT /*oldCommand*/, UINT /*newCommand*/,
                         const std::string& /*text*/) override {}
    void SetToolBarImage(int /*slot*/, int /*image*/) override {}
    void RefreshToolBar() override {}
    void ShowStateIcon(UINT /*iconId*/) override {}
    // There is no options sheet in the terminal; --config changes the settings.
    int RunOptionsSheet() override;
    void CloseFrame() override;
    void OnOperationEnded(EFrameOperation operation, bool bSucceeded) override;
    // Through m_onSignInWaits and m_rereadSettings, when set.
    void OnSignInWaits() override;
    bool RereadSettings() override;

    // Called when the frame has closed.
    std::function<void()> m_onClosed;
    // Called when an operation has ended.
    std::function<void(EFrameOperation, bool)> m_onOperationEnded;
    // The detail of the status text given, "" for none.
    std::function<std::string(const std::string&)> m_errorDetail;
    // The progress line's text now, "" when there is nothing to show.
    std::function<std::string()> m_progressLine;
    // Automatic checks begin to wait after a refused sign-in.
    std::function<void()> m_onSignInWaits;
    // Reads the settings again; false when it did not.
    std::function<bool()> m_rereadSettings;

private:
    void Print(const std::string& text);
    void ClearProgressLine();

    CTerminalOutput& m_output;
    const bool m_bVerbose;
    const bool m_bProgressLine;
    bool m_bProgressShown = false;
    std::string m_strLast;
};

// The status texts that only tell of a step on the way (updating, the lookup, dialling,
// stopping, not checked yet), not of a result or an error.
bool IsStatusStep(const std::string& text);
