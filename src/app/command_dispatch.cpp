// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_dispatch.h"

#include "shell/headless_app.h"
#include "shell/terminal_commands.h"

// Routes Check, Watch, View and Delete to the headless runner, everything else to the
// terminal-command runner, and returns the chosen runner's status unchanged.
int RunTerminalLine(const SCommandLine& line) {
    switch (line.command) {
        case ECommand::Check:
        case ECommand::Watch:
        case ECommand::View:
        case ECommand::Delete:
            return RunHeadless(line);
        default:
            return RunTerminalCommand(line);
    }
}
