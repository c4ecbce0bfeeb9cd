// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/key_phrase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <botan/system_rng.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/file_descriptor_io.h"
#include "settings/private_folder.h"
#include "settings/qsettings_profile_store.h"

namespace {

constexpr std::size_t PHRASE_LENGTH = 32;
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t ALPHABET_SIZE = sizeof(ALPHABET) - 1;

// 32 letters and digits, each equally likely: bytes beyond the last whole multiple of the
// alphabet are thrown away rather than folded in.
std::optional<std::string> RandomPhrase() {
    constexpr unsigned LIMIT = 256 / ALPHABET_SIZE * ALPHABET_SIZE;
    std::string phrase;
    try {
        while (phrase.size() < PHRASE_LENGTH) {
            std::uint8_t bytes[64];
            Botan::system_rng().randomize(bytes, sizeof(bytes));
            for (std::uint8_t byte : bytes) {
                if (byte < LIMIT && phrase.size() < PHRASE_LENGTH) {
                    phrase += ALPHABET[byte % ALPHABET_SIZE];
                }
            }
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return phrase;
}

}  // namespace

std::optional<std::string> CreateKeyPhrase(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !MakePrivateFolders(folder)) {
        return std::nullopt;
    }
    auto phrase = RandomPhrase();
    if (!phrase) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    const bool bWritten = WriteAll(fd, *phrase + "\n") && ::fsync(fd) == 0;
    const bool bClosed = ::close(fd) == 0;
    if (!bWritten || !bClosed) {
        // A half-written key would silently lose every password stored under it later.
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return phrase;
}

std::optional<std::string> ReadKeyPhrase(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string line;
    if (!std::getline(file, line) && !file.eof()) {
        return std::nullopt;
    }
    if (file.bad()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

std::string KeyFilePath() {
    const char* pszOverride = std::getenv("LARKBELL_KEY_FILE");
    if (pszOverride != nullptr && *pszOverride != '\0') {
        return pszOverride;
    }
    return (std::filesystem::path(SettingsFilePath()).parent_path() / "Larkbell.key").string();
}

std::optional<std::string> LoadOrCreateKeyPhrase(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        if (auto phrase = CreateKeyPhrase(path)) {
            return phrase;
        }
        // Another instance may have made it in the meantime: read theirs.
    }
    return ReadKeyPhrase(path);
}
