// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_frame.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

#include "mail/host_lookup.h"
#include "mail/oauth_tokens.h"
#include "mail/pop_session.h"
#include "mail/sign_in_choice.h"
#include "mailbox/email_doc.h"
#include "mailbox/mail_reader.h"
#include "platform/messages.h"
#include "platform/ui_services.h"
#include "res/command_ids.h"
#include "res/menu_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"
#include "shell/error_detail.h"
#include "shell/password_prompt.h"
#include "shell/state_icons.h"
#include "shell/terminal_text.h"
#include "shell/web_page.h"

namespace {

// Messages that the worker (and the session on its thread) sends while a listing may have
// reports waiting.
bool IsWorkerReport(UINT message) {
    switch (message) {
        case WM_CHECK_DONE:
        case WM_VIEW_DONE:
        case WM_DELETE_DONE:
        case WM_SHOW_STATUS:
        case WM_SHOW_PROGRESS:
        case WM_SHOW_SIGN_IN:
        case WM_FRAME_FINISH_TRANSFER:
        case WM_FRAME_ASK_DISCONNECT:
            return true;
        default:
            return false;
    }
}

// "%d" of a format text filled with `value`.
std::string FormatCount(const std::string& format, int value) {
    std::string text = format;
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

// A tick count to arm the interval with. 0 means "not armed", so the one tick in 49.7 days
// that reads 0 is taken as 1 rather than switching automatic checking off for good.
std::uint32_t ArmingTick(const ITickClock& clock) {
    const std::uint32_t now = clock.GetTickCount();
    return now == 0 ? 1 : now;
}

// Undoes the widening done when a signed value is sent as WPARAM: -1 travels as all bits set and
// comes out as -1 again.
int AsInt(WPARAM value) {
    return static_cast<int>(static_cast<LPARAM>(value));
}

// "14:05" in local time.
std::string ClockText(std::int64_t when) {
    const auto seconds = static_cast<std::time_t>(when);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::string();
    }
    char text[16] = {};
    return std::strftime(text, sizeof text, "%H:%M", &local) == 0 ? std::string() : text;
}

// "%s" of a format text filled with `value`.
std::string FormatText(const std::string& format, const std::string& value) {
    std::string text = format;
    if (const std::size_t at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

// What the sign-in sends, as a hash: a change of any of it may mend a refusal.
std::size_t SignInHash(const CSettings& settings) {
    const std::string text =
        settings.m_strServerName + '\n' + settings.m_strUserName + '\n' + settings.m_strPassword +
        '\n' + settings.m_strAuthentication + '\n' + settings.m_strPasswordCommand + '\n' +
        std::to_string(settings.m_nPort) + '\n' + std::to_string(settings.m_nSecurity) + '\n' +
        settings.m_strOAuthRefreshToken;
    return std::hash<std::string>{}(text);
}

}  // namespace

// The timer polls at a tenth of the interval, 300 seconds giving 30000 ms, held between one second
// and one minute: 5 gives 1000 ms and 3600 gives 60000 ms. OnAutoCheckTimer compares the time
// really passed on each tick.
UINT AutoCheckPeriod(std::uint32_t seconds) {
    if (seconds > 600) {
        return 60000;
    }
    if (seconds < 10) {
        return 1000;
    }
    return seconds * 100;
}

// Doubles the wait per failure, from at least one second, until BACKOFF_LIMIT_MS. 300000 ms after
// two failures becomes 1200000 ms if the limit allows it, and an interval of 0 after three becomes
// 8000 ms on the same condition. The last step keeps an interval that is itself longer than the
// limit, so backing off cannot shorten the wait.
std::uint64_t BackedOffInterval(std::uint64_t intervalMs, int failures) {
    if (failures <= 0) {
        return intervalMs;
    }
    std::uint64_t wait = std::max<std::uint64_t>(intervalMs, 1000u);
    for (int i = 0; i < failures && wait < BACKOFF_LIMIT_MS; ++i) {
        wait *= 2;
    }
    return std::max<std::uint64_t>(intervalMs, std::min<std::uint64_t>(wait, BACKOFF_LIMIT_MS));
}

std::string WindowCaption(const std::string& documentTitle) {
    return LoadString(IDS_APP_NAME) + " - " + documentTitle;
}

// The constructing thread is recorded as the UI thread, so the frame must be built on the thread
// that runs its window.
CMainFrame::CMainFrame(IWindowSystem& windows, IFrameWindow& window, IUiServices& ui,
                       IProgramStarter& starter, IRasLink& rasLink)
    : m_windows(windows),
      m_window(window),
      m_ui(ui),
      m_starter(starter),
      m_uiThread(std::this_thread::get_id()),
      m_hWnd(windows.CreateWindow(*this)),
      m_pSession(std::make_unique<CPopSession>(*this, windows, m_hWnd)),
      m_dialUp(rasLink, ui, windows) {}

CMainFrame::~CMainFrame() {
    Destroy();
}

// The document has to be attached before the startup timer can start a check, and it must stay
// alive until Destroy has removed the frame from its views.
void CMainFrame::Create(CEmailDoc& doc) {
    m_pDoc = &doc;
    doc.AddView(*this);
    doc.OnNewDocument();
    SetStateIcon(m_nIcon);
    ShowStatus(IDS_MAIL_NOT_CHECKED, SHOW_STATUS);
    SetNotify(GetSettings().m_bAutoNotify);
    // SetNotify may just have armed the interval; 0 disarms it, so the startup timer decides about
    // the first automatic check.
    m_dwCheckStart = 0;
    m_windows.SetTimer(m_hWnd, TIMER_STARTUP, STARTUP_TIMER_MS);
}

// Can be called repeatedly; Shutdown, the owner and the destructor all reach it. The window goes
// first, because its WM_DESTROY handler still stops a running operation, and the document is let
// go last.
void CMainFrame::Destroy() {
    if (!m_bWindowAlive) {
        return;
    }
    m_windows.DestroyWindow(m_hWnd);
    m_bWindowAlive = false;
    if (m_pDoc != nullptr) {
        m_pDoc->RemoveView(*this);
    }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsWorkerReport(message)) {
        // What the listing reported before this message is shown before it.
        ShowListingReport();
    }
    switch (message) {
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_CHECK_DONE:
            OnCheckDone(wParam);
            return 0;
        case WM_HOST_RESOLVED:
            OnHostResolved(wParam, lParam);
            return 1;
        case WM_WORKER_PING:
            return 1;
        case WM_SHOW_STATUS:
            ShowStatus(static_cast<UINT>(wParam), static_cast<int>(lParam));
            return 1;
        case WM_MAIL_ADDED:
            m_pDoc->UpdateAllViews(0, nullptr);
            return 0;
        case WM_DELETE_DONE:
            OnDeleteDone(wParam);
            return 0;
        case WM_VIEW_DONE:
            OnViewDone(wParam);
            return 0;
        case WM_SHOW_PROGRESS:
            OnShowProgress(wParam, lParam);
            return 0;
        case WM_LISTING_REPORT:
            OnListingReport();
            return 0;
        case WM_RASDIALEVENT:
            OnRasDialEvent(wParam, lParam);
            return 0;
        case WM_FRAME_FINISH_TRANSFER:
            FinishTransferHere(AsInt(wParam), static_cast<int>(lParam));
            return 1;
        case WM_FRAME_ASK_DISCONNECT:
            return m_dialUp.AskDisconnect(AsInt(wParam), static_cast<int>(lParam));
        case WM_FRAME_ASK_PASSWORD:
            OnAskPassword();
            return 0;
        case WM_SHOW_SIGN_IN:
            m_window.SetProgressText(
                FormatText(LoadString(IDS_SIGNING_IN),
                           SignInLogText(static_cast<EAuthMechanism>(wParam),
                                         EscapeTerminalText(GetSettings().m_strUserName))));
            return 1;
        default:
            return 0;
    }
}

// ---- Timers ----

void CMainFrame::OnTimer(UINT_PTR id) {
    switch (id) {
        case TIMER_AUTOCHECK:
            OnAutoCheckTimer();
            break;
        case TIMER_PROGRESS:
            OnProgressTimer();
            break;
        case TIMER_STARTUP:
            OnStartupTimer();
            break;
        case TIMER_WATCHDOG:
            OnWatchdogTimer();
            break;
        case TIMER_DIAL_SETTLE:
            OnDialSettleTimer();
            break;
        case TIMER_LISTING_REPORT:
            ShowListingReport();
            break;
        case TIMER_WAKE:
            OnWakeTimer();
            break;
        default:
            break;
    }
}

void CMainFrame::OnStartupTimer() {
    m_windows.KillTimer(m_hWnd, TIMER_STARTUP);
    m_dwCheckStart = 0;
    // A check asked for at once (the terminal's --watch) may have been done already: the
    // start has been checked, and a refused password is not sent a second time.
    if (GetSettings().m_bCheckOnStartup && !m_bChecked) {
        StartCheck();
    } else {
        ArmAutoCheck();
    }
}

// Starts the count from now. EndOperation calls this, so the interval runs from the end of one
// operation and not from its start.
void CMainFrame::ArmAutoCheck() {
    const CSettings& settings = GetSettings();
    if (!settings.m_bAutoNotify) {
        // A timer still running keeps ticking and finds nothing to do.
        m_dwCheckStart = 0;
        return;
    }
    m_dwCheckStart = ArmingTick(m_windows.Clock());
    m_windows.SetTimer(m_hWnd, TIMER_AUTOCHECK, AutoCheckPeriod(settings.m_dwUpdateInterval));
}

void CMainFrame::OnAutoCheckTimer() {
    const CSettings& settings = GetSettings();
    if (m_dwCheckStart == 0 || !settings.m_bAutoNotify) {
        return;
    }
    // A refused secret is never sent again unasked: wait for the user to change it.
    if (m_bSignInRefused && !SignInSettingsChanged()) {
        return;
    }
    // 64 bits, so that a very long interval cannot wrap into a short one.
    std::uint64_t limit =
        BackedOffInterval(std::uint64_t{settings.m_dwUpdateInterval} * 1000u, m_nFailedAutoChecks);
    if (settings.m_bMonitor && !m_dialUp.IsConnected()) {
        limit = std::uint64_t{settings.m_dwDialUpInterval} * 60000u;
    }
    // Unsigned 32-bit difference: a wrap of the tick counter in between is harmless.
    const std::uint32_t elapsed = m_windows.Clock().GetTickCount() - m_dwCheckStart;
    if (elapsed > limit) {
        m_dwCheckStart = 0;
        StartCheck();
    }
}

// Counts ticks from the 0 that SetTransferMenus sets; -1 means off. The operation is stopped on
// the tick that takes the count past WATCHDOG_LIMIT, and m_bTimedOut is set before Stop because
// Stop and OnCheckDone choose their message by it.
void CMainFrame::OnWatchdogTimer() {
    if (m_nWatchdog == -1) {
        return;
    }
    ++m_nWatchdog;
    if (m_nWatchdog > WATCHDOG_LIMIT) {
        m_bTimedOut = true;
        Stop();
    }
}

// Ticks while idle are dropped, so a late one cannot replace the icon of the result.
void CMainFrame::OnProgressTimer() {
    if (IsIdle()) {
        return;
    }
    m_bIconPhase = !m_bIconPhase;
    SetStateIcon(m_bIconPhase ? IDI_TRANSFER : IDI_NO_MAIL);
}

// Stop clears m_bDialSettling, so a tick that was already on its way does not start a lookup after
// a stop.
void CMainFrame::OnDialSettleTimer() {
    m_windows.KillTimer(m_hWnd, TIMER_DIAL_SETTLE);
    if (!m_bDialSettling) {
        return;
    }
    m_bDialSettling = false;
    ResolveHost();
}

void CMainFrame::OnNetworkReturned() {
    if (!GetSettings().m_bAutoNotify || !IsIdle() || m_bSignInRefused) {
        return;
    }
    if (m_bChecked && m_windows.Clock().GetTickCount() - m_dwLastCheckEnd < WAKE_RECENT_MS) {
        return;
    }
    m_bWakePending = true;
    m_windows.SetTimer(m_hWnd, TIMER_WAKE, WAKE_SETTLE_MS);
}

void CMainFrame::OnWakeTimer() {
    m_windows.KillTimer(m_hWnd, TIMER_WAKE);
    if (!m_bWakePending) {
        return;
    }
    if (m_bOptionsOpen) {
        return;  // still pending: the sheet's closing brings the check
    }
    m_bWakePending = false;
    if (GetSettings().m_bAutoNotify && IsIdle()) {
        m_dwCheckStart = 0;
        StartCheck();
    }
}

// ---- The chain of a check ----

void CMainFrame::OnCheckCommand() {
    const CSettings& settings = GetSettings();
    if (IsIdle() && m_window.GuidesSetup() &&
        (settings.m_strServerName.empty() || settings.m_strUserName.empty())) {
        // Nothing to check yet: the sheet where the mailbox is set up helps more than an error.
        OnOptions();
        return;
    }
    // True marks the check as asked for by the user: its errors are told even when repeated, and
    // its failure does not lengthen the automatic interval.
    StartCheck(true);
}

void CMainFrame::StartCheck(bool bManual) {
    if (!IsIdle() || m_bOptionsOpen) {
        return;
    }
    const CSettings& settings = GetSettings();
    if (!bManual && (settings.m_strServerName.empty() || settings.m_strUserName.empty())) {
        // Nothing is set up to watch yet: an automatic check would only fail. The next one
        // comes at the interval, by when the mailbox may be set up.
        ArmAutoCheck();
        return;
    }
    m_windows.KillTimer(m_hWnd, TIMER_AUTOCHECK);
    m_windows.KillTimer(m_hWnd, TIMER_WAKE);
    m_bWakePending = false;
    // Asked at the first check and when the user checks; declined, automatic checks fail
    // quietly rather than ask at every interval.
    if (bManual || !m_bChecked) {
        AskMissingPassword();
    }
    SetTransferMenus(true);
    m_nState = STATE_DIALLING;
    m_eOperation = EFrameOperation::Check;
    m_bManualOperation = bManual;
    m_bOperationFailed = false;
    RefreshToolBar();
    ShowStatus(IDS_UPDATING, SHOW_TITLE_STATUS);

    if (!settings.m_bMonitor || m_dialUp.IsConnected()) {
        m_dialUp.m_bDialled = false;
        m_nState = STATE_RESOLVING;
        ResolveHost();
        return;
    }
    if (settings.m_bDialIn) {
        if (m_dialUp.DialIn(m_hWnd) == 0) {
            m_dialUp.m_bDialled = true;
            m_nState = STATE_DIALLING;
            ShowStatus(IDS_DIALLING, SHOW_STATUS);
            return;
        }
        FinishTransferHere(OUTCOME_ERROR, 0);
        ShowStatus(IDS_ERR_DIAL, SHOW_ERROR);
        EndOperation();
        ReportOperationEnd(false);
        return;
    }
    ShowStatus(IDS_NOT_CONNECTED, SHOW_STATUS);
    EndOperation();
    ReportOperationEnd(false);
}

void CMainFrame::ResolveHost() {
    if (m_bHostResolved) {
        ShowStatus(IDS_LOOKUP_DONE, SHOW_STATUS);
        StartTransfer();
        return;
    }
    // A handle of 0 means that the lookup could not be launched. Otherwise the answer comes later
    // as WM_HOST_RESOLVED, and OnHostResolved accepts it only with this handle.
    m_hLookup = m_pSession->StartLookup(m_windows, m_hWnd);
    if (m_hLookup != 0) {
        ShowStatus(IDS_LOOKUP_LAUNCHED, SHOW_STATUS);
        return;
    }
    m_nState = STATE_IDLE;
    FinishTransferHere(OUTCOME_ERROR, 0);
    ShowStatus(IDS_ERR_LOOKUP_LAUNCH, SHOW_ERROR);
    EndOperation();
    ReportOperationEnd(false);
}

void CMainFrame::OnHostResolved(WPARAM handle, LPARAM lParam) {
    // Only the answer to the lookup the frame started last counts. It may arrive after the
    // frame went back to idle (its cancellation came too late) and then still starts the
    // transfer; while a worker command runs a second request would collide with it.
    if (m_hLookup == 0 || handle != m_hLookup) {
        return;
    }
    if (m_nState != STATE_IDLE && m_nState != STATE_RESOLVING) {
        return;
    }
    m_hLookup = 0;
    // The high word of lParam is 0 for a successful lookup; any other value counts as an error.
    if (HIWORD(static_cast<std::uintptr_t>(lParam)) == 0) {
        m_bHostResolved = true;
        ShowStatus(IDS_LOOKUP_DONE, SHOW_STATUS);
        StartTransfer();
        return;
    }
    m_bHostResolved = false;
    FinishTransferHere(OUTCOME_ERROR, 0);
    ShowStatus(IDS_ERR_LOOKUP, SHOW_ERROR);
    EndOperation();
    ReportOperationEnd(false);
}

void CMainFrame::StartTransfer() {
    m_nState = STATE_TRANSFER;
    ShowStatus(IDS_UPDATING, SHOW_STATUS);
    m_pDoc->RequestCheck();
}

void CMainFrame::OnRasDialEvent(WPARAM state, LPARAM error) {
    // Only the dial the frame waits for moves it on: one given up earlier (stopped, its line
    // kept after the question) may still end later, and must not end the present one.
    if (m_nState != STATE_DIALLING || !IsDialEventOf(state, m_dialUp.m_hRasConn)) {
        return;
    }
    const DWORD dwState = DialEventState(state);
    if (error != 0 || (dwState & RASCS_PAUSED) != 0) {
        // A paused dial waits for input (a new password, a callback number) that the
        // program never gives: it counts as failed.
        m_dialUp.HangUp();
        FinishTransferHere(OUTCOME_ERROR, 0);
        m_strDialDetail.clear();
        if (const auto text = m_dialUp.ErrorText(static_cast<DWORD>(error))) {
            m_strDialDetail = *text;
            // An automatic check tells it with its error, never in a box that stops checking.
            if (m_bManualOperation) {
                m_ui.MessageBox(*text, MB_OK, 0);
            }
        }
        ShowStatus(IDS_ERR_DIAL, SHOW_ERROR);
        EndOperation();
        ReportOperationEnd(false);
        return;
    }
    if (dwState == RASCS_CONNECTED) {
        // The line needs a moment before the name service answers over it; the pause runs
        // on a timer so that the window stays responsive.
        m_dialUp.m_bDialled = true;
        m_nState = STATE_RESOLVING;
        m_bDialSettling = true;
        m_windows.SetTimer(m_hWnd, TIMER_DIAL_SETTLE, DIAL_SETTLE_MS);
    }
}

// ---- Completions ----

void CMainFrame::OnCheckDone(WPARAM wParam) {
    const int count = m_pDoc->GetMailCount();
    bool bSucceeded = false;
    if (m_nState == STATE_CANCELLING) {
        FinishTransferHere(OUTCOME_CANCELLED, 0);
        ShowStatus(m_bTimedOut ? IDS_ERR_NO_ANSWER : IDS_TRANSFER_CANCELLED, SHOW_ERROR);
    } else {
        FinishTransferHere(OUTCOME_DONE, count);
        // -1: the session has shown its error, which stays.
        bSucceeded = AsInt(wParam) != -1;
        if (bSucceeded) {
            m_strLastError.clear();
            m_window.ClearErrorReport();
            m_bSignInRefused = false;
            m_bHasSucceeded = true;
            m_nLastSuccessTime = static_cast<std::int64_t>(std::time(nullptr));
            KeepReplacedRefreshToken();
            ShowCount(count);
        } else if (m_bOperationFailed) {
            // The steps after the error (the goodbye to the server) must not hide it.
            m_window.SetStatusText(ErrorDisplay());
        }
    }
    // The user keeps their place: the message selected before stays selected.
    m_pDoc->SelectAfterCheck();
    m_pDoc->UpdateAllViews(0, nullptr);
    EndOperation();
    RefreshToolBar();
    ReportOperationEnd(bSucceeded);
    if (!bSucceeded && m_nState == STATE_IDLE && !m_pSession->IsCancelled()) {
        OnSignInRefused();
    }
}

void CMainFrame::KeepReplacedRefreshToken() {
    CSettings& settings = GetSettings();
    if (ProcessOAuthTokens().AdoptReplacedRefreshToken(settings)) {
        settings.WriteProfile();
    }
}

void CMainFrame::OnSignInRefused() {
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    if (detail.eRefusal != ESignInRefusal::CREDENTIALS) {
        return;
    }
    const CSettings& settings = GetSettings();
    const bool bWasWaiting = m_bSignInRefused;
    m_bSignInRefused = true;
    m_nRefusedSignIn = SignInHash(settings);
    // A password from a command is mended where it comes from; a token by a new sign-in.
    const bool bTypedPassword =
        detail.id == IDS_ERR_PASS_REFUSED && settings.m_strPasswordCommand.empty();
    const bool bSignIn = detail.id == IDS_ERR_TOKEN_REFUSED;
    if ((bTypedPassword || bSignIn) && m_window.AsksForPassword()) {
        m_windows.PostMessage(m_hWnd, WM_FRAME_ASK_PASSWORD, 0, 0);
    } else if (!bWasWaiting) {
        m_window.OnSignInWaits();
    }
}

void CMainFrame::OnAskPassword() {
    if (!IsIdle() || !m_bSignInRefused) {
        return;
    }
    CSettings& settings = GetSettings();
    if (m_pSession->LastErrorDetail().id == IDS_ERR_TOKEN_REFUSED) {
        if (m_ui.MessageBox(LoadString(IDS_ASK_SIGN_IN_AGAIN), MB_YESNO | MB_ICONQUESTION, 0) ==
            IDYES) {
            OnOptions();
        }
        if (m_bSignInRefused) {
            m_window.OnSignInWaits();
        }
        return;
    }
    if (AskSignInPassword(m_ui, settings) && !settings.m_strPassword.empty()) {
        m_bSignInRefused = false;
        m_nFailedAutoChecks = 0;
        StartCheck();
    } else {
        m_window.OnSignInWaits();
    }
}

bool CMainFrame::SignInSettingsChanged() {
    if (SignInHash(GetSettings()) == m_nRefusedSignIn &&
        (!m_window.RereadSettings() || SignInHash(GetSettings()) == m_nRefusedSignIn)) {
        return false;
    }
    m_bSignInRefused = false;
    m_nFailedAutoChecks = 0;
    return true;
}

void CMainFrame::AskMissingPassword() {
    CSettings& settings = GetSettings();
    if (!m_window.AsksForPassword() || !settings.m_strPassword.empty() ||
        settings.m_strServerName.empty() || settings.m_strUserName.empty() ||
        !m_pSession->NeedsStoredPassword()) {
        return;
    }
    AskSignInPassword(m_ui, settings);
}

// A wParam of 0 means that the deletion failed. The message box is left out after a cancellation,
// but the end is reported as failed either way.
void CMainFrame::OnDeleteDone(WPARAM wParam) {
    const int count = m_pDoc->GetMailCount();
    FinishTransferHere(OUTCOME_DONE, count);
    ShowCount(count);
    if (!m_pSession->IsCancelled() && wParam == 0) {
        m_ui.MessageBox(LoadString(IDS_ERR_DELETE), MB_OK, 0);
    }
    m_pDoc->UpdateAllViews(0, nullptr);
    EndOperation();
    RefreshToolBar();
    ReportOperationEnd(wParam != 0);
}

void CMainFrame::OnViewDone(WPARAM wParam) {
    // Read before EndOperation, which sets the state to idle. A stopped view is reported as failed
    // even if the worker answers 1.
    const bool bStopped = m_nState == STATE_CANCELLING;
    const int count = m_pDoc->GetMailCount();
    FinishTransferHere(OUTCOME_DONE, count);
    EndOperation();
    ShowCount(count);
    RefreshToolBar();
    ReportOperationEnd(wParam == 1 && !bStopped);
}

void CMainFrame::OnShowProgress(WPARAM id, LPARAM percent) {
    m_window.SetProgressText(LoadString(static_cast<UINT>(id)) + ".." + std::to_string(percent) +
                             "%");
}

// Limits how often a listing updates the screen. The first report shows at once; one that comes
// too soon starts a timer for the rest of LISTING_REPORT_MS, and further ones return here until it
// fires. The comparison is strict, so the timer's delay is at least 1 ms.
void CMainFrame::OnListingReport() {
    if (m_bListingTimer) {
        return;
    }
    const std::uint32_t elapsed = m_windows.Clock().GetTickCount() - m_dwListingShown;
    if (m_bListingShown && elapsed < LISTING_REPORT_MS) {
        m_bListingTimer = true;
        m_windows.SetTimer(m_hWnd, TIMER_LISTING_REPORT, LISTING_REPORT_MS - elapsed);
        return;
    }
    ShowListingReport();
}

// WindowProc also calls this ahead of a worker's message, before the timer is due, so the timer is
// cancelled here. With nothing to report, the time of the last display stays as it was.
void CMainFrame::ShowListingReport() {
    if (m_bListingTimer) {
        m_bListingTimer = false;
        m_windows.KillTimer(m_hWnd, TIMER_LISTING_REPORT);
    }
    const std::optional<SListingReport> report =
        m_pDoc != nullptr ? m_pDoc->TakeListingReport() : std::nullopt;
    if (!report) {
        return;
    }
    m_bListingShown = true;
    m_dwListingShown = m_windows.Clock().GetTickCount();
    if (report->bProgress) {
        OnShowProgress(report->progressId, report->percent);
    }
    if (report->rowsAdded > 0) {
        m_pDoc->UpdateAllViews(0, nullptr);
    }
}

// ---- Ending an operation ----

void CMainFrame::Stop() {
    // Dialling and resolving end here and now. A transfer only enters STATE_CANCELLING and ends
    // when the worker's completion message arrives. Idle and cancelling fall to the default, so a
    // second Stop does nothing.
    switch (m_nState) {
        case STATE_DIALLING:
            FinishTransferHere(OUTCOME_CANCELLED, 0);
            EndOperation();
            ReportOperationEnd(false);
            break;
        case STATE_RESOLVING:
            FinishTransferHere(OUTCOME_CANCELLED, 0);
            if (m_bDialSettling) {
                m_windows.KillTimer(m_hWnd, TIMER_DIAL_SETTLE);
                m_bDialSettling = false;
                ShowStatus(IDS_UPDATE_CANCELLED, SHOW_ERROR);
            } else if (!m_bHostResolved) {
                if (CancelHostLookup(m_hLookup)) {
                    m_hLookup = 0;
                    ShowStatus(m_bTimedOut ? IDS_ERR_LOOKUP : IDS_UPDATE_CANCELLED, SHOW_ERROR);
                } else {
                    // Too late: the answer is on its way and will still be taken.
                    ShowStatus(IDS_ERR_LOOKUP_CANCEL, SHOW_ERROR);
                }
            }
            EndOperation();
            ReportOperationEnd(false);
            break;
        case STATE_TRANSFER:
            m_nState = STATE_CANCELLING;
            FinishTransferHere(OUTCOME_CANCELLED, 0);
            ShowStatus(IDS_CANCEL_IN_PROGRESS, SHOW_STATUS);
            m_windows.KillTimer(m_hWnd, TIMER_PROGRESS);
            m_pSession->Cancel();
            break;
        default:
            break;
    }
}

// Must come before ReportOperationEnd, whose receiver may want to start the next operation and
// needs STATE_IDLE for that.
void CMainFrame::EndOperation() {
    ArmAutoCheck();
    m_nState = STATE_IDLE;
    SetTransferMenus(false);
}

// Only an automatic check that showed an error raises the failure count; a plain stop, a missing
// connection or a manual failure leaves it, and a successful check resets it. The count ends at
// 32, so it cannot overflow.
void CMainFrame::ReportOperationEnd(bool bSucceeded) {
    if (m_eOperation == EFrameOperation::Check) {
        m_bChecked = true;
        m_dwLastCheckEnd = m_windows.Clock().GetTickCount();
        if (bSucceeded) {
            m_nFailedAutoChecks = 0;
        } else if (!m_bManualOperation && m_bOperationFailed) {
            m_nFailedAutoChecks = std::min(m_nFailedAutoChecks + 1, 32);
        }
    }
    m_window.OnOperationEnded(m_eOperation, bSucceeded);
}

// From another thread the call goes through SendMessage, so the timers and the dial-up object are
// handled on the UI thread. The outcome is widened through LPARAM to keep its sign, which AsInt
// restores.
void CMainFrame::FinishTransfer(int outcome, int count) {
    if (OnUiThread()) {
        FinishTransferHere(outcome, count);
        return;
    }
    m_windows.SendMessage(m_hWnd, WM_FRAME_FINISH_TRANSFER,
                          static_cast<WPARAM>(static_cast<LPARAM>(outcome)), count);
}

// Takes the same way as FinishTransfer, but the caller needs the answer, which WindowProc returns
// as the result of the message.
int CMainFrame::AskDisconnect(int outcome, int count) {
    if (OnUiThread()) {
        return m_dialUp.AskDisconnect(outcome, count);
    }
    return static_cast<int>(m_windows.SendMessage(
        m_hWnd, WM_FRAME_ASK_DISCONNECT, static_cast<WPARAM>(static_cast<LPARAM>(outcome)), count));
}

// The watchdog stops before the question, so the time the user takes to answer does not count
// towards a timeout.
void CMainFrame::FinishTransferHere(int outcome, int count) {
    m_windows.KillTimer(m_hWnd, TIMER_WATCHDOG);
    m_nWatchdog = -1;
    m_dialUp.AskDisconnect(outcome, count);
}

// ---- Commands ----

bool CMainFrame::IsCommandEnabled(UINT id) const {
    switch (id) {
        case ID_FILE_CLEAR_MAIL:
        case ID_MAIL_OPTIONS:
        case ID_MAIL_CHECK:
            return IsIdle() && !m_bOptionsOpen;
        case ID_MAIL_STOP:
            return !IsIdle();
        case ID_MAIL_VIEW_SELECTED:
        case ID_MAIL_DELETE_SELECTED:
            return IsIdle() && !m_bOptionsOpen && HasSelection();
        default:
            return true;
    }
}

// The result tells whether the id is known, not whether the command ran: a disabled view or
// deletion returns true and does nothing. The other commands that need an idle frame test that
// themselves.
bool CMainFrame::OnCommand(UINT id) {
    const bool bEnabled = IsCommandEnabled(id);
    switch (id) {
        case ID_FILE_CLEAR_MAIL:
            ClearMailbox();
            return true;
        case ID_MAIL_OPTIONS:
            OnOptions();
            return true;
        case ID_MAIL_NOTIFY:
            SetNotify(!GetSettings().m_bAutoNotify);
            return true;
        case ID_MAIL_CHECK:
            OnCheckCommand();
            return true;
        case ID_MAIL_STOP:
            Stop();
            return true;
        case ID_MAIL_RUN_READER:
            OnRunReader();
            return true;
        case ID_MAIL_VIEW_SELECTED:
            if (bEnabled) {
                OnMailCommand(EFrameOperation::View);
            }
            return true;
        case ID_MAIL_DELETE_SELECTED:
            if (bEnabled) {
                OnMailCommand(EFrameOperation::Delete);
            }
            return true;
        case ID_HELP_HOME_PAGE:
            OpenWebPage(IDS_URL_HOME, m_ui);
            return true;
        case ID_HELP_FAQ:
            OpenWebPage(IDS_URL_FAQ, m_ui);
            return true;
        case ID_HELP_DOWNLOAD_PAGE:
            OpenWebPage(IDS_URL_DOWNLOAD, m_ui);
            return true;
        case ID_APP_EXIT:
            OnClose();
            return true;
        default:
            return false;
    }
}

void CMainFrame::OnOptions() {
    if (!IsIdle() || m_bOptionsOpen) {
        return;
    }
    CSettings& settings = GetSettings();
    const std::string serverName = settings.m_strServerName;
    m_windows.KillTimer(m_hWnd, TIMER_AUTOCHECK);
    m_bOptionsOpen = true;
    m_window.RunOptionsSheet();
    m_bOptionsOpen = false;
    RefreshToolBar();  // the commands the open sheet held back are enabled again
    if (m_bWakePending) {
        // The network came back while the sheet was open: its check comes after the pause.
        m_windows.SetTimer(m_hWnd, TIMER_WAKE, WAKE_SETTLE_MS);
    }
    // Case counts: a name that differs only in case is looked up again.
    if (settings.m_strServerName != serverName) {
        m_bHostResolved = false;
    }
    // The settings may have mended what failed: the next check comes at the interval again.
    m_nFailedAutoChecks = 0;
    // Only a change of what the sign-in sends lifts the wait after a refusal.
    if (m_bSignInRefused && SignInHash(settings) != m_nRefusedSignIn) {
        m_bSignInRefused = false;
    }
    SetNotify(settings.m_bAutoNotify);
}

void CMainFrame::OnMailCommand(EFrameOperation operation) {
    if (!IsIdle() || m_bOptionsOpen || !HasSelection()) {
        return;
    }
    CSettings& settings = GetSettings();
    m_windows.KillTimer(m_hWnd, TIMER_AUTOCHECK);
    SetTransferMenus(true);
    m_nState = STATE_TRANSFER;
    m_eOperation = operation;
    m_bManualOperation = true;
    m_bOperationFailed = false;
    if (settings.m_bAlwaysAskPassword) {
        AskPassword(m_ui, settings);
    }
    ShowStatus(IDS_UPDATING, SHOW_STATUS);
    if (operation == EFrameOperation::View) {
        m_pDoc->RequestView();
    } else {
        m_pDoc->RequestDelete();
    }
}

void CMainFrame::OnRunReader() {
    if (RunExternalMailReader(m_starter, m_ui)) {
        ClearMailbox();
    }
}

void CMainFrame::ClearMailbox() {
    if (!IsIdle() || m_bOptionsOpen) {
        return;
    }
    m_pDoc->OnNewDocument();
    ShowStatus(IDS_MAILBOX_CLEARED, SHOW_STATUS);
    SetStateIcon(IDI_NO_MAIL);
}

// The number counts from 1, and one outside the list counts as no selection: number 4 in a list of
// 3 gives false.
bool CMainFrame::HasSelection() const {
    const int selected = m_pDoc->GetSelectedNumber();
    return selected >= 1 && selected <= m_pDoc->GetMailCount();
}

// ---- Closing ----

void CMainFrame::OnClose() {
    if (!IsIdle()) {
        const int answer =
            m_ui.MessageBox(LoadString(IDS_CONFIRM_EXIT), MB_YESNO | MB_ICONQUESTION, 0);
        if (answer != IDYES) {
            return;
        }
    }
    Shutdown();
}

// Closes without asking. Stopping a transfer puts the frame in STATE_CANCELLING, and the pump
// dispatches messages until the completion handler sets it to idle. CloseFrame comes last, as it
// may end the loop.
void CMainFrame::Shutdown() {
    Stop();
    // The worker's report must get through before the window goes.
    m_windows.PumpUntil([this] { return m_nState != STATE_CANCELLING; });
    Destroy();
    m_window.CloseFrame();
}

// The guard makes the profile be written once. Stop runs first so that a pending dial or lookup is
// ended before the window is gone.
void CMainFrame::OnDestroy() {
    if (m_bDestroyed) {
        return;
    }
    m_bDestroyed = true;
    Stop();
    GetSettings().WriteProfile();
}

// ---- What the user sees ----

void CMainFrame::ShowStatus(UINT id, int mode) {
    if (mode == SHOW_ERROR && (id == IDS_TRANSFER_CANCELLED || id == IDS_UPDATE_CANCELLED)) {
        // A stop is no failure of the mailbox: it is shown, and not kept.
        m_window.SetStatusText(LoadString(id));
        if (GetSettings().m_bMessageBoxOnErrors) {
            m_ui.MessageBox(LoadString(id), MB_OK, 0);
        }
        SetStateIcon(IDI_ERROR_STATE);
        ShowStatus(m_strLastError.empty() ? LoadString(IDS_MAIL_NOT_CHECKED) : ErrorDisplay(),
                   SHOW_TITLE);
        return;
    }
    if (mode == SHOW_ERROR) {
        // A refused sign-in is shown with the server's own words.
        const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
        if (detail.bShown && detail.id == id && !detail.strText.empty()) {
            ShowStatus(LoadString(id) + ": " + EscapeTerminalText(detail.strText), mode);
            return;
        }
    }
    ShowStatus(LoadString(id), mode);
}

void CMainFrame::ShowStatus(const std::string& text, int mode) {
    switch (mode) {
        case SHOW_TITLE_STATUS:
            m_pDoc->SetTitle(text);
            m_window.SetStatusText(text);
            break;
        case SHOW_ERROR:
            ShowError(text);
            break;
        case SHOW_STATUS:
            m_window.SetStatusText(text);
            break;
        case SHOW_TITLE:
            m_pDoc->SetTitle(text);
            break;
        default:
            break;
    }
}

void CMainFrame::ShowError(const std::string& text) {
    // The user asked for this one, or it is news: tell it. The same failure of an automatic
    // check again only stays on display.
    const bool bNews = m_bManualOperation || text != m_strLastError;
    m_bOperationFailed = true;
    m_strLastError = text;
    const std::string shown = ErrorDisplay();
    m_window.SetStatusText(shown);
    SErrorReport report = ErrorReport(text);
    report.bAtOnce = m_bManualOperation;
    report.bTell = bNews && GetSettings().m_bMessageBoxOnErrors;
    if (!m_window.ShowErrorReport(report) && report.bTell) {
        TellError(text);
    }
    SetStateIcon(IDI_ERROR_STATE);
    ShowStatus(shown, SHOW_TITLE);
}

SErrorReport CMainFrame::ErrorReport(const std::string& text) const {
    SErrorReport report;
    report.strText = text;
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    report.strDetail = SessionErrorDetail(detail, text);
    report.bCaFileHint = !report.strDetail.empty() && IsUnverifiedCertificate(detail);
    if (report.strDetail.empty() && text == LoadString(IDS_ERR_DIAL)) {
        report.strDetail = m_strDialDetail;
    }
    return report;
}

// The notification is tried just when the window is out of view; if it cannot be shown, the
// message box follows after all.
void CMainFrame::TellError(const std::string& text) {
    // Out of view, a modal box would wait unseen; a notification tells it and goes.
    if (!m_window.IsInView() && m_ui.ShowDesktopNotification(LoadString(IDS_APP_NAME), text)) {
        return;
    }
    m_ui.MessageBox(text, MB_OK, 0);
}

// Once a check has succeeded, the error carries the time of the last success. ShowError compares
// the bare m_strLastError, so a changed time does not make an old failure news.
std::string CMainFrame::ErrorDisplay() const {
    if (!m_bHasSucceeded) {
        return m_strLastError;
    }
    return m_strLastError + FormatText(LoadString(IDS_LAST_SUCCESS), ClockText(m_nLastSuccessTime));
}

// Text and icon can differ: with seen mail remembered, 5 messages of which 2 are unseen give the
// text for 5 and the icon for 2.
void CMainFrame::ShowCount(int count) {
    std::string text = FormatCount(LoadString(IDS_N_MESSAGES), count);
    if (count == 0) {
        text = LoadString(IDS_NO_MESSAGES);
    } else if (count == 1) {
        text = LoadString(IDS_ONE_MESSAGE);
    }
    ShowStatus(text, SHOW_TITLE_STATUS);
    SetStateIcon(CountIcon(GetSettings().m_bRememberSeenMail ? m_pDoc->GetUnseenCount() : count));
}

void CMainFrame::OnMailSeen() {
    if (m_pDoc == nullptr || m_pDoc->GetUnseenCount() == 0) {
        return;
    }
    m_pDoc->MarkAllSeen();
    m_pDoc->UpdateAllViews(0, nullptr);
    ShowSeenCount();
}

void CMainFrame::OnRowsSeen(const std::vector<int>& rows) {
    if (m_pDoc == nullptr || m_pDoc->MarkSeen(rows) == 0) {
        return;
    }
    m_pDoc->UpdateAllViews(0, nullptr);
    ShowSeenCount();
}

void CMainFrame::ShowSeenCount() {
    // An error or the transfer animation stays until the next outcome replaces it.
    const bool bShowsCount = m_nIcon >= IDI_NO_MAIL && m_nIcon <= IDI_MAIL_MANY;
    if (IsIdle() && bShowsCount && GetSettings().m_bRememberSeenMail) {
        SetStateIcon(CountIcon(m_pDoc->GetUnseenCount()));
    }
}

void CMainFrame::SetStateIcon(UINT id) {
    m_nIcon = id;
    m_window.ShowStateIcon(id);
}

// The setting is written before ArmAutoCheck, which reads it. Switching on what is already on
// restarts the interval.
void CMainFrame::SetNotify(bool bOn) {
    m_window.SetMenuItemText(ID_MAIL_NOTIFY,
                             LoadString(bOn ? IDS_MENU_DISABLE_NOTIFY : IDS_MENU_ENABLE_NOTIFY));
    m_window.SetToolBarImage(NOTIFY_TOOLBAR_SLOT, bOn ? NOTIFY_IMAGE_ON : NOTIFY_IMAGE_OFF);
    GetSettings().m_bAutoNotify = bOn;
    if (bOn) {
        ArmAutoCheck();
    } else {
        m_windows.KillTimer(m_hWnd, TIMER_AUTOCHECK);
    }
}

// Also switches the watchdog, so the Stop command and the time limit of an operation go together.
// m_bTimedOut is cleared only at the start, which keeps it readable while the operation ends.
void CMainFrame::SetTransferMenus(bool bOn) {
    if (bOn) {
        m_windows.SetTimer(m_hWnd, TIMER_WATCHDOG, WATCHDOG_TIMER_MS);
        m_nWatchdog = 0;
        m_bTimedOut = false;
        m_window.ReplaceMenuItem(ID_MAIL_CHECK, ID_MAIL_STOP, LoadString(IDS_MENU_STOP));
    } else {
        m_windows.KillTimer(m_hWnd, TIMER_WATCHDOG);
        m_nWatchdog = -1;
        m_window.ReplaceMenuItem(ID_MAIL_STOP, ID_MAIL_CHECK, LoadString(IDS_MENU_CHECK));
    }
}

void CMainFrame::RefreshToolBar() {
    m_window.RefreshToolBar();
}

// Empty, as the frame draws no rows itself; as a view it follows the document's title.
void CMainFrame::OnUpdate(std::uint16_t /*nHint*/, const CEmailHint* /*pHint*/) {}

void CMainFrame::OnTitleChanged(const std::string& title) {
    m_window.SetWindowTitle(WindowCaption(title));
}
