// SPDX-License-Identifier: GPL-3.0-or-later
// What the POP3 session needs of the main frame besides window messages: the end-of-transfer
// bookkeeping and the dial-up hang-up question. The frame implements it; the session calls it
// on the worker thread and waits for it to return.
#pragma once

// How an operation ended, as the frame and the dial-up monitor understand it.
inline constexpr int OUTCOME_DONE = 0;
inline constexpr int OUTCOME_ERROR = 1;
inline constexpr int OUTCOME_CANCELLED = 2;

// Display modes carried in WM_SHOW_STATUS's lParam.
inline constexpr int SHOW_TITLE_STATUS = 1;
inline constexpr int SHOW_ERROR = 2;
inline constexpr int SHOW_STATUS = 3;
inline constexpr int SHOW_TITLE = 5;

class ITransferFrame {
public:
    virtual ~ITransferFrame() = default;

    // Stops the frame's watchdog, then AskDisconnect(outcome, count).
    virtual void FinishTransfer(int outcome, int count) = 0;

    // May ask whether to hang up the dial-up line that the program dialled, and hang it up;
    // returns the hang-up result, or 0 when nothing was done.
    virtual int AskDisconnect(int outcome, int count) = 0;
};
