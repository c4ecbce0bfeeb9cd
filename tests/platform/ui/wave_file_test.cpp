// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/wave_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mailbox/data_files.h"
#include "support/ui/wave_writer.h"

namespace {

// Feeds ParseWaveHeader wave files built in memory, whole and damaged, and then the chime found
// among the data files. Chunk lays out one RIFF chunk: the id, the size as four little-endian
// bytes, the data, and a zero byte after odd-sized data that the size does not count. "abc" thus
// has size 3 but takes 12 bytes in all. RiffHead supplies the 12 bytes that come before the first
// chunk.
std::string Chunk(const std::string& id, const std::string& data) {
    std::string out = id;
    const auto size = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((size >> (8 * i)) & 0xFFu));
    }
    return out + data + (data.size() % 2 != 0 ? std::string(1, '\0') : std::string());
}

// "RIFF", a length that readers do not rely on, "WAVE".
std::string RiffHead() {
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    return std::string("RIFF\0\0\0\0WAVE", 12);
}

TEST(WaveFileTest, ParseWaveHeader) {
    const std::string wave = WaveBytes(500);
    const std::string fmt = wave.substr(12, 24);  // the "fmt " chunk of that file
    const std::string samples(16000, 'x');        // one second at 16000 bytes a second

    // Durations are data bytes over byte rate: 8000 / 16000 gives 500 ms. Cutting 4000 bytes off
    // leaves 250 ms, so the bytes present count, not the size the chunk claims. Offset 28 holds
    // the byte rate, and 36 is where the fmt chunk ends.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::uint32_t> durationMs;
    } cases[] = {
        {"a written wave", wave, 500},
        {"a chunk before fmt, odd-sized",
         RiffHead() + Chunk("LIST", "abc") + fmt + Chunk("data", samples.substr(0, 8000)), 500},
        {"data cut short", wave.substr(0, wave.size() - 4000), 250},
        {"empty", "", std::nullopt},
        {"not RIFF", "RIFX" + wave.substr(4), std::nullopt},
        {"not WAVE", wave.substr(0, 8) + "AVI " + wave.substr(12), std::nullopt},
        {"data before fmt", RiffHead() + Chunk("data", samples) + fmt, std::nullopt},
        {"no data chunk", wave.substr(0, 36), std::nullopt},
        {"zero byte rate", wave.substr(0, 28) + std::string(4, '\0') + wave.substr(32),
         std::nullopt},
        {"fmt chunk too short", RiffHead() + Chunk("fmt ", "ab"), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<SWaveInfo> info = ParseWaveHeader(c.bytes);
        // Must match before the value is read: both optionals are then filled or both empty.
        ASSERT_EQ(info.has_value(), c.durationMs.has_value()) << c.name;
        if (info) {
            EXPECT_EQ(info->dwDurationMs, *c.durationMs) << c.name;
        }
    }
}

TEST(WaveFileTest, TheBundledChimeIsAWaveFile) {
    const auto chime = FindDataFile("newmail.wav");
    ASSERT_TRUE(chime.has_value());
    std::ifstream in(*chime, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto info = ParseWaveHeader(bytes.str());
    ASSERT_TRUE(info.has_value());
    EXPECT_GT(info->dwDurationMs, 0u);
}

}  // namespace
