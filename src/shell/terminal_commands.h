// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that run in the terminal without any window: help, version, the settings
// commands. Each returns the process's exit status.
#pragma once

#include <iosfwd>
#include <string>

#include "shell/command_line.h"

// Where a terminal command reads and writes. `bInteractive`: a person types on `in`, so
// --set-password prompts and the caller has silenced the echo.
struct STerminalIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool bInteractive = false;
};

// Runs `line`'s command (not ECommand::Window) on the given settings file and key file.
int RunTerminalCommand(const SCommandLine& line, const std::string& settingsFile,
                       const std::string& keyFile, const STerminalIo& io);

// The same on the user's own settings file and key file, with the standard streams.
int RunTerminalCommand(const SCommandLine& line);
