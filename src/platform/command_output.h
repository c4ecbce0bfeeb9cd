// SPDX-License-Identifier: GPL-3.0-or-later
// Running a short program and reading what it prints, within a time limit and interruptibly:
// desktop queries ("which application handles mailto:") and the password command.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// Results of RunCapturingOutput.
inline constexpr int COMMAND_OK = 0;           // the program ran and exited (see nExitStatus)
inline constexpr int COMMAND_NOT_STARTED = 1;  // it could not be started (see nError)
inline constexpr int COMMAND_TIMED_OUT = 2;    // still running at the limit: killed
inline constexpr int COMMAND_CANCELLED = 3;    // the cancel flag was raised: killed
inline constexpr int COMMAND_TOO_MUCH = 4;     // printed more than the limit: killed
inline constexpr int COMMAND_KILLED = 5;       // ended by a signal of someone else's

struct SCommandRun {
    std::vector<std::string> arguments;  // the program (searched in PATH) and its arguments
    int nTimeoutMs = 30000;
    std::size_t nMaxBytes = 64 * 1024;  // for standard output and standard error each
    bool bCaptureError = false;         // standard error read too, else /dev/null
    // Raised from another thread, it ends the wait within about 100 ms; may be null.
    const std::atomic<bool>* pCancel = nullptr;
};

struct SCommandOutput {
    int nResult = COMMAND_NOT_STARTED;
    int nExitStatus = -1;  // with COMMAND_OK
    int nError = 0;        // with COMMAND_NOT_STARTED: an errno value
    std::string strOutput;
    std::string strError;
};

// Runs `run.arguments` with standard input on /dev/null, in a process group of its own (so
// that a limit or a cancel ends whatever it started too), no descriptor of ours but the pipes,
// and waits until it has exited and closed its output.
SCommandOutput RunCapturingOutput(const SCommandRun& run);
