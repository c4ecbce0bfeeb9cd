// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_ui_services.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/notification_sender.h"
#include "platform/program_starter.h"
#include "platform/terminal_echo.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/private_folder.h"
#include "shell/terminal_io.h"
#include "shell/terminal_text.h"

namespace {

// Answers the program's dialogs, sounds and notifications on a terminal instead of in windows.
// Questions and messages go through m_output to standard error, while viewed mail goes to standard
// output, so the two can be redirected apart. Replies come from m_input, and yes/no questions are
// put by AskYesNo, which says No when nobody can answer. Mail fields shown by the delete and view
// dialogs pass through EscapeTerminalText. The notification sender is made on first use and shared
// under m_notifierMutex.
constexpr std::size_t MAX_PASSWORD_BYTES = 250;

std::string BoxPrefix() {
    return LoadString(IDS_APP_NAME) + ": ";
}

// `text` cut to `limit` bytes without splitting a UTF-8 sequence.
std::string CutAtCharacter(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // text[end] is the first byte dropped. While it is a continuation byte, the cut moves back to
    // the start of its character: with a limit of 250 and a two-byte character at 249 and 250,
    // `end` becomes 249 and the whole character goes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
        --end;
    }
    text.resize(end);
    return text;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A path under XDG_RUNTIME_DIR exists; false without that folder.
bool InRuntimeDir(const char* relative) {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    std::error_code error;
    return !runtime.empty() &&
           std::filesystem::exists(std::filesystem::path(runtime) / relative, error);
}

// An executable file named `program` in one of PATH's folders.
bool IsOnPath(const std::string& program) {
    const std::string path = Environment("PATH");
    std::size_t start = 0;
    while (start <= path.size()) {
        // After the last colon find gives npos, which min turns into the size, so the last folder
        // is tried too and `start` then passes the end. "/bin:/opt" gives 0 to 4, then 5 to 9, and
        // stops at 10.
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string SessionBusAddress() {
    const std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty()) {
        return address;
    }
    return InRuntimeDir("bus") ? "unix:path=" + Environment("XDG_RUNTIME_DIR") + "/bus"
                               : std::string();
}

// A player is named only when there is a sign of its sound server and its program is on PATH.
// PipeWire is tried first, and its socket without pw-play still falls through to PulseAudio.
std::optional<std::string> SoundPlayer() {
    if (InRuntimeDir("pipewire-0") && IsOnPath("pw-play")) {
        return "pw-play";
    }
    const bool bPulse = !Environment("PULSE_SERVER").empty() || InRuntimeDir("pulse/native");
    if (bPulse && IsOnPath("paplay")) {
        return "paplay";
    }
    return std::nullopt;
}

// Single quotes keep a shell from interpreting the text. A quote inside closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string QuoteWord(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string TerminalLines(const std::string& text) {
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Lines end in CR LF on the wire; a bare LF or CR inside one is part of its text and
        // is shown escaped, so it cannot start a line that looks like a header of its own.
        std::size_t end = text.find("\r\n", start);
        const bool bLast = end == std::string::npos;
        if (bLast) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        // Tabs cannot drive a terminal and keep the message's layout.
        std::size_t from = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos;
             tab = line.find('\t', from)) {
            lines += EscapeTerminalText(line.substr(from, tab - from)) + '\t';
            from = tab + 1;
        }
        lines += EscapeTerminalText(line.substr(from)) + '\n';
        // Text ending in CR LF stops here without an extra empty line, while a last line without
        // one still gets its LF: "a\r\nb" prints as two lines.
        start = bLast ? end : end + 2;
    }
    return lines;
}

CTerminalUiServices::CTerminalUiServices(CTerminalInput& input, CTerminalOutput& output,
                                         IProgramStarter& starter,
                                         const STerminalUiOptions& options)
    : m_input(input), m_output(output), m_starter(starter), m_options(options) {}

CTerminalUiServices::~CTerminalUiServices() = default;

int CTerminalUiServices::MessageBox(const std::string& text, unsigned style,
                                    unsigned /*helpContext*/) {
    // Every box style other than Yes/No has just one outcome here, so it is answered with IDOK
    // without waiting.
    if ((style & MB_TYPEMASK) != MB_YESNO) {
        // An error box repeats the status line just printed: once is enough.
        if (!m_output.LastErrWas(text)) {
            m_output.Err(BoxPrefix() + text + "\n");
        }
        return IDOK;
    }
    return AskYesNo(BoxPrefix() + text) ? IDYES : IDNO;
}

