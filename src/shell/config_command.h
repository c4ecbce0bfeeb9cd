// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's settings commands: --config get/set/list and --set-password. Each returns
// the process's exit status: 0 done, 1 failed, 2 the request itself was unusable.
#pragma once

#include <iosfwd>
#include <string>

class CSettings;

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Prints one value. Passwords are never printed: "set", "not set" or "stored, but unreadable
// with this key file (FILE)" stands for them.
int RunConfigGet(const CSettings& settings, const std::string& group, const std::string& name,
                 std::ostream& out, std::ostream& err);

// Changes one value, checked for its kind, and writes the profile (exit 1 when that failed).
// Both "Password" values are refused: a secret on a command line can be read by every user of
// the machine; so is a server or user name holding a line break or another control character.
// "Security" also takes the words none, starttls (or stls) and tls.
int RunConfigSet(CSettings& settings, const std::string& group, const std::string& name,
                 const std::string& value, std::ostream& out, std::ostream& err);

// Prints every value of the profile, grouped by section, passwords as "set" or "not set",
// with the meaning beside numbers that need one ("Security = 2 (TLS)", "Port = 0 (default:
// 995)", "Update Interval = 60 (seconds)").
int RunConfigList(const CSettings& settings, std::ostream& out);

// Reads the POP3 password as one line of `in` and writes the profile. `interactive` means a
// person types it: a prompt goes to `err` (the caller turns the terminal's echo off). Refused
// when "Save Password" is off, since the password would not be kept, and for a line holding a
// carriage return or another control character.
int RunSetPassword(CSettings& settings, std::istream& in, bool interactive, std::ostream& out,
                   std::ostream& err);
