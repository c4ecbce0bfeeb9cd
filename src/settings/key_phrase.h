// SPDX-License-Identifier: GPL-3.0-or-later
// The key phrase of the stored passwords: a secret of the installation, kept in a file of its
// own beside the settings, never built into the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// No key file of this program comes near this size; a larger one is refused unread.
constexpr std::size_t MAX_KEY_FILE_BYTES = 4096;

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
// cannot be read, is no regular file, is larger than MAX_KEY_FILE_BYTES or its first line is
// empty, with the cause in `*pProblem` when given ("the key file PATH does not exist", ...).
// It is opened without blocking. Never creates anything.
std::optional<std::string> ReadKeyPhrase(const std::string& path, std::string* pProblem = nullptr);

// Makes the file at `path` (mode 0600, missing folders 0700) with a new random phrase and
// returns it. The phrase is written to a new file beside it first, which is linked into place
// only when nothing is there: the file never holds half a key, and of several processes making
// it at once exactly one succeeds. nullopt when the file exists already or cannot be made,
// with the cause in `*pProblem` when given.
std::optional<std::string> CreateKeyPhrase(const std::string& path,
                                           std::string* pProblem = nullptr);
