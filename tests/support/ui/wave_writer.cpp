// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/wave_writer.h"

#include <cmath>
#include <fstream>

namespace {

// Least significant byte first, whatever the host's order: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

}  // namespace

std::string WaveBytes(std::uint32_t ms) {
    constexpr std::uint32_t RATE = 8000;
    // Multiplying first keeps parts of a second: 250 ms gives 2000 samples. The product fits 32
    // bits up to 536870 ms.
    const std::uint32_t samples = RATE * ms / 1000;
    std::string out = "RIFF";
    // Counts the bytes after this field: 4036 for 2000 samples.
    Put32(out, 36 + samples * 2);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, RATE);
    Put32(out, RATE * 2);  // bytes a second
    Put16(out, 2);         // bytes a frame
    Put16(out, 16);        // bits a sample
    out += "data";
    Put32(out, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double value = 2000.0 * std::sin(static_cast<double>(i) * 0.35);
        // Goes through the signed type because converting a negative double straight to unsigned
        // is undefined; -2000 is stored as 0xF830.
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    }
    return out;
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