int CTerminalUiServices::RunDeleteDialog(const SDeleteDialogFields& fields) {
    std::string text = BoxPrefix() + LoadString(IDS_DELETE_WARNING) + "\n";
    text += "  " + LoadString(IDS_DLG_MAIL_FROM) + " " + EscapeTerminalText(fields.strFrom) + "\n";
    text += "  " + LoadString(IDS_DLG_MAIL_DATE) + " " + EscapeTerminalText(fields.strDate) + "\n";
    text += "  " + LoadString(IDS_DLG_MAIL_SUBJECT) + " " + EscapeTerminalText(fields.strSubject) +
            "\n";
    text += "  " + LoadString(IDS_DLG_MAIL_SIZE) + " " + std::to_string(fields.dwSize) + "\n";
    // With this option the details are still shown, but the answer is Yes without asking.
    if (m_options.bConfirmDelete) {
        m_output.Err(text);
        return IDYES;
    }
    std::string button = LoadString(IDS_DELETE_CONFIRM);
    // The & marks a button's keyboard shortcut and means nothing in a terminal.
    std::erase(button, '&');
    return AskYesNo(text + button + "?") ? IDYES : IDNO;
}

void CTerminalUiServices::RunQuickViewDialog(const SQuickViewFields& fields) {
    // The source's header ends in its own empty line; the text is set apart by one.
    if (m_options.bShowSource) {
        m_output.Out(TerminalLines(fields.strHeader) + TerminalLines(fields.strBody));
        return;
    }
    const bool bBoth = !fields.strReaderHeader.empty() && !fields.strReaderText.empty();
    m_output.Out(TerminalLines(fields.strReaderHeader) + (bBoth ? "\n" : "") +
                 TerminalLines(fields.strReaderText));
}

SPasswordAnswer CTerminalUiServices::AskPassword() {
    std::string line;
    bool bGot = false;
    if (m_options.bInteractive) {
        m_output.Err(LoadString(IDS_PWD_LABEL) + " ");
        const CTerminalEchoOff silence(m_input.Fd());
        bGot = m_input.ReadLine(line);
        // The Enter that ended the line was not echoed, so the cursor is moved on here.
        m_output.Err("\n");
    } else {
        bGot = m_input.ReadLine(line);
    }
    if (!bGot) {
        return {};
    }
    return {true, CutAtCharacter(std::move(line), MAX_PASSWORD_BYTES)};
}

bool CTerminalUiServices::PlayWave(const std::string& path, bool /*synchronous*/) {
    const std::optional<std::string> player = SoundPlayer();
    return player && m_starter.StartProgram(*player + " " + QuoteWord(path)) == 0;
}

void CTerminalUiServices::Beep() {
    if (m_options.bErrorIsTerminal) {
        m_output.Err("\a");
    }
}

// Reads m_strStateFolder without locking, so the caller must hold m_notifierMutex, as
// ShowDesktopNotification does. The result is empty when no folder was set or MakePrivateFolders
// failed.
std::string CTerminalUiServices::KeptNotificationFile() const {
    if (m_strStateFolder.empty() || !MakePrivateFolders(m_strStateFolder)) {
        return {};
    }
    return m_strStateFolder + "/" + KEPT_NOTIFICATION_FILE;
}

// Has an effect only before the sender is made, since the file path is handed over at that moment.
void CTerminalUiServices::KeepNotificationsIn(std::string stateFolder) {
    const CMutexLock lock(m_notifierMutex);
    m_strStateFolder = std::move(stateFolder);
}

bool CTerminalUiServices::ShowDesktopNotification(const std::string& title,
                                                  const std::string& text) {
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        return false;
    }
    const CMutexLock lock(m_notifierMutex);
    // A failed attempt is remembered, so its error is printed once and not at each later
    // notification. A missing bus address is not remembered and is looked up afresh each time.
    if (!m_pNotifier && !m_bNotifierFailed) {
        std::string error;
        m_pNotifier = MakeNotificationSender(address, LoadString(IDS_APP_NAME),
                                             KeptNotificationFile(), error);
        if (!m_pNotifier) {
            m_bNotifierFailed = true;
            m_output.Err(BoxPrefix() + error + "\n");
        }
    }
    return m_pNotifier && m_pNotifier->Show(title, text);
}

bool CTerminalUiServices::OpenWebAddress(const std::string& /*url*/) {
    return false;
}

void CTerminalUiServices::ShowHelp(unsigned /*topic*/) {}

bool CTerminalUiServices::AskYesNo(const std::string& question) {
    // The question is still printed, so the output shows what was answered with No.
    if (!m_options.bInteractive) {
        m_output.Err(question + "\n");
        return false;
    }
    m_output.Err(question + " [y/N] ");
    std::string answer;
    // End of input, a read error and Cancel all count as No.
    return m_input.ReadLine(answer) && IsYesAnswer(answer);
}
