// SPDX-License-Identifier: GPL-3.0-or-later
// The activity log: an optional plain-text record of the POP3 dialogue, one time-stamped line
// per text. Nothing is kept between lines: each one opens the file, appends and closes it, so
// emptying the file from the options page between two lines is harmless. It holds the header
// lines of messages, so it is made readable by its owner alone, and a link planted where it
// goes is never followed.
#pragma once

#include <string>
#include <string_view>

class IUiServices;

class CMailLog {
public:
    // Appends "%m/%d/%y %H:%M:%S : text" (local time) to the file PathOf("Filename") when
    // "Logging" is on; a missing file is made with mode 0600, an existing one is appended to as
    // it is, a link or anything but a regular file is left alone. CR and LF in `text` become
    // spaces; without "Verbose" only its first 50 bytes are written. A file that cannot be opened
    // costs the line and nothing else. Callers never hand it a password. With logging off it only
    // reads the setting: nothing is copied.
    static void Write(std::string_view text);

    // Empties the file PathOf(`name`) (creating it, mode 0600, when missing). false after
    // showing "Error: could not open logfile" through `ui` when it cannot be opened (also a
    // link or anything but a regular file).
    static bool Reset(const std::string& name, IUiServices& ui);

    // Where the log named `name` is: an absolute path as it is, a relative one (the default
    // "request.log") in StateFolder(), never in whatever folder the program was started from.
    static std::string PathOf(const std::string& name);
};
