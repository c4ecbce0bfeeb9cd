// SPDX-License-Identifier: GPL-3.0-or-later
// The key phrase of the stored passwords: a secret of the installation, kept in a file of its
// own beside the settings, never built into the program.
#pragma once

#include <optional>
#include <string>

// The environment variable LARKBELL_KEY_FILE when it is set and not empty, otherwise
// "Larkbell.key" in the folder of SettingsFilePath().
std::string KeyFilePath();

// The first line of the file at `path` (without its LF or CRLF). When the file does not exist
// it is created (mode 0600, missing folders 0700) holding 32 random letters and digits from the
// system's random source and a LF, and that phrase is returned. An empty first line, a file
// that cannot be read or created, and a failed random source give nullopt; the caller reports
// it.
std::optional<std::string> LoadOrCreateKeyPhrase(const std::string& path);

// The first line of the existing file at `path`, as above; nullopt when the file is missing,
// cannot be read or its first line is empty. Never creates anything.
std::optional<std::string> ReadKeyPhrase(const std::string& path);

// Makes the file at `path` (mode 0600 from the start, missing folders 0700) with a new random
// phrase and returns it; nullopt when the file exists already or cannot be made.
std::optional<std::string> CreateKeyPhrase(const std::string& path);
