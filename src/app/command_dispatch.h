// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that both programs run the same way: everything but the window.
#pragma once

#include "shell/command_line.h"

// Runs a terminal command of `line` (any command but ECommand::Window) and returns the
// process's exit status.
int RunTerminalLine(const SCommandLine& line);
