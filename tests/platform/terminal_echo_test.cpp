// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_echo.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair, closed at the end of the test.
struct SPty {
    // Both start at -1 so that the test can tell a failed openpty from a usable pair.
    int master = -1;
    int slave = -1;
    SPty() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
    ~SPty() {
        close(master);
        close(slave);
    }
};

// Reads the echo flag from the terminal's current mode. The mode starts zeroed, so a descriptor
// that cannot be queried counts as not echoing.
bool Echoes(int fd) {
    termios mode{};
    tcgetattr(fd, &mode);
    return (mode.c_lflag & ECHO) != 0;
}

TEST(TerminalEchoTest, SilencesATerminalAndRestoresIt) {
    SPty pty;
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(IsTerminal(pty.slave));
    ASSERT_TRUE(Echoes(pty.slave));
    {
        // Echo is off only while this object lives; the inner scope ends it so that the restored
        // mode can be checked.
        CTerminalEchoOff silence(pty.slave);
        EXPECT_TRUE(silence.Active());
        EXPECT_FALSE(Echoes(pty.slave));
    }
    EXPECT_TRUE(Echoes(pty.slave));
}

TEST(TerminalEchoTest, LeavesAPipeAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(IsTerminal(fds[0]));
    CTerminalEchoOff silence(fds[0]);
    EXPECT_FALSE(silence.Active());
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
