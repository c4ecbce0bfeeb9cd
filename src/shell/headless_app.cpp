// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/headless_app.h"

#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "mail/header_fields.h"
#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "mailbox/new_mail_detection.h"
#include "platform/program_starter.h"
#include "platform/terminal_echo.h"
#include "res/command_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "res/translation.h"
#include "settings/key_phrase.h"
#include "settings/profile_opener.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"
#include "shell/config_command.h"
#include "shell/error_detail.h"
#include "shell/main_frame.h"
#include "shell/password_prompt.h"
#include "shell/signal_watcher.h"
#include "shell/terminal_text.h"

namespace {

// Messages of the application's control window.
constexpr UINT WM_APP_START = WM_USER + 200;
// Posted by Interrupt, so that closing runs in WindowProc on the loop's thread, whichever thread
// asked for it.
constexpr UINT WM_APP_INTERRUPT = WM_USER + 201;
// wParam: the operation, lParam: 1 when it succeeded.
constexpr UINT WM_APP_OPERATION_ENDED = WM_USER + 202;

STerminalUiOptions UiOptions(const SCommandLine& line, const SHeadlessEnvironment& env) {
    STerminalUiOptions options;
    options.bInteractive = env.bInputIsTerminal;
    options.bErrorIsTerminal = env.bErrorIsTerminal;
    options.bConfirmDelete = line.bYes;
    options.bShowSource = line.bSource;
    return options;
}

}  // namespace

// Rows are written in pieces of about this many bytes: the listing of a large box never
// exists as one text beside the list it comes from.
constexpr std::size_t LISTING_PIECE_BYTES = 64 * 1024;

// One pass matches `previous` in order against the front of `current`; a row that is gone from
// `current` is skipped over. With previous A, B, C and current A, C, D the result is 2, so D is
// new. With current A, X, C it stops at 1, because X never matches, and C counts as new along with
// X.
std::size_t FirstNewRow(const CMailArray& previous, const CMailArray& current) {
    std::size_t matched = 0;
    for (std::size_t i = 0; i < previous.GetSize() && matched < current.GetSize(); ++i) {
        if (current.At(matched) == previous.At(i)) {
            ++matched;
        }
    }
    return matched;
}

// Appends in place, so PrintRows can gather many rows in one buffer without a temporary string for
// each.
void AppendListingRow(std::string& out, std::size_t index, const CMailEntry& entry) {
    out += std::to_string(index);
    out += '\t';
    AppendTerminalText(out, entry.m_strFrom);
    out += '\t';
    AppendTerminalText(out, entry.m_strSubject);
    out += '\t';
    AppendTerminalText(out, entry.m_strDate);
    out += '\t';
    out += std::to_string(entry.m_dwSize);
    out += '\n';
}

std::string ListingRow(std::size_t index, const CMailEntry& entry) {
    std::string row;
    AppendListingRow(row, index, entry);
    return row;
}

// "count" and "index" refer to the whole box even when `bNewOnly` leaves rows out. Of three mails
// with only the last one new, the object says count 3 and lists one message with index 3, the
// number that --view and --delete take.
std::string ListingJson(const CMailArray& mails, bool bNewMail, bool bNewOnly) {
    std::string json = "{\"count\":" + std::to_string(mails.GetSize()) +
                       ",\"new_mail\":" + (bNewMail ? "true" : "false") + ",\"messages\":[";
    // The comma depends on whether a row was written, not on `i`, since the first rows may be
    // skipped.
    bool bFirst = true;
    for (std::size_t i = 0; i < mails.GetSize(); ++i) {
        const CMailEntry& entry = mails.At(i);
        if (bNewOnly && !entry.m_bNew) {
            continue;
        }
        json += bFirst ? "{" : ",{";
        bFirst = false;
        json += "\"index\":" + std::to_string(i + 1);
        json += ",\"uid\":" + (entry.m_strUid.empty() ? "null" : JsonString(entry.m_strUid));
        json += ",\"from\":" + JsonString(entry.m_strFrom);
        json += ",\"subject\":" + JsonString(entry.m_strSubject);
        json += ",\"date\":" + JsonString(entry.m_strDate);
        // The date text is given as it stands in "date" in any case; a date that cannot be parsed
        // only turns "date_iso" into a bare null.
        const std::optional<SMailDate> moment = ParseMailDate(entry.m_strDate);
        json += ",\"date_iso\":" + (moment ? JsonString(FormatRfc3339(*moment)) : "null");
        json += ",\"size\":" + std::to_string(entry.m_dwSize);
        json += std::string(",\"new\":") + (entry.m_bNew ? "true" : "false") + "}";
    }
    return json + "]}\n";
}

