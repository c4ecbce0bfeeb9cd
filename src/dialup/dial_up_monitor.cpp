// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/dial_up_monitor.h"

#include "mail/transfer_frame.h"
#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

// Tells whether a line is up, dials the configured entry, and hangs up the line the program
// dialled, asking first if the settings say so. Connection work goes through m_link and the
// question through m_ui. DialIn fills m_hRasConn, the caller sets m_bDialled, and AskDisconnect
// acts only when both are set.
std::string HangUpQuestion(int outcome, int count) {
    UINT id = 0;
    switch (outcome) {
        case OUTCOME_DONE:
            id = IDS_ASK_HANGUP_DONE;
            break;
        case OUTCOME_ERROR:
            id = IDS_ASK_HANGUP_ERROR;
            break;
        case OUTCOME_CANCELLED:
            id = IDS_ASK_HANGUP_CANCELLED;
            break;
        default:
            return std::string();
    }
    std::string text = LoadString(id);
    const std::string value = outcome == OUTCOME_DONE ? std::to_string(count) : std::string();
    // The search resumes behind the inserted value: with a count of 12 and a match at 4, the next
    // search starts at 6.
    for (std::size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + value.size())) {
        text.replace(at, 2, value);
    }
    return text;
}

bool CDialUpMonitor::IsConnected() {
    if (!g_bRasAvailable) {
        return true;
    }
    DWORD count = 0;
    return m_link.EnumConnections(count) == 0 && count >= 1;
}

DWORD CDialUpMonitor::DialIn(HWND frameWindow) {
    const CSettings& settings = GetSettings();
    SRasDialParams params;
    params.strEntryName = settings.m_strServiceName;
    params.strCallbackNumber = "*";
    params.strUserName = settings.m_strLogin;
    params.strPassword = settings.m_strDialUpPassword;
    params.strDomain = "*";
    return m_link.Dial(params, m_windows, frameWindow, m_hRasConn);
}

int CDialUpMonitor::AskDisconnect(int outcome, int count) {
    if (!g_bRasAvailable || !m_bDialled || m_hRasConn == 0) {
        return 0;
    }
    if (GetSettings().m_bAskDisconnect) {
        const int answer =
            m_ui.MessageBox(HangUpQuestion(outcome, count), MB_YESNO | MB_ICONQUESTION, 0);
        if (answer != IDYES) {
            // The handle stays set, but with the claim gone a later AskDisconnect returns 0
            // without asking.
            m_bDialled = false;
            return 0;
        }
    }
    const DWORD result = m_link.HangUp(m_hRasConn);
    // Cleared even when the hang-up failed, so it is not tried again. m_bDialled stays as it is;
    // the zero handle alone makes the next AskDisconnect do nothing.
    m_hRasConn = 0;
    return static_cast<int>(result);
}

void CDialUpMonitor::HangUp() {
    m_link.HangUp(m_hRasConn);
    m_hRasConn = 0;
}

std::optional<std::string> CDialUpMonitor::ErrorText(DWORD error) {
    std::string text;
    if (m_link.GetErrorString(error, text) != 0) {
        return std::nullopt;
    }
    return text;
}
