// SPDX-License-Identifier: GPL-3.0-or-later
// Starting other programs: the spawn command on new mail and the external mail reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Splits a command line into words the way a POSIX shell does for a simple command, but
// without any expansion: blanks separate words; '...' keeps everything literally;
// "..." keeps everything but lets a backslash escape ", \, $ and `; outside quotes a
// backslash keeps the next character. No variables, globs, redirections or pipes: the words
// are handed to the program as they are. nullopt for an unterminated quote or a trailing
// backslash.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& commandLine);

class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;

    // Starts the command line without a shell and without waiting for it to end.
    // Returns 0 when the program started, otherwise an errno value: EINVAL for an empty or
    // malformed line, ENOENT for a program that is not found, and so on.
    virtual int StartProgram(const std::string& commandLine) = 0;
};

// Starts programs with posix_spawnp, searching PATH; the child is reaped when it ends. The
// child reads /dev/null, writes its output to our standard error and gets no other
// descriptor of ours.
class CProgramStarter final : public IProgramStarter {
public:
    int StartProgram(const std::string& commandLine) override;

    // Starts an argument vector as it is; the same results as StartProgram.
    static int StartArguments(const std::vector<std::string>& arguments);
};