// Members are initialised in the order the class declares them: the input and output before the
// services that use them, the loop before the control window created on it. The hooks set below
// capture `this` and may be called before Run has made the frame and the document, which is why
// ErrorDetail and ProgressLine test those pointers.
CHeadlessApp::CHeadlessApp(const SCommandLine& line, const SHeadlessEnvironment& env)
    : m_line(line),
      m_env(env),
      m_input(env.nInputFd),
      m_output(env.out, env.err),
      m_ui(m_input, m_output, env.starter, UiOptions(line, env)),
      m_loop(SystemTickClock()),
      m_hControl(m_loop.CreateWindow(*this)),
      m_window(m_output, line.bVerbose, env.bErrorIsTerminal) {
    m_window.m_onOperationEnded = [this](EFrameOperation operation, bool bSucceeded) {
        // Acted on once the frame's handler has returned and the worker is free again.
        m_loop.PostMessage(m_hControl, WM_APP_OPERATION_ENDED, static_cast<WPARAM>(operation),
                           bSucceeded ? 1 : 0);
    };
    // The status is read when the frame closes, not when the hook is set, so it is the one Finish
    // stored.
    m_window.m_onClosed = [this] { m_loop.Quit(m_nExitStatus); };
    m_window.m_errorDetail = [this](const std::string& text) { return ErrorDetail(text); };
    m_window.m_progressLine = [this] { return ProgressLine(); };
    m_window.m_onSignInWaits = [this] {
        if (m_line.command == ECommand::Watch) {
            m_output.Err(LoadString(IDS_SIGN_IN_WAITS) + "\n");
        }
    };
    m_window.m_rereadSettings = [this] { return RereadSettings(); };
}

// ReadProfile overwrites the automatic checking that Run switched on, so it is switched on again
// here. m_bSavedAutoNotify is left alone and keeps the value from the start of the run.
bool CHeadlessApp::RereadSettings() {
    if (m_line.command != ECommand::Watch || !m_pProfile) {
        return false;
    }
    // What another process stored (a new password, another mechanism) is read as at start;
    // watching stays on for this run.
    CSettings& settings = m_pProfile->Settings();
    settings.ReadProfile();
    settings.m_bAutoNotify = true;
    return true;
}

// The frame is missing when Run returned before creating it. After a full run Destroy has been
// called there already, so it has to bear a second call. The control window goes last, while the
// loop it belongs to still exists.
CHeadlessApp::~CHeadlessApp() {
    if (m_pFrame) {
        m_pFrame->Destroy();
    }
    // The worker goes before the session it uses, which the frame owns.
    m_pDoc.reset();
    m_pFrame.reset();
    m_pProfile.reset();
    m_loop.DestroyWindow(m_hControl);
}

// Warnings are printed whether or not the profile could be opened, ahead of the error that ends
// the run.
bool CHeadlessApp::OpenSettings() {
    SOpenedProfile opened = OpenProfile(m_env.strSettingsFile, m_env.strKeyFile,
                                        static_cast<std::uint32_t>(m_line.nProfile));
    for (const std::string& warning : opened.warnings) {
        m_output.Err("larkbell: " + warning + "\n");
    }
    if (!opened.pProfile) {
        m_output.Err("larkbell: " + opened.strError + "\n");
        return false;
    }
    m_pProfile = std::move(opened.pProfile);
    // The check then fails for want of a password; this says why there is none.
    const std::string note = UnreadablePasswordNote(m_pProfile->Settings());
    if (!note.empty()) {
        m_output.Err("larkbell: " + note + "\n");
    }
    return true;
}

