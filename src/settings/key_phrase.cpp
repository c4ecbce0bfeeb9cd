// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/key_phrase.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <botan/system_rng.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/bounded_file.h"
#include "platform/file_descriptor_io.h"
#include "res/translation.h"
#include "settings/private_folder.h"
#include "settings/qsettings_profile_store.h"

namespace {

// Makes, reads and locates the phrase that keys the stored passwords. LoadOrCreateKeyPhrase looks
// at the path first, goes to CreateKeyPhrase only when nothing is there, and falls back to
// ReadKeyPhrase, so a phrase made meanwhile by another process is picked up. CreateKeyPhrase
// completes a temporary file before giving it the final name, while ReadKeyPhrase takes the first
// line of a size-limited read. Both hand their cause of failure to the caller through an optional
// pointer.
constexpr std::size_t PHRASE_LENGTH = 32;
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Without the closing NUL of the array, which must not be drawn: 62 characters.
constexpr std::size_t ALPHABET_SIZE = sizeof(ALPHABET) - 1;

// 32 letters and digits, each equally likely: bytes beyond the last whole multiple of the
// alphabet are thrown away rather than folded in.
std::optional<std::string> RandomPhrase() {
    // 256 / 62 is 4, so the limit is 248. Bytes 248 to 255 would give the remainders 0 to 7 a
    // fifth chance, making "A" to "H" likelier than the rest.
    constexpr unsigned LIMIT = 256 / ALPHABET_SIZE * ALPHABET_SIZE;
    std::string phrase;
    try {
        while (phrase.size() < PHRASE_LENGTH) {
            std::uint8_t bytes[64];
            Botan::system_rng().randomize(bytes, sizeof(bytes));
            for (std::uint8_t byte : bytes) {
                // The length is tested again here because a batch of 64 bytes normally holds more
                // usable ones than the phrase needs; if too many are dropped, the outer loop draws
                // another batch.
                if (byte < LIMIT && phrase.size() < PHRASE_LENGTH) {
                    phrase += ALPHABET[byte % ALPHABET_SIZE];
                }
            }
        }
    } catch (const std::exception&) {
        // A throwing random source discards the characters gathered so far, so a short phrase is
        // never returned.
        return std::nullopt;
    }
    return phrase;
}

void SetProblem(std::string* pProblem, std::string problem) {
    if (pProblem != nullptr) {
        *pProblem = std::move(problem);
    }
}

}  // namespace

std::optional<std::string> CreateKeyPhrase(const std::string& path, std::string* pProblem) {
    const std::string cannot = TranslateWith(
        "Settings", QT_TRANSLATE_NOOP("Settings", "no key file can be made at %1: "), {path});
    // A bare file name has an empty parent path: no folder is made then, and the temporary file
    // goes into ".".
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !MakePrivateFolders(folder)) {
        SetProblem(pProblem,
                   cannot + Translate("Settings",
                                      QT_TRANSLATE_NOOP("Settings", "its folder cannot be made")));
        return std::nullopt;
    }
    auto phrase = RandomPhrase();
    if (!phrase) {
        SetProblem(pProblem, cannot + Translate("Settings",
                                                QT_TRANSLATE_NOOP(
                                                    "Settings",
                                                    "the system's random source cannot be read")));
        return std::nullopt;
    }
    // It must be in the folder of the final file, since link() cannot cross file systems. mkostemp
    // writes the real name over the X's, so from then on this string is the name to link and
    // unlink.
    std::string temporary = (folder.empty() ? std::string(".") : folder) + "/.Larkbell.key.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        SetProblem(pProblem, cannot + std::strerror(errno));
        return std::nullopt;
    }
    // The mode is set before the secret is written, and fsync comes before the link, so the final
    // name appears only once the content has been flushed. The first step that fails skips the
    // others.
    const bool bWritten =
        ::fchmod(fd, 0600) == 0 && WriteAll(fd, *phrase + "\n") && ::fsync(fd) == 0;
    // Taken now because close() may overwrite errno; nLinkError is likewise taken before unlink().
    const int nWriteError = errno;
    // Closed even after a failed write, so the descriptor does not leak.
    const bool bClosed = ::close(fd) == 0;
    // link() never replaces: the first process to get here decides the key for everyone.
    const bool bLinked = bWritten && bClosed && ::link(temporary.c_str(), path.c_str()) == 0;
    const int nLinkError = errno;
    ::unlink(temporary.c_str());
    if (!bLinked) {
        // EEXIST means a lost race only if link() was really tried, hence the two flags. If
        // close() failed, link() was skipped and nLinkError holds the error of close().
        SetProblem(pProblem, nLinkError == EEXIST && bWritten && bClosed
                                 ? TranslateWith("Settings",
                                                 QT_TRANSLATE_NOOP(
                                                     "Settings", "the key file %1 exists already"),
                                                 {path})
                                 : cannot + std::strerror(bWritten ? nLinkError : nWriteError));
        return std::nullopt;
    }
    return phrase;
}

std::optional<std::string> ReadKeyPhrase(const std::string& path, std::string* pProblem) {
    const std::string name =
        TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", "the key file %1"), {path});
    const SBoundedRead read = ReadBoundedFile(path, MAX_KEY_FILE_BYTES);
    switch (read.nResult) {
        case BOUNDED_READ_OK:
            break;
        case BOUNDED_READ_MISSING:
            SetProblem(pProblem,
                       TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", "%1 does not exist"),
                                     {name}));
            return std::nullopt;
        case BOUNDED_READ_NOT_REGULAR:
            SetProblem(
                pProblem,
                TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", "%1 is not a regular file"),
                              {name}));
            return std::nullopt;
        case BOUNDED_READ_TOO_LARGE:
            SetProblem(
                pProblem,
                TranslateWith(
                    "Settings",
                    QT_TRANSLATE_NOOP("Settings", "%1 is larger than 4 KiB, which no key file is"),
                    {name}));
            return std::nullopt;
        default:
            SetProblem(
                pProblem,
                TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", "%1 cannot be read (%2)"),
                              {name, std::strerror(read.nErrno)}));
            return std::nullopt;
    }
    // Without a line end, find() gives npos and the whole content is the line. "abc\r\nnote"
    // yields "abc\r" here and "abc" after the next step.
    std::string line = read.bytes.substr(0, read.bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        SetProblem(pProblem,
                   TranslateWith(
                       "Settings",
                       QT_TRANSLATE_NOOP("Settings", "%1 holds no key (its first line is empty)"),
                       {name}));
        return std::nullopt;
    }
    return line;
}

std::string KeyFilePath() {
    const char* pszOverride = std::getenv("LARKBELL_KEY_FILE");
    if (pszOverride != nullptr && *pszOverride != '\0') {
        return pszOverride;
    }
    // With the settings in "/a/b.ini", this gives "/a/Larkbell.key".
    return (std::filesystem::path(SettingsFilePath()).parent_path() / "Larkbell.key").string();
}

std::optional<std::string> LoadOrCreateKeyPhrase(const std::string& path) {
    struct stat info {};
    // lstat() does not follow a symbolic link, so a dangling one counts as present and no file is
    // made. Errors other than ENOENT also lead to reading, not creating.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        if (auto phrase = CreateKeyPhrase(path)) {
            return phrase;
        }
        // Another instance may have made it in the meantime: read theirs.
    }
    return ReadKeyPhrase(path);
}
