// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: the classic switches "/H" and "/S<n>" and the long options of
// the terminal front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ECommand {
    Window,       // no command: the desktop window
    Help,         // --help
    Version,      // --version
    ConfigGet,    // --config get SECTION NAME
    ConfigSet,    // --config set SECTION NAME VALUE
    ConfigList,   // --config list
    SetPassword,  // --set-password
    SignIn,       // --sign-in: the built-in OAuth 2.0 sign-in in the browser
    Check,        // --check [--json] [--new]: one check, the listing on standard output
    Watch,        // --watch: automatic checking without a window until a signal
    View,         // --view N: a check, then the quick view of row N
    Delete,       // --delete N [--yes]: a check, then the deletion of row N
};

struct SCommandLine {
    bool bStartMinimized = false;  // "/H", "/h", --hidden
    std::int32_t nProfile = 0;     // "/S<n>", --profile N; the last one wins
    ECommand command = ECommand::Window;
    std::vector<std::string> arOperands;  // SECTION NAME [VALUE] of --config get/set
    int nRow = 0;                         // N of --view and --delete, 1-based
    bool bJson = false;                   // --json (--check only)
    bool bNewOnly = false;                // --new: only the new rows (--check only)
    bool bVerbose = false;                // --verbose: progress steps too (window-less commands)
    bool bYes = false;                    // --yes: confirm the deletion (--delete only)
    bool bReverse = false;                // -reverse: the window laid out right to left (Qt's)
    bool bSource = false;                 // --source: the message as sent (--view only)
    std::string strError;                 // not empty: the line is unusable, say this
};

// Reads the arguments after the program name. The classic switches are matched on their
// first two characters among the first 20 space-separated tokens, like the original
// Windows program did; other such tokens are ignored. Options are checked strictly ("-h" and
// "-V" are --help and --version; no other single-dash option exists): an unknown option, a
// missing or malformed operand, or a modifier without the command it
// modifies (--json or --new without --check, --yes without --delete, --source without --view,
// --verbose without one of
// --check, --watch, --view, --delete) leaves a message in strError.
SCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The leading decimal number of `text` (optional sign, digits), 0 without digits, held to
// the 32-bit range instead of overflowing.
std::int32_t LeadingDecimal(const std::string& text);

// The usage text printed by --help.
std::string UsageText();
