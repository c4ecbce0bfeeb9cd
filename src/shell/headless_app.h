// SPDX-License-Identifier: GPL-3.0-or-later
// The program without a window: the same frame, document, worker and session as the desktop,
// on the headless loop, for terminals, scripts, cron and status bars.
//   --check [--json] [--new]  one check, the listing (or its new rows) on standard output
//   --watch            automatic checking until SIGINT or SIGTERM
//   --view N           a check, then the quick view of row N on standard output
//   --delete N [--yes] a check, then the deletion of row N after a confirmation
// Results and errors go to standard error (with --verbose the steps too); exit status 0 when
// the command did what it says (for --watch also its end by SIGINT or SIGTERM), 1 when it
// failed or was stopped, 2 when no server or user name is set.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "dialup/ras_link.h"
#include "mail/mail_entry.h"
#include "mailbox/mailbox_store.h"
#include "platform/headless_loop.h"
#include "shell/command_line.h"
#include "shell/headless_frame_window.h"
#include "shell/terminal_io.h"
#include "shell/terminal_ui_services.h"

class CEmailDoc;
class CMainFrame;
class CProfile;
class CSettings;
class IProgramStarter;

// Where the window-less program reads and writes.
struct SHeadlessEnvironment {
    std::string strSettingsFile;
    std::string strKeyFile;
    int nInputFd = 0;  // answers and passwords, not owned
    std::ostream& out;
    std::ostream& err;
    bool bInputIsTerminal = false;
    bool bErrorIsTerminal = false;
    IProgramStarter& starter;
    // Where the mailbox stores live.
    std::string strStoreFolder = MailboxStoreFolder();
};

// One run of a window-less command. Construct and Run on the same thread.
class CHeadlessApp final : public IWindowProc {
public:
    // `line.command` is Check, Watch, View or Delete. `env` must outlive the application.
    CHeadlessApp(const SCommandLine& line, const SHeadlessEnvironment& env);
    ~CHeadlessApp() override;
    CHeadlessApp(const CHeadlessApp&) = delete;
    CHeadlessApp& operator=(const CHeadlessApp&) = delete;

    // Start-up (settings of the profile, the password prompt when asked for), the command,
    // and the end (the frame closed, the profile written). The exit status.
    int Run();

    // As SIGINT or SIGTERM: a question waiting for an answer gets none, the running operation
    // is stopped, the worker's report awaited and the frame closed; --watch then ends with 0,
    // the other commands with 1. Any thread, also before or during Run.
    void Interrupt();

    // The control messages of the application's own window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool OpenSettings();
    // Says how to set a missing (or unusable) server or user name; false then.
    bool ExplainMissingServer(const CSettings& settings);
    // What the terminal prints after the status text `text` of an error, "" for nothing.
    std::string ErrorDetail(const std::string& text) const;
    // The progress line's text during a check: messages listed of the server's count.
    std::string ProgressLine() const;
    // --watch, waiting after a refused sign-in: the profile read again from its store.
    bool RereadSettings();
    void OnOperationEnded(EFrameOperation operation, bool bSucceeded);
    void OnCheckEnded(bool bSucceeded);
    void RunRowCommand();
    void Finish(int exitStatus);
    void RestoreAutoNotify();
    // Each printing step is true when every byte reached standard output.
    bool PrintListing(const CMailArray& mails, bool bNewMail);
    // The rows from `first` on (only the new ones when `bNewOnly`), in pieces.
    bool PrintRows(const CMailArray& mails, std::size_t first, bool bNewOnly);
    // The rows the last check announced.
    bool PrintNewRows(const CMailArray& mails);
    // Tells the document whether the check's announcement was printed; when it was not, the
    // command fails with the reason on standard error (false then).
    bool ConfirmPrinted(bool bPrinted);

    const SCommandLine m_line;
    const SHeadlessEnvironment& m_env;
    CTerminalInput m_input;
    CTerminalOutput m_output;
    CTerminalUiServices m_ui;
    CRasLink m_ras;
    CHeadlessLoop m_loop;
    HWND m_hControl = HWND_NONE;
    CHeadlessFrameWindow m_window;

    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CEmailDoc> m_pDoc;

    int m_nExitStatus = 1;
    bool m_bClosing = false;
    bool m_bSavedAutoNotify = false;
    // The list after the last check that succeeded, to tell which rows are new.
    CMailArray m_previous;
};

// The row from which `current` holds new mail compared with `previous`, matched in order as
// the check does; current.GetSize() when nothing is new.
std::size_t FirstNewRow(const CMailArray& previous, const CMailArray& current);

// One row of the listing: "index<TAB>sender<TAB>subject<TAB>date<TAB>size" and a line feed,
// the texts made harmless; `index` counts from 1.
std::string ListingRow(std::size_t index, const CMailEntry& entry);
// The same row appended to `out`.
void AppendListingRow(std::string& out, std::size_t index, const CMailEntry& entry);

// The listing as one JSON object: {"count":N,"new_mail":B,"messages":[{"index":1,"uid":...,
// "from":...,"subject":...,"date":...,"date_iso":...,"size":...,"new":B},...]} and a line
// feed. "uid" is null when the server gave no id; "date_iso" is the date in RFC 3339, or null
// when it cannot be read; "new" tells a row never announced before this check. With
// `bNewOnly` only the new rows are listed ("count" stays the box's).
std::string ListingJson(const CMailArray& mails, bool bNewMail, bool bNewOnly = false);

// A window-less command on the user's settings with the standard streams; SIGINT and SIGTERM
// close the frame the orderly way.
int RunHeadless(const SCommandLine& line);
