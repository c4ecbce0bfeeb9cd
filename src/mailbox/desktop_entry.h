// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop entries (the .desktop files of installed applications): finding one by its id in
// the XDG data folders and turning its Exec line into a command line we can start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The file of desktop entry `id` (for example "thunderbird.desktop") in the "applications"
// folder of $XDG_DATA_HOME (default ~/.local/share), then of each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). An id "vendor-app.desktop" may also live in a subfolder,
// applications/vendor/app.desktop. nullopt when not found, and for an id that is not a plain
// "*.desktop" file name.
std::optional<std::filesystem::path> FindDesktopFile(const std::string& id);

// The value of the Exec key of the [Desktop Entry] group, with the file format's escapes
// (\s \n \t \r \\) undone. nullopt when the file cannot be read or has no such key.
std::optional<std::string> ReadDesktopExec(const std::filesystem::path& file);

// The value of key `key` of the [Desktop Entry] group, escapes undone; nullopt as above.
std::optional<std::string> ReadDesktopKey(const std::filesystem::path& file,
                                          const std::string& key);

// Whether the entry says its program runs in a terminal ("Terminal=true").
bool RunsInTerminal(const std::filesystem::path& file);

// An Exec value without its field codes: "%%" becomes "%", every other "%" and the
// character after it vanish (%f %F %u %U %i %c %k and the deprecated ones), since we start
// the program with no file or address to hand over. Quoting is left for the word splitting.
std::string StripExecFieldCodes(const std::string& exec);
