// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/mail_reader.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "mailbox/desktop_entry.h"
#include "mailbox/program_output.h"
#include "platform/program_starter.h"
#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

namespace {

// xdg-mime prints one short line; anything longer is not an answer.
constexpr std::size_t MAX_QUERY_OUTPUT = 4096;
// The query reads a few small files; a helper that takes longer than this is stuck.
constexpr int QUERY_TIMEOUT_MS = 10000;

// Whether a folder of `pathVariable` holds a program `name` that may be run.
bool OnPath(const std::string& name, const std::string& pathVariable) {
    std::istringstream folders(pathVariable);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Empty entries are skipped, so "/usr/bin::/bin" tries two folders and never the current
        // one, which a shell would read into the gap.
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Cuts before the first CR or LF, so the newline that ends a helper's answer does not become part
// of the file name looked up; text without either comes back whole.
std::string FirstLine(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::optional<std::string> DefaultMailReaderCommand() {
    const std::optional<std::string> answer =
        RunAndCaptureOutput({"xdg-mime", "query", "default", "x-scheme-handler/mailto"},
                            MAX_QUERY_OUTPUT, QUERY_TIMEOUT_MS);
    if (!answer) {
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> file = FindDesktopFile(FirstLine(*answer));
    if (!file) {
        return std::nullopt;
    }
    const std::optional<std::string> exec = ReadDesktopExec(*file);
    if (!exec) {
        return std::nullopt;
    }
    std::string command = StripExecFieldCodes(*exec);
    const std::size_t last = command.find_last_not_of(" \t");
    // Tested before the erase: for a blank command `last + 1` would wrap to 0, and an empty string
    // would be returned as if it were a command. Otherwise "mutt " has its last character at 3 and
    // is cut from 4, leaving "mutt".
    if (last == std::string::npos) {
        return std::nullopt;
    }
    command.erase(last + 1);
    if (RunsInTerminal(*file)) {
        // getenv gives null when PATH is unset, which a std::string must not be built from; the
        // empty string lists no folders, so no terminal is found.
        const char* path = std::getenv("PATH");
        return TerminalCommandLine(command, path != nullptr ? path : "");
    }
    return command;
}

std::optional<std::string> TerminalCommandLine(const std::string& command,
                                               const std::string& pathVariable) {
    // The order is the preference. `command` is appended unquoted, so "mutt -y" keeps its argument
    // as a separate word.
    if (OnPath("xdg-terminal-exec", pathVariable)) {
        return "xdg-terminal-exec " + command;
    }
    if (OnPath("x-terminal-emulator", pathVariable)) {
        return "x-terminal-emulator -e " + command;
    }
    return std::nullopt;
}

bool RunExternalMailReader(IProgramStarter& starter, IUiServices& ui) {
    // A copy that holds a value from the start, so `->` is valid here; only the fallback can leave
    // it empty.
    std::optional<std::string> command = GetSettings().m_strExternalMailReader;
    if (command->empty()) {
        command = DefaultMailReaderCommand();
    }
    // Finding no command and a non-zero start result both end in the same message box.
    if (command && starter.StartProgram(*command) == 0) {
        return true;
    }
    ui.MessageBox(LoadString(IDS_ERR_RUN_READER), MB_OK, 0);
    return false;
}
