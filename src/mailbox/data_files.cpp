// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/data_files.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// Turns a file name into the path of an existing regular file, or nothing. ResolveWaveFile tries
// the name as given first and falls back to FindDataFile, which walks the list that DataFolders
// builds anew on each call, so the order of that list decides which copy wins.
bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload returns false instead of throwing, so an unreadable folder counts as
    // not found.
    return std::filesystem::is_regular_file(path, error);
}

std::vector<std::filesystem::path> DataFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("LARKBELL_DATA_DIR"); dir != nullptr && *dir != '\0') {
        folders.emplace_back(dir);
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(exe.parent_path() / ".." / "share" / "larkbell");
    }
    return folders;
}

}  // namespace

std::optional<std::filesystem::path> FindDataFile(const std::string& name) {
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const std::filesystem::path& folder : DataFolders()) {
        std::filesystem::path candidate = folder / relative;
        if (IsRegularFile(candidate)) {
            // Folds the ".." that follows the executable's folder:
            // /opt/x/bin/../share/larkbell/a.wav becomes /opt/x/share/larkbell/a.wav.
            return candidate.lexically_normal();
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ResolveWaveFile(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path path(name);
    if (IsRegularFile(path)) {
        return path;
    }
    if (path.is_absolute()) {
        return std::nullopt;
    }
    return FindDataFile(name);
}
