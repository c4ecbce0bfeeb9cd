// SPDX-License-Identifier: GPL-3.0-or-later
// The small steps of running a helper process (a bus, a mock, a keyring) for a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// Waiting for another process to come up, never for a result under test.
inline constexpr auto CHILD_START_LIMIT = std::chrono::seconds(20);

// The first line that `fd` delivers, without its line feed; empty when none comes within
// CHILD_START_LIMIT or the writer closes first.
std::string ReadFirstLine(int fd);

// Ends the child `pid` (SIGTERM, then waits for it) and sets `pid` to -1; nothing for -1.
void StopChild(pid_t& pid);
