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
