// Wave files: where a named one is found, and what its header says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file to play for `name`: an absolute name when it is a regular file; a relative one
// from the working directory, else from the program's data folders in this order:
// $LARKBELL_DATA_DIR (when set and not empty), <folder of the executable>/../share/larkbell,
// the source tree's sounds folder. nullopt when none holds it, and for an empty name.
std::optional<std::filesystem::path> FindWaveFile(const std::string& name);

// What a wave file's header tells before it is played.
struct SWaveInfo {
    std::uint32_t dwDurationMs = 0;  // of the sound data present in the file
};

// Reads the RIFF header: nullopt unless `bytes` start a "RIFF" "WAVE" file whose "fmt " chunk
// comes before its "data" chunk and names a byte rate above 0. A data chunk longer than the
// file counts as far as the file goes.
std::optional<SWaveInfo> ParseWaveHeader(std::string_view bytes);
