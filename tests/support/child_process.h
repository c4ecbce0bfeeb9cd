// SPDX-License-Identifier: GPL-3.0-or-later
// The small steps of running a helper process (a bus, a mock, a keyring) for a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Waiting for another process to come up, never for a result under test.
inline constexpr auto CHILD_START_LIMIT = std::chrono::seconds(20);

// The first line that `fd` delivers, without its line feed; empty when none comes within
// CHILD_START_LIMIT or the writer closes first.
std::string ReadFirstLine(int fd);

// Ends the child `pid` (SIGTERM, then waits for it) and sets `pid` to -1; nothing for -1.
void StopChild(pid_t& pid);

// Starts `arguments` with `extraEnvironment` added, its standard output on `stdoutFd` (or
// /dev/null when -1), its standard error the test's unless `bQuiet`. The child ends when the
// test's thread that started it goes, however it goes. -1 when it could not start.
// The argv or envp form of `strings`: pointers into them, ended by nullptr; valid while
// `strings` lives unchanged.
std::vector<char*> NullTerminated(std::vector<std::string>& strings);

pid_t SpawnChild(std::vector<std::string> arguments,
                 const std::vector<std::string>& extraEnvironment, int stdoutFd, bool bQuiet);
