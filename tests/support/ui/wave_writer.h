// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small PCM wave files for the sound tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The bytes of a mono 16-bit PCM wave of `ms` milliseconds at 8000 samples a second: a quiet
// tone.
std::string WaveBytes(std::uint32_t ms);

// Writes `bytes` to `path`.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