// Settings that cannot be used end the run before a frame exists. After that the order matters:
// the frame is made first because the document takes its window and session, and both exist before
// the loop starts, so the message handlers use them without a test. The loop then runs until the
// closed frame makes it quit with the exit status.
int CHeadlessApp::Run() {
    if (!OpenSettings()) {
        return EXIT_FAILED;
    }
    CSettings& settings = m_pProfile->Settings();
    if (!ExplainMissingServer(settings)) {
        return EXIT_USAGE;
    }
    // The binding (and Qt DBus with it) is loaded only for a profile that uses the connection.
    const bool bDialUp = settings.m_bMonitor || settings.m_bDialIn;
    g_bRasAvailable = bDialUp && m_ras.Load() == RASLINK_OK;
    if (settings.m_bAskPasswordAtStartup) {
        AskPassword(m_ui, settings);
    }
    // A profile that remembers nothing keeps no notification's id either.
    if (settings.m_bRememberSeenMail) {
        m_ui.KeepNotificationsIn(m_env.strStoreFolder);
    }
    if (m_line.command == ECommand::Watch) {
        // For this run only: the stored value is put back before the profile is written.
        m_bSavedAutoNotify = settings.m_bAutoNotify;
        settings.m_bAutoNotify = true;
    }
    m_pFrame = std::make_unique<CMainFrame>(m_loop, m_window, m_ui, m_env.starter, m_ras);
    m_pDoc = std::make_unique<CEmailDoc>(m_loop, m_pFrame->Window(), m_ui, m_env.starter,
                                         m_pFrame->Session());
    m_pDoc->SetStoreFolder(m_env.strStoreFolder);
    // What this program announces is the listing it prints.
    m_pDoc->DeferAnnouncements(true);
    m_pFrame->Create(*m_pDoc);
    // --watch too checks at once, then at the interval.
    m_loop.PostMessage(m_hControl, WM_APP_START, 0, 0);
    const int status = m_loop.Run();
    // The frame holds a reference to the dial-up link, so it is destroyed before the link is
    // unloaded.
    m_pFrame->Destroy();
    m_ras.Unload();
    g_bRasAvailable = false;
    return status;
}

// Only the first missing value is named, the server before the user. For profile 2 without a user
// name the advice reads: larkbell --profile 2 --config set POP "User Name" NAME; profile 0 leaves
// the --profile part out.
bool CHeadlessApp::ExplainMissingServer(const CSettings& settings) {
    const char* missing = settings.m_strServerName.empty() ? "Server Name"
                          : settings.m_strUserName.empty() ? "User Name"
                                                           : nullptr;
    if (missing != nullptr) {
        const std::string example = std::string(missing) == "Server Name" ? "HOST" : "NAME";
        const std::string command =
            std::string("larkbell") +
            (m_line.nProfile != 0 ? " --profile " + std::to_string(m_line.nProfile)
                                  : std::string()) +
            " --config set POP \"" + missing + "\" " + example;
        m_output.Err("larkbell: " +
                     TranslateWith("Terminal",
                                   QT_TRANSLATE_NOOP("Terminal",
                                                     "no \"%1\" is set in profile %2; set it "
                                                     "with: %3"),
                                   {missing, std::to_string(m_line.nProfile), command}) +
                     "\n");
        return false;
    }
    // --config set refuses such names, but these come from the stored profile, so they are tested
    // again before any check starts.
    if (HasControlCharacter(settings.m_strServerName) ||
        HasControlCharacter(settings.m_strUserName)) {
        m_output.Err("larkbell: " + LoadString(IDS_ERR_LINE_BREAK) + "\n");
        return false;
    }
    return true;
}

std::string CHeadlessApp::ErrorDetail(const std::string& text) const {
    if (!m_pFrame) {
        return {};
    }
    const CPopSession::SErrorDetail detail = m_pFrame->Session().LastErrorDetail();
    const std::string said = SessionErrorDetail(detail, text);
    if (said.empty()) {
        return {};
    }
    // Only the session's text is escaped, as it can carry words from outside the program; the
    // advice added after it is the program's own. The certificate test looks at the unescaped
    // detail.
    std::string shown = EscapeTerminalText(said);
    if (IsUnverifiedCertificate(detail)) {
        shown += Translate(
            "Terminal",
            QT_TRANSLATE_NOOP("Terminal",
                              "; if the server's certificate comes from an authority of its "
                              "own, name that authority's certificate file: larkbell --config "
                              "set POP \"CA File\" FILE"));
    }
    return shown;
}

