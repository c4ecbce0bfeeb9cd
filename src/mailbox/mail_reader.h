// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the user's own mail reader (command 401 "Run External Mail Reader").
#pragma once

#include <optional>
#include <string>

class IProgramStarter;
class IUiServices;

// The command line of the desktop's default mail program: the application that
// `xdg-mime query default x-scheme-handler/mailto` names, its desktop entry found in the XDG
// data folders, its Exec line without field codes. nullopt when any step finds nothing.
// A program whose entry says "Terminal=true" is run in the desktop's terminal (see
// TerminalCommandLine with the process's PATH).
std::optional<std::string> DefaultMailReaderCommand();

// `command` run in the desktop's terminal: after "xdg-terminal-exec" when a folder of
// `pathVariable` (as PATH) holds it, else after "x-terminal-emulator -e" (Debian's choice of
// terminal); nullopt when neither is there.
std::optional<std::string> TerminalCommandLine(const std::string& command,
                                               const std::string& pathVariable);

// Starts the "External Mail Reader" command line as it stands, or the desktop's default mail
// program when that setting is empty. true when the program started (the caller then clears
// the mail window); otherwise the message box "Error: I could not run external mail reader"
// (whatever "Message Box On Errors" says) and false. User-interface thread.
bool RunExternalMailReader(IProgramStarter& starter, IUiServices& ui);
