#include "shell/headless_frame_window.h"

#include "platform/ui_services.h"
#include "shell/terminal_io.h"

void CHeadlessFrameWindow::SetStatusText(const std::string& text) {
    Print(text);
}

void CHeadlessFrameWindow::SetProgressText(const std::string& text) {
    if (m_bVerbose) {
        Print(text);
    }
}

int CHeadlessFrameWindow::RunOptionsSheet() {
    return IDCANCEL;
}

void CHeadlessFrameWindow::CloseFrame() {
    if (m_onClosed) {
        m_onClosed();
    }
}

void CHeadlessFrameWindow::OnOperationEnded(EFrameOperation operation, bool bSucceeded) {
    if (m_onOperationEnded) {
        m_onOperationEnded(operation, bSucceeded);
    }
}

void CHeadlessFrameWindow::Print(const std::string& text) {
    // The frame sets some texts twice in a row ("Updating Mail"); one line says it.
    if (text == m_strLast) {
        return;
    }
    m_strLast = text;
    m_output.Err(text + "\n");
}