std::string CHeadlessApp::ProgressLine() const {
    if (!m_pDoc || !m_pFrame || m_pFrame->GetState() != STATE_TRANSFER) {
        return {};
    }
    // Zero means there is no count to measure against, so no line is shown instead of "0 of 0".
    const int total = m_pDoc->GetServerCount();
    if (total == 0) {
        return {};
    }
    return TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "Listing messages: %1 of %2"),
                         {std::to_string(m_pDoc->GetMailCount()), std::to_string(total)});
}

// The input is cancelled first: a question still waiting for its answer holds up the loop's
// thread, and the posted message could not be handled until it returned.
void CHeadlessApp::Interrupt() {
    m_input.Cancel();
    m_loop.PostMessage(m_hControl, WM_APP_INTERRUPT, 0, 0);
}

// Once Finish has run, further interrupts and ended operations are ignored. Closing can itself
// stop an operation, whose report would otherwise call Finish again and replace the exit status
// already chosen.
LRESULT CHeadlessApp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_APP_START:
            m_previous = m_pDoc->GetMails();
            m_pFrame->OnCommand(ID_MAIL_CHECK);
            break;
        case WM_APP_INTERRUPT:
            if (!m_bClosing) {
                Finish(m_line.command == ECommand::Watch ? EXIT_DONE : EXIT_FAILED);
            }
            break;
        case WM_APP_OPERATION_ENDED:
            if (!m_bClosing) {
                OnOperationEnded(static_cast<EFrameOperation>(wParam), lParam != 0);
            }
            break;
        default:
            break;
    }
    return 0;
}

// View and Delete pass through here twice: first for the check, which goes on to RunRowCommand,
// then for the row's own operation, whose outcome becomes the exit status.
void CHeadlessApp::OnOperationEnded(EFrameOperation operation, bool bSucceeded) {
    if (operation != EFrameOperation::Check) {
        Finish(bSucceeded ? EXIT_DONE : EXIT_FAILED);
        return;
    }
    OnCheckEnded(bSucceeded);
}

// After a failed check no row counts as new. --check then ends with 1, while --watch prints
// nothing and goes on to its next check. For --watch, having nothing new counts as printed, so
// only a failed write ends it. Where ConfirmPrinted returns false it has already called Finish,
// hence the plain returns.
void CHeadlessApp::OnCheckEnded(bool bSucceeded) {
    const CMailArray current = m_pDoc->GetMails();
    // The check marked what it announced, with or without a remembered mailbox.
    bool bNewMail = false;
    for (std::size_t i = 0; bSucceeded && i < current.GetSize(); ++i) {
        bNewMail = bNewMail || current.At(i).m_bNew;
    }
    switch (m_line.command) {
        case ECommand::Check: {
            const bool bPrinted = bSucceeded && PrintListing(current, bNewMail);
            if (bSucceeded && !ConfirmPrinted(bPrinted)) {
                return;
            }
            Finish(bSucceeded ? EXIT_DONE : EXIT_FAILED);
            break;
        }
        case ECommand::Watch:
            if (!ConfirmPrinted(!bNewMail || PrintNewRows(current))) {
                return;
            }
            if (bSucceeded) {
                m_previous = current;
            }
            break;
        default:
            // The new rows were not shown: the next check announces them.
            m_pDoc->ConfirmAnnouncement(false);
            if (!bSucceeded) {
                Finish(EXIT_FAILED);
            } else {
                RunRowCommand();
            }
            break;
    }
}

void CHeadlessApp::RunRowCommand() {
    const int count = m_pDoc->GetMailCount();
    if (m_line.nRow > count) {
        m_output.Err("larkbell: " +
                     TranslateWith("Terminal",
                                   QT_TRANSLATE_NOOP("Terminal",
                                                     "there is no message %1; the mailbox holds "
                                                     "%2"),
                                   {std::to_string(m_line.nRow), std::to_string(count)}) +
                     "\n");
        Finish(EXIT_FAILED);
        return;
    }
    const UINT command =
        m_line.command == ECommand::View ? ID_MAIL_VIEW_SELECTED : ID_MAIL_DELETE_SELECTED;
    // Rows count from 1 on the command line and from 0 in the document: --view 3 selects 2.
    m_pDoc->SetSelection(m_line.nRow - 1);
    // The run ends through the message of an ended operation. A command that is disabled now would
    // start none, so the failure is settled here.
    if (!m_pFrame->IsCommandEnabled(command)) {
        m_output.Err(
            "larkbell: " +
            TranslateWith("Terminal",
                          QT_TRANSLATE_NOOP("Terminal", "message %1 cannot be selected now"),
                          {std::to_string(m_line.nRow)}) +
            "\n");
        Finish(EXIT_FAILED);
        return;
    }
    m_pFrame->OnCommand(command);
}

