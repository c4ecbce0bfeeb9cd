// The main frame's window in a terminal: status texts become lines on standard error, and the
// rest of the window (menus, tool bar, icon, title) has nothing to show.
#pragma once

#include <functional>
#include <string>

#include "shell/frame_window.h"

class CTerminalOutput;

class CHeadlessFrameWindow final : public IFrameWindow {
public:
    // `bVerbose`: the worker's progress steps are printed too. `output` must outlive the
    // window.
    CHeadlessFrameWindow(CTerminalOutput& output, bool bVerbose)
        : m_output(output), m_bVerbose(bVerbose) {}

    // Prints the text on its own line unless it is the one printed last.
    void SetStatusText(const std::string& text) override;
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

    // Called when the frame has closed.
    std::function<void()> m_onClosed;
    // Called when an operation has ended.
    std::function<void(EFrameOperation, bool)> m_onOperationEnded;

private:
    void Print(const std::string& text);

    CTerminalOutput& m_output;
    const bool m_bVerbose;
    std::string m_strLast;
};
