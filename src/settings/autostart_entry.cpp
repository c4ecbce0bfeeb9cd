// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/autostart_entry.h"

#include "platform/bounded_file.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// A word of an Exec line: as it is when it needs no quoting, else in double quotes with the
// characters that the desktop entry format reserves there escaped.
std::string ExecWord(const std::string& word) {
    // An empty word must be quoted too, or it would vanish from the command line.
    if (!word.empty() && word.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            // Escaped for the Exec line, and that backslash escaped again for the file.
            quoted += "\\\\";
            // A backslash comes out as four, and a dollar sign as two backslashes and the sign.
            quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        } else if (c == '%') {
            // A single percent sign would start a field code in an Exec line, so "a%b" becomes
            // "a%%b".
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string ReadText(const std::filesystem::path& file) {
    return ReadBoundedText(file.string(), MAX_DESKTOP_FILE_BYTES);
}

}  // namespace

std::filesystem::path AutostartEntryPath(std::uint32_t profile) {
    std::filesystem::path config;
    if (const char* home = std::getenv("XDG_CONFIG_HOME");
        home != nullptr && std::filesystem::path(home).is_absolute()) {
        config = home;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
        config = std::filesystem::path(user) / ".config";
    } else {
        return {};
    }
    // Profile 2 gives "larkbell-2.desktop", so profiles are switched on and off independently.
    const std::string name =
        profile == 0 ? "larkbell.desktop" : "larkbell-" + std::to_string(profile) + ".desktop";
    return config / "autostart" / name;
}

std::string AutostartEntryText(const std::string& program, std::uint32_t profile) {
    std::string exec = ExecWord(program) + " --hidden";
    if (profile != 0) {
        exec += " --profile " + std::to_string(profile);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Larkbell\n"
           "Comment=New-mail notifier for one POP3 mailbox\n"
           "Exec=" +
           exec +
           "\n"
           "Icon=larkbell\n"
           "Terminal=false\n"
           "Categories=Network;Email;\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartOn(const std::filesystem::path& entry) {
    std::error_code error;
    if (entry.empty() || !std::filesystem::is_regular_file(entry, error)) {
        return false;
    }
    std::istringstream lines(ReadText(entry));
    for (std::string line; std::getline(lines, line);) {
        // Whole lines are compared, and the first match decides.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& program,
                         std::uint32_t profile) {
    if (entry.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(entry.parent_path(), error);
    std::ofstream out(entry, std::ios::trunc);
    out << AutostartEntryText(program, profile);
    // Closing flushes the buffered text, so a full disk shows up in good() below. A folder that
    // could not be made shows up there as well, because the file then fails to open.
    out.close();
    return out.good();
}

bool RemoveAutostartEntry(const std::filesystem::path& entry) {
    std::error_code error;
    // A file that is already gone is not an error, so removing twice still returns true.
    std::filesystem::remove(entry, error);
    return !error;
}

std::string RunningProgramPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error || self.empty() ? std::string("larkbell") : self.string();
}

namespace {

// The "larkbell" of the installation or build folder that `self` belongs to; empty when
// there is none.
std::filesystem::path LauncherBeside(const std::filesystem::path& self) {
    std::error_code error;
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "larkbell", folder.parent_path() / "bin" / "larkbell"}) {
        if (std::filesystem::is_regular_file(candidate, error)) {
            return std::filesystem::weakly_canonical(candidate, error);
        }
    }
    return {};
}

// Whether the folders of `pathVariable` find `launcher` first under the name "larkbell".
bool PathFinds(const std::filesystem::path& launcher, const std::string& pathVariable) {
    std::istringstream folders(pathVariable);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty() || folder.front() != '/') {
            continue;  // a relative folder depends on where the session starts it
        }
        std::error_code error;
        const std::filesystem::path candidate = std::filesystem::path(folder) / "larkbell";
        if (::access(candidate.c_str(), X_OK) != 0) {
            continue;
        }
        return std::filesystem::equivalent(candidate, launcher, error);
    }
    return false;
}

}  // namespace

std::string AutostartCommand(const std::filesystem::path& self, const std::string& pathVariable) {
    const std::filesystem::path launcher = LauncherBeside(self);
    if (launcher.empty() || PathFinds(launcher, pathVariable)) {
        return "larkbell";
    }
    return launcher.string();
}

std::string AutostartProgram() {
    const char* path = std::getenv("PATH");
    return AutostartCommand(RunningProgramPath(), path != nullptr ? path : "");
}
