// SPDX-License-Identifier: GPL-3.0-or-later
// Starting at login the freedesktop.org way (XDG Autostart): a desktop entry in
// $XDG_CONFIG_HOME/autostart that the session starts when the user logs in. The program
// then starts hidden in the tray.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The autostart entry of profile `profile`: "larkbell.desktop" for profile 0,
// "larkbell-<n>.desktop" for the others, in the "autostart" folder of $XDG_CONFIG_HOME
// (~/.config when unset or not absolute). Empty when neither names a folder.
std::filesystem::path AutostartEntryPath(std::uint32_t profile);

// The text of the entry that starts `program` hidden with profile `profile`.
std::string AutostartEntryText(const std::string& program, std::uint32_t profile);

// Whether the entry exists and is not switched off ("Hidden=true" or
// "X-GNOME-Autostart-enabled=false", as desktop settings tools write them).
bool IsAutostartOn(const std::filesystem::path& entry);

// Writes the entry (its folder made when missing), or removes it. false when the file system
// refused.
bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& program,
                         std::uint32_t profile);
bool RemoveAutostartEntry(const std::filesystem::path& entry);

// The absolute path of the running program; "larkbell" when the system cannot tell it.
std::string RunningProgramPath();

// The command the entry runs for the program at `self` (the window program in an installed
// "libexec" folder or a build folder, or "larkbell" itself): the "larkbell" beside it (in
// "../bin" from "libexec"), by its name when the folders of `pathVariable` (as PATH) find
// that very file first, else by its absolute path; "larkbell" when there is none.
std::string AutostartCommand(const std::filesystem::path& self, const std::string& pathVariable);

// AutostartCommand for the running program and the process's PATH.
std::string AutostartProgram();
