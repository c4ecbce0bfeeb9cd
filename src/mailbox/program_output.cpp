// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/program_output.h"

#include "platform/command_output.h"

// Runs a program and keeps its output only if both the run and the exit status report success.
std::optional<std::string> RunAndCaptureOutput(const std::vector<std::string>& arguments,
                                               std::size_t maxBytes, int timeoutMs) {
    SCommandRun run;
    run.arguments = arguments;
    run.nTimeoutMs = timeoutMs;
    run.nMaxBytes = maxBytes;
    SCommandOutput output = RunCapturingOutput(run);
    if (output.nResult != COMMAND_OK || output.nExitStatus != 0) {
        return std::nullopt;
    }
    // Returning a member would copy the text without the explicit move.
    return std::move(output.strOutput);
}
