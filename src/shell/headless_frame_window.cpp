// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/headless_frame_window.h"

#include <array>

#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "shell/terminal_io.h"

namespace {

// Back to the start of the line, and the rest of the line cleared.
constexpr const char* CLEAR_LINE = "\r\x1b[K";

}  // namespace

// Compares displayed strings, not ids, since the window is handed only text: a step matches only
// when it equals the loaded string exactly.
bool IsStatusStep(const std::string& text) {
    static constexpr std::array STEPS{IDS_MAIL_NOT_CHECKED, IDS_UPDATING, IDS_LOOKUP_LAUNCHED,
                                      IDS_LOOKUP_DONE,      IDS_DIALLING, IDS_CANCEL_IN_PROGRESS};
    for (const UINT step : STEPS) {
        if (text == LoadString(step)) {
            return true;
        }
    }
    return false;
}

void CHeadlessFrameWindow::SetStatusText(const std::string& text) {
    // A dropped step never reaches m_strLast, so without m_bVerbose the same result from two
    // checks in a row prints once.
    if (!m_bVerbose && IsStatusStep(text)) {
        return;
    }
    const std::string detail = m_errorDetail ? m_errorDetail(text) : std::string();
    // The detail is part of what Print compares, so the same error with a new detail is printed
    // again.
    Print(detail.empty() ? text : text + ": " + detail);
}

void CHeadlessFrameWindow::SetProgressText(const std::string& text) {
    if (m_bVerbose) {
        Print(text);
        return;
    }
    if (!m_bProgressLine || !m_progressLine) {
        return;
    }
    const std::string line = m_progressLine();
    if (line.empty()) {
        return;
    }
    // Writing over the old text and then erasing to the end of the line leaves no tail when the
    // new text is shorter; without a newline the next call can rewrite it.
    m_output.Err(std::string("\r") + line + "\x1b[K");
    m_bProgressShown = true;
}

void CHeadlessFrameWindow::OnSignInWaits() {
    if (m_onSignInWaits) {
        m_onSignInWaits();
    }
}

bool CHeadlessFrameWindow::RereadSettings() {
    // With no callback this is false, so the frame keeps waiting after a refused sign-in.
    return m_rereadSettings && m_rereadSettings();
}

int CHeadlessFrameWindow::RunOptionsSheet() {
    return IDCANCEL;
}

void CHeadlessFrameWindow::CloseFrame() {
    // Cleared first so that whatever the callback prints starts on an empty line.
    ClearProgressLine();
    if (m_onClosed) {
        m_onClosed();
    }
}

void CHeadlessFrameWindow::OnOperationEnded(EFrameOperation operation, bool bSucceeded) {
    ClearProgressLine();
    if (m_onOperationEnded) {
        m_onOperationEnded(operation, bSucceeded);
    }
}

void CHeadlessFrameWindow::Print(const std::string& text) {
    // Comes before the duplicate test, so even a repeated text removes the progress line.
    ClearProgressLine();
    // The frame sets some texts twice in a row ("Updating Mail"); one line says it.
    if (text == m_strLast) {
        return;
    }
    m_strLast = text;
    m_output.Err(text + "\n");
}

void CHeadlessFrameWindow::ClearProgressLine() {
    // Keeps the escape sequence out of the output when no progress line was drawn.
    if (m_bProgressShown) {
        m_output.Err(CLEAR_LINE);
        m_bProgressShown = false;
    }
}
