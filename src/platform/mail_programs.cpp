// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mail_programs.h"

#include "platform/bounded_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The order is the precedence: InstalledMailPrograms keeps the first file of an id, so the user's
// folder comes before the system's. Relative paths are skipped, and a relative XDG_DATA_HOME falls
// back to HOME.
std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home != nullptr && fs::path(home).is_absolute()) {
        folders.emplace_back(fs::path(home) / "applications");
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
        folders.emplace_back(fs::path(user) / ".local/share/applications");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    std::istringstream parts(list);
    for (std::string dir; std::getline(parts, dir, ':');) {
        if (fs::path(dir).is_absolute()) {
            folders.emplace_back(fs::path(dir) / "applications");
        }
    }
    return folders;
}

// The desktop entry format's escapes of a value undone.
std::string Unescape(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays. Before a character without
        // a meaning of its own the backslash goes and the character stays, so "\;" gives ";".
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 's'   ? ' '
                : next == 'n' ? '\n'
                : next == 't' ? '\t'
                : next == 'r' ? '\r'
                              : next;
    }
    return text;
}

// "%%" becomes "%", every other field code goes: the program starts without an address.
std::string WithoutFieldCodes(const std::string& exec) {
    std::string command;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%') {
            command += exec[i];
        } else if (i + 1 < exec.size() && exec[++i] == '%') {
            command += '%';
        }
    }
    // A code at the end leaves the space before it: "mailer %u" is "mailer " here.
    while (!command.empty() && command.back() == ' ') {
        command.pop_back();
    }
    return command;
}

bool ListsMailto(const std::string& mimeTypes) {
    std::istringstream types(mimeTypes);
    for (std::string type; std::getline(types, type, ';');) {
        // Whole items between semicolons are compared, so a longer type that merely contains this
        // one does not count.
        if (type == "x-scheme-handler/mailto") {
            return true;
        }
    }
    return false;
}

// The mail program of one entry file; false when it is none.
bool ReadEntry(const fs::path& file, SMailProgram& program) {
    std::istringstream in(ReadBoundedText(file.string(), MAX_DESKTOP_FILE_BYTES));
    bool bInMain = false;
    bool bMailto = false;
    bool bHidden = false;
    std::string exec;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            // Other groups, such as those of desktop actions, can have a Name and Exec too, which
            // must not overwrite the main ones.
            bInMain = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!bInMain || equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = Unescape(std::string_view(line).substr(equals + 1));
        // Keys must match exactly, so a translated "Name[de]" is passed over; of a repeated key
        // the last value counts.
        if (key == "Name") {
            program.strName = value;
        } else if (key == "Exec") {
            exec = value;
        } else if (key == "MimeType") {
            bMailto = ListsMailto(value);
        } else if ((key == "Hidden" || key == "NoDisplay") && value == "true") {
            bHidden = true;
        }
    }
    program.strCommand = WithoutFieldCodes(exec);
    // `program` may be partly filled when this is false, so the caller uses it only on true.
    return bMailto && !bHidden && !program.strCommand.empty() && !program.strName.empty();
}

}  // namespace

std::vector<SMailProgram> InstalledMailPrograms() {
    std::vector<SMailProgram> programs;
    std::set<std::string> seen;
    for (const fs::path& folder : ApplicationFolders()) {
        std::error_code error;
        // A folder that is missing or cannot be read sets `error`, which ends its loop without an
        // exception; the search goes on with the next folder.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() != ".desktop") {
                continue;
            }
            // The id of a file in a subfolder joins the folders with "-".
            std::string id = fs::relative(it->path(), folder, error).string();
            // For example "kde/mail.desktop" becomes "kde-mail.desktop".
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is recorded before the entry is read, so a user's file with Hidden=true also
            // hides the system's entry of the same id, though it is not listed itself.
            if (!seen.insert(id).second) {
                continue;
            }
            SMailProgram program;
            program.strId = id;
            if (ReadEntry(it->path(), program)) {
                programs.push_back(program);
            }
        }
    }
    // The folder walk has no set order, so the list is sorted here. Names compare by character
    // code: "Zmail" comes before "amail".
    std::sort(programs.begin(), programs.end(),
              [](const SMailProgram& a, const SMailProgram& b) { return a.strName < b.strName; });
    return programs;
}
