// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/desktop_entry.h"

#include "platform/bounded_file.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Finds an installed application's desktop file and takes single values out of it. FindDesktopFile
// tries each spelling of the id in one folder before it moves to the next, so an earlier folder
// wins. ReadDesktopKey scans a file for one key; ReadDesktopExec and RunsInTerminal are thin calls
// to it, and StripExecFieldCodes is a separate step on the value read. An empty environment
// variable counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::vector<std::filesystem::path> ApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    const std::string home = EnvOr("HOME", "");
    // With neither XDG_DATA_HOME nor HOME this is empty and the folder is left out, rather than
    // becoming a relative path.
    const std::string dataHome =
        EnvOr("XDG_DATA_HOME", home.empty() ? std::string() : home + "/.local/share");
    if (!dataHome.empty()) {
        folders.push_back(std::filesystem::path(dataHome) / "applications");
    }
    const std::string dataDirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t start = 0;
    while (start <= dataDirs.size()) {
        // In "/a::/b" the colons at 2 and 3 give "/a" and an empty part, which is skipped; no
        // further colon means the end, 6, so "/b" is added and start becomes 7, which ends the
        // loop.
        const std::size_t colon = std::min(dataDirs.find(':', start), dataDirs.size());
        if (colon > start) {
            folders.push_back(std::filesystem::path(dataDirs.substr(start, colon - start)) /
                              "applications");
        }
        start = colon + 1;
    }
    return folders;
}

bool IsPlainDesktopId(const std::string& id) {
    static constexpr std::string_view SUFFIX = ".desktop";
    return id.size() > SUFFIX.size() && id.ends_with(SUFFIX) && id.front() != '.' &&
           id.find('/') == std::string::npos && id.find('\0') == std::string::npos;
}

// The relative paths an id may name: as it is, then with its first 1, 2, ... dashes taken as
// folder separators.
std::vector<std::string> CandidatePaths(const std::string& id) {
    std::vector<std::string> candidates{id};
    std::string path = id;
    // "a-b-c.desktop" gives that name, then a/b-c.desktop, then a/b/c.desktop.
    for (std::size_t dash = path.find('-'); dash != std::string::npos;
         dash = path.find('-', dash + 1)) {
        path[dash] = '/';
        candidates.push_back(path);
    }
    return candidates;
}

std::string Trim(const std::string& text) {
    // The carriage return is in the set so that lines ending in CR LF read the same.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Unescape(const std::string& value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Each pair is consumed in one pass, so an escaped backslash before an "n" does not become
        // a line break. A lone backslash at the end is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                result += ' ';
                break;
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case 'r':
                result += '\r';
                break;
            case '\\':
                result += '\\';
                break;
            default:
                // Not an escape of the file format: kept for the word splitting (\" and the
                // like inside quoted arguments).
                result += '\\';
                result += next;
                break;
        }
    }
    return result;
}

}  // namespace

std::optional<std::filesystem::path> FindDesktopFile(const std::string& id) {
    if (!IsPlainDesktopId(id)) {
        return std::nullopt;
    }
    for (const std::filesystem::path& folder : ApplicationFolders()) {
        for (const std::string& relative : CandidatePaths(id)) {
            const std::filesystem::path candidate = folder / relative;
            std::error_code error;
            // An error, such as a missing folder, gives false here and the search goes on.
            if (std::filesystem::is_regular_file(candidate, error)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadDesktopExec(const std::filesystem::path& file) {
    return ReadDesktopKey(file, "Exec");
}

bool RunsInTerminal(const std::filesystem::path& file) {
    // A missing key or unreadable file gives an empty optional, which is unequal to "true", so the
    // answer is false.
    return ReadDesktopKey(file, "Terminal") == "true";
}

std::optional<std::string> ReadDesktopKey(const std::filesystem::path& file,
                                          const std::string& key) {
    SBoundedRead read = ReadBoundedFile(file.string(), MAX_DESKTOP_FILE_BYTES);
    if (read.nResult != BOUNDED_READ_OK) {
        return std::nullopt;
    }
    std::istringstream in(std::move(read.bytes));
    bool inEntry = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        if (trimmed.front() == '[') {
            // Each group header sets the flag anew, so an Exec key in another group is passed
            // over.
            inEntry = trimmed == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        // The name ends at the first "=", so the value may hold more of them. The first matching
        // key wins.
        if (inEntry && equals != std::string::npos && Trim(trimmed.substr(0, equals)) == key) {
            // Trimmed before unescaping, so that an outer space written as \s survives.
            return Unescape(Trim(trimmed.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::string StripExecFieldCodes(const std::string& exec) {
    std::string result;
    result.reserve(exec.size());
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%') {
            result += exec[i];
        } else if (i + 1 < exec.size() && exec[i + 1] == '%') {
            result += '%';
            ++i;
        } else {
            // Skips the code letter too: "mail %u" becomes "mail " with its space kept. After a
            // final "%" the index passes the end and the loop stops.
            ++i;
        }
    }
    return result;
}
