// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/wave_file.h"

#include <algorithm>

namespace {

// The caller must make sure that four bytes exist at `at`. The cast through unsigned char keeps
// bytes above 127 from being sign-extended; 10 27 00 00 (hex) gives 10000.
std::uint32_t ReadLittle32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

}  // namespace

std::optional<SWaveInfo> ParseWaveHeader(std::string_view bytes) {
    constexpr std::size_t RIFF_HEADER = 12;
    constexpr std::size_t CHUNK_HEADER = 8;
    constexpr std::size_t BYTE_RATE_AT = 8;  // within the "fmt " chunk's data
    if (bytes.size() < RIFF_HEADER || bytes.substr(0, 4) != "RIFF" ||
        bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint32_t byteRate = 0;
    std::size_t at = RIFF_HEADER;
    // `at` never exceeds the size, thanks to the check at the end of the loop, so this subtraction
    // cannot wrap.
    while (bytes.size() - at >= CHUNK_HEADER) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = ReadLittle32(bytes, at + 4);
        const std::size_t data = at + CHUNK_HEADER;
        const std::size_t present = std::min<std::size_t>(size, bytes.size() - data);
        if (id == "fmt ") {
            if (present < BYTE_RATE_AT + 4) {
                return std::nullopt;
            }
            byteRate = ReadLittle32(bytes, data + BYTE_RATE_AT);
        } else if (id == "data") {
            if (byteRate == 0) {
                return std::nullopt;
            }
            // Computed in 64 bits, as the product soon exceeds 32: 88200 bytes at 44100 per second
            // give 88200000 / 44100 = 2000 ms.
            const auto ms = static_cast<std::uint64_t>(present) * 1000 / byteRate;
            return SWaveInfo{static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, UINT32_MAX))};
        }
        if (present < size) {
            return std::nullopt;  // a chunk cut off before the data chunk
        }
        // A chunk at 12 with size 5 has its data at 20 and the next chunk at 26.
        at = data + size + (size & 1u);  // chunks are padded to an even length
        if (at > bytes.size()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
