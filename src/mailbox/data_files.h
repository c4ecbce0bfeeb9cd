// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own data files (the bundled sounds), found where the program is installed; a
// build folder holds them in the same place beside its bin folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The first regular file named `name` (a relative name) in $LARKBELL_DATA_DIR (when set and
// not empty), then <folder of the executable>/../share/larkbell. nullopt when none holds it,
// and for an empty or absolute name.
std::optional<std::filesystem::path> FindDataFile(const std::string& name);

// The file to play for the "Wave Filename" setting: an absolute name as it is, a relative one
// from the working directory, else among the data files. nullopt when no such file exists.
std::optional<std::filesystem::path> ResolveWaveFile(const std::string& name);
