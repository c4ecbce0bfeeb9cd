// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's side of the dial-up monitor: is a connection up, dial one, follow the dial, and
// offer to hang up the line the program dialled itself once an operation is over. Lines that
// the user or another program brought up are never touched.
#pragma once

#include <optional>
#include <string>

#include "dialup/ras_link.h"

class IUiServices;
class IWindowSystem;

class CDialUpMonitor {
public:
    // `link`, `ui` and `windows` (which carries the dial notifications to the frame) must
    // outlive the monitor. User-interface thread only.
    CDialUpMonitor(IRasLink& link, IUiServices& ui, IWindowSystem& windows)
        : m_link(link), m_ui(ui), m_windows(windows) {}

    // Yes without a bound service; otherwise yes when the service lists at least one active
    // connection (any entry's), no when it lists none or fails.
    bool IsConnected();

    // Starts dialling the "Service Name" entry with "Login" and the dial-up "Password",
    // notifying `frameWindow` of the monitor's window system. 0 when dialling started (the
    // caller then sets m_bDialled).
    DWORD DialIn(HWND frameWindow);

    // After an operation: nothing (0) unless the service is bound, the program dialled the
    // present line and its handle is known. Then, with "Ask Disconnect" on, a Yes/No question
    // by outcome (OUTCOME_DONE names `count`); No keeps the line and gives up the program's
    // claim on it (0). Otherwise the line is hung up and the hang-up result returned.
    int AskDisconnect(int outcome, int count);

    // Hangs up the line of the program's last dial, whatever its state; the handle becomes 0.
    void HangUp();

    // The service's text for a dial error, when it has one.
    std::optional<std::string> ErrorText(DWORD error);

    // The present connection was dialled by the program.
    bool m_bDialled = false;
    // The connection the program dialled; 0 = none.
    HRASCONN m_hRasConn = 0;

private:
    IRasLink& m_link;
    IUiServices& m_ui;
    IWindowSystem& m_windows;
};

// The hang-up question for `outcome`, "%1" replaced by `count` for OUTCOME_DONE and by
// nothing otherwise; an empty text for an unknown outcome.
std::string HangUpQuestion(int outcome, int count);
