// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program from start to end: the Qt application, the settings of the chosen
// profile, the password prompt when the settings ask for one, the window placed and shown,
// and the event loop.
#pragma once

#include <memory>

#include "shell/command_line.h"

class CDesktopFrontEnd;
class CSignalWatcher;

// Whether a window can be opened here: a Qt platform that needs no display server was asked
// for (QT_QPA_PLATFORM=offscreen ...), a Wayland display is named, or the X display that
// DISPLAY names accepts a connection.
bool HasDisplay();

// The line printed, and the status returned, when there is no display.
inline constexpr const char* NO_DISPLAY_TEXT =
    "larkbell: no display to open the window on; use --check or --watch to check mail "
    "without a window";

// Makes SIGINT and SIGTERM (the end of the desktop session, a kill) close the frame the
// orderly way, without a question: what runs is stopped, the profile written, the loop ended.
// Lasts as long as the returned watcher; null when the signals cannot be watched.
std::unique_ptr<CSignalWatcher> CloseOnSignals(CDesktopFrontEnd& frontEnd);

// Runs the desktop program for `line` (ECommand::Window) with the process's arguments (Qt
// reads its own options from them). The process's exit status: EXIT_DONE after the window
// was closed, EXIT_FAILED when there is no display or the settings cannot be set up.
int RunDesktop(const SCommandLine& line, int& argc, char** argv);
