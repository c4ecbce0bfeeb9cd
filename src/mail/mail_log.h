// SPDX-License-Identifier: GPL-3.0-or-later
// The activity log: an optional plain-text record of the POP3 dialogue, one time-stamped line
// per text. Nothing is kept between lines: each one opens the file, appends and closes it, so
// emptying the file from the options page between two lines is harmless.
#pragma once

#include <string>
#include <string_view>

class IUiServices;

class CMailLog {
public:
    // Appends "%m/%d/%y %H:%M:%S : text" (local time) to the "Filename" file when "Logging"
    // is on. CR and LF in `text` become spaces; without "Verbose" only its first 50 bytes are
    // written. A file that cannot be opened costs the line and nothing else. Callers never
    // hand it a password. With logging off it only reads the setting: nothing is copied.
    static void Write(std::string_view text);

    // Empties the file at `path` (creating it when missing). false after showing "Error:
    // could not open logfile" through `ui` when it cannot be opened.
    static bool Reset(const std::string& path, IUiServices& ui);
};
