// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_program.h"

#include <QtGlobal>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "res/translation.h"
#include "shell/config_command.h"

namespace {

// Locates the window program relative to the running executable and replaces the process with it.
// ExecWindowProgram resolves its own path, FindWindowProgram tries the candidates in order, and
// execv keeps the process id and open terminal. Control comes back to the caller only on failure,
// after a message on standard error.
constexpr const char* WINDOW_PROGRAM_NAME = "larkbell-window";

// The error_code overload turns a missing or unreadable path into false instead of an exception;
// directories are refused although they often carry the execute bit.
bool IsProgram(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path FindWindowProgram(const std::filesystem::path& self,
                                        const std::string& relativeInstallPath) {
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path beside = folder / WINDOW_PROGRAM_NAME;
    if (IsProgram(beside)) {
        return beside;
    }
    // Normalized as text, without asking the file system: from /usr/bin, "../lib/x" gives
    // /usr/lib/x.
    const std::filesystem::path installed = (folder / relativeInstallPath).lexically_normal();
    if (!relativeInstallPath.empty() && IsProgram(installed)) {
        return installed;
    }
    return {};
}

int ExecWindowProgram(char** argv, const std::string& relativeInstallPath) {
    // The program's own file, not argv[0] or PATH: what runs cannot be chosen from outside.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path program =
        error ? std::filesystem::path{} : FindWindowProgram(self, relativeInstallPath);
    if (program.empty()) {
        std::cerr << "larkbell: "
                  << TranslateWith("Terminal",
                                   QT_TRANSLATE_NOOP("Terminal",
                                                     "the window program (%1) is not installed; "
                                                     "use --check or --watch to check mail "
                                                     "without a window"),
                                   {WINDOW_PROGRAM_NAME})
                  << "\n";
        return EXIT_FAILED;
    }
    ::execv(program.c_str(), argv);
    // Saved at once, because translating and printing the message may overwrite errno.
    const int reason = errno;
    std::cerr << "larkbell: "
              << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "cannot start %1: %2"),
                               {program.string(), std::strerror(reason)})
              << "\n";
    return EXIT_FAILED;
}
