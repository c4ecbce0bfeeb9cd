// SPDX-License-Identifier: GPL-3.0-or-later
// Typing a secret on a terminal: the characters must not appear on the screen.
#pragma once

#include <termios.h>

// True when `fd` is a terminal.
bool IsTerminal(int fd);

// Turns the echo of terminal `fd` off for its lifetime and restores the previous mode when
// it ends. Does nothing (Active() false) when `fd` is not a terminal.
class CTerminalEchoOff {
public:
    explicit CTerminalEchoOff(int fd);
    ~CTerminalEchoOff();
    CTerminalEchoOff(const CTerminalEchoOff&) = delete;
    CTerminalEchoOff& operator=(const CTerminalEchoOff&) = delete;

    bool Active() const { return m_bActive; }

private:
    int m_fd;
    bool m_bActive = false;
    termios m_saved{};
};
