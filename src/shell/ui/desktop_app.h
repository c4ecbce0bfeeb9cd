// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program from start to end: the Qt application, the settings of the chosen
// profile, the password prompt when the settings ask for one, the window placed and shown,
// and the event loop.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/command_line.h"

class CDesktopFrontEnd;
class CSignalWatcher;

// The Qt platform to open the window with, asked before Qt is started (Qt aborts the program
// when its platform cannot reach its display): "" for the one QT_QPA_PLATFORM names when it
// needs no display server (offscreen, vnc ...) or names one that answers; "wayland" when the
// compositor that WAYLAND_DISPLAY names answers and Qt's Wayland plugin is installed; else
// "xcb" when the X display that DISPLAY names (XWayland on a Wayland desktop) accepts a
// connection; nullopt when there is none of these.
std::optional<std::string> ChooseDisplayPlatform();

// Whether a window can be opened here: ChooseDisplayPlatform finds a platform.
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