// The status has to be stored before Shutdown, since closing the frame hands it to the loop. The
// user's own automatic checking setting also goes back first, so that the profile is not written
// with the value forced for --watch.
void CHeadlessApp::Finish(int exitStatus) {
    m_bClosing = true;
    m_nExitStatus = exitStatus;
    RestoreAutoNotify();
    m_pFrame->Shutdown();
}

void CHeadlessApp::RestoreAutoNotify() {
    // Only --watch saved a value; for the other commands m_bSavedAutoNotify is still its initial
    // false, and copying it would switch the user's setting off.
    if (m_line.command == ECommand::Watch) {
        m_pProfile->Settings().m_bAutoNotify = m_bSavedAutoNotify;
    }
}

// The document is told in both cases, before the run is ended, so it knows whether the announced
// rows reached the user.
bool CHeadlessApp::ConfirmPrinted(bool bPrinted) {
    m_pDoc->ConfirmAnnouncement(bPrinted);
    if (bPrinted) {
        return true;
    }
    m_output.Err(
        "larkbell: " +
        TranslateWith("Terminal",
                      QT_TRANSLATE_NOOP("Terminal", "standard output cannot be written: %1"),
                      {m_output.OutErrorText()}) +
        "\n");
    Finish(EXIT_FAILED);
    return false;
}

bool CHeadlessApp::PrintListing(const CMailArray& mails, bool bNewMail) {
    if (m_line.bJson) {
        return m_output.Out(ListingJson(mails, bNewMail, m_line.bNewOnly));
    }
    if (m_line.bNewOnly) {
        return PrintNewRows(mails);
    }
    return PrintRows(mails, 0, false);
}

bool CHeadlessApp::PrintNewRows(const CMailArray& mails) {
    return PrintRows(mails, 0, true);
}

// A piece is written once it has reached the limit, so it may exceed it by the last row; the
// reserve leaves room for that row's text. Rows keep their number in the whole box when old ones
// are skipped. The rest goes out after the loop, and having nothing to write counts as success.
bool CHeadlessApp::PrintRows(const CMailArray& mails, std::size_t first, bool bNewOnly) {
    std::string piece;
    piece.reserve(LISTING_PIECE_BYTES + MAX_ENTRY_TEXT_BYTES);
    for (std::size_t i = first; i < mails.GetSize(); ++i) {
        const CMailEntry& entry = mails.At(i);
        if (bNewOnly && !entry.m_bNew) {
            continue;
        }
        AppendListingRow(piece, i + 1, entry);
        if (piece.size() >= LISTING_PIECE_BYTES) {
            if (!m_output.Out(piece)) {
                return false;
            }
            piece.clear();
        }
    }
    return piece.empty() || m_output.Out(piece);
}

int RunHeadless(const SCommandLine& line) {
    // One heap for every thread: the worker builds the list, and a heap of its own would
    // grow a page at a time, one system call each, where the main heap grows in large steps.
    mallopt(M_ARENA_MAX, 1);
    CProgramStarter starter;
    const SHeadlessEnvironment env{SettingsFilePath(),
                                   KeyFilePath(),
                                   STDIN_FILENO,
                                   std::cout,
                                   std::cerr,
                                   IsTerminal(STDIN_FILENO),
                                   IsTerminal(STDERR_FILENO),
                                   starter};
    CHeadlessApp app(line, env);
    // Declared after the application, so it is destroyed first and its callback does not outlive
    // the object it refers to. `env` likewise stands before `app`, which keeps only a reference to
    // it.
    const CSignalWatcher watcher([&app](int) { app.Interrupt(); });
    return app.Run();
}
