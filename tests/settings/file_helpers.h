// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for tests that look at real files.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

// The permission bits of `path`, or -1 when it cannot be stat'ed.
inline int ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int>(info.st_mode & 07777);
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
    }
    return text;
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}
