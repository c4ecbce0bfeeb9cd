// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files: what a header says before the file is played.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a wave file's header tells before it is played.
struct SWaveInfo {
    std::uint32_t dwDurationMs = 0;  // of the sound data present in the file
};

// Reads the RIFF header: nullopt unless `bytes` start a "RIFF" "WAVE" file whose "fmt " chunk
// comes before its "data" chunk and names a byte rate above 0. A data chunk longer than the
// file counts as far as the file goes.
std::optional<SWaveInfo> ParseWaveHeader(std::string_view bytes);
