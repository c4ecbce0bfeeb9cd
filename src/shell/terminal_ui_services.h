// SPDX-License-Identifier: GPL-3.0-or-later
// The UI services on a terminal: message boxes on standard error as "Larkbell: TEXT",
// questions answered by a typed line (No when nobody can type), the password read with the
// echo off, the quick view printed on standard output. The wave is played by the sound
// server's own player where the user's desktop session runs one, and silently not elsewhere;
// the beep is BEL on standard error when that is a terminal; desktop notifications go to the
// notification service on the session bus where one runs (none is ever started for them),
// each in place of the program's one before while that is still open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/mutex.h"
#include "platform/ui_services.h"

class CTerminalInput;
class CTerminalOutput;
class INotificationSender;
class IProgramStarter;

struct STerminalUiOptions {
    // A person can answer on the input (it is a terminal).
    bool bInteractive = false;
    // Standard error is a terminal (the beep is heard there).
    bool bErrorIsTerminal = false;
    // The deletion is confirmed in advance (--yes).
    bool bConfirmDelete = false;
    // The quick view prints the message's source, not its text (--source).
    bool bShowSource = false;
};

class CTerminalUiServices final : public IUiServices {
public:
    // Every reference must outlive the services. Safe from any thread.
    CTerminalUiServices(CTerminalInput& input, CTerminalOutput& output, IProgramStarter& starter,
                        const STerminalUiOptions& options);
    ~CTerminalUiServices() override;
    CTerminalUiServices(const CTerminalUiServices&) = delete;
    CTerminalUiServices& operator=(const CTerminalUiServices&) = delete;

    // Prints "Larkbell: TEXT", for an OK box only when TEXT is not the line (the status line)
    // printed last. A Yes/No box asks for an answer and gives IDYES only for a
    // typed "y" or "yes"; without a person to ask it gives IDNO. An OK box gives IDOK.
    int MessageBox(const std::string& text, unsigned style, unsigned helpContext) override;

    // Prints the warning and the four fields (made harmless) on standard error, then takes
    // the advance confirmation, or asks, or without a person to ask answers IDNO.
    int RunDeleteDialog(const SDeleteDialogFields& fields) override;

    // Prints the message as read (its header fields, an empty line when both are there, its
    // text), or with bShowSource its source exactly (header, its empty line, body), on
    // standard output, line by line, each line made harmless.
    void RunQuickViewDialog(const SQuickViewFields& fields) override;

    // Reads one line: with a prompt and the echo off on a terminal, silently from a pipe.
    // Cancel at the end of the input. At most 250 bytes are kept, cut at a character.
    SPasswordAnswer AskPassword() override;

    // Starts SoundPlayer() on `path` without waiting; false (and nothing said) without one.
    bool PlayWave(const std::string& path, bool synchronous) override;
    void Beep() override;
    // Skipped (false, nothing said) without a session bus: asking then would start a bus and
    // a notification daemon that outlive the program. The module "notify" is opened at the
    // first notification; when it cannot be, that is said once and no notification shown.
    bool ShowDesktopNotification(const std::string& title, const std::string& text) override;
    // The program's state folder, where the id of the last desktop notification is kept for
    // the next run to replace it (made when missing); empty, as before the first call:
    // nowhere. Takes effect for the notifications of a run that has shown none yet.
    void KeepNotificationsIn(std::string stateFolder);
    // Never opens a browser: the caller then says which address to open.
    bool OpenWebAddress(const std::string& url) override;
    void ShowHelp(unsigned topic) override;

private:
    // The file that keeps the last notification's id, its folder made; empty: none.
    std::string KeptNotificationFile() const REQUIRES(m_notifierMutex);
    // Prints `question` with "[y/N] " and reads the answer; No without a person to ask.
    bool AskYesNo(const std::string& question);

    CTerminalInput& m_input;
    CTerminalOutput& m_output;
    IProgramStarter& m_starter;
    const STerminalUiOptions m_options;
    CMutex m_notifierMutex;
    std::unique_ptr<INotificationSender> m_pNotifier GUARDED_BY(m_notifierMutex);
    bool m_bNotifierFailed GUARDED_BY(m_notifierMutex) = false;
    std::string m_strStateFolder GUARDED_BY(m_notifierMutex);
};

// The session bus of this user: DBUS_SESSION_BUS_ADDRESS when set, else the user's bus
// socket in XDG_RUNTIME_DIR when it exists; empty when neither.
std::string SessionBusAddress();

// The command that plays a wave file through the user's sound server, when one runs and its
// player is on PATH: "pw-play" for PipeWire ($XDG_RUNTIME_DIR/pipewire-0), "paplay" for
// PulseAudio or PipeWire's stand-in for it ($PULSE_SERVER or $XDG_RUNTIME_DIR/pulse/native).
std::optional<std::string> SoundPlayer();

// `text` quoted as one word for SplitCommandLine: inside single quotes, each ' written '\''.
std::string QuoteWord(const std::string& text);

// The lines of a box, split at each CR LF, each made harmless (a bare CR or LF inside a line
// is escaped like any control); tabs are kept.
std::string TerminalLines(const std::string& text);
