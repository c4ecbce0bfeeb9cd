// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_echo.h"

#include <unistd.h>

// Switches a terminal's echo off in the constructor and puts the saved mode back in the
// destructor, provided the switch succeeded.
bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

CTerminalEchoOff::CTerminalEchoOff(int fd) : m_fd(fd) {
    if (!IsTerminal(fd) || tcgetattr(fd, &m_saved) != 0) {
        return;
    }
    termios silent = m_saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;  // the user still sees that Enter was taken
    // TCSAFLUSH also drops input typed but not yet read.
    m_bActive = tcsetattr(fd, TCSAFLUSH, &silent) == 0;
}

CTerminalEchoOff::~CTerminalEchoOff() {
    if (m_bActive) {
        tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
}
