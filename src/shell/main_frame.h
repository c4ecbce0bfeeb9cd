// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's logic: the controller of the whole program. It decides when mail is checked
// (at start-up, on command, when the automatic interval has elapsed), drives each check through
// its steps (connection test, host lookup, the worker's transfer), keeps the one state value
// that every menu, button and status text follows, and shows the results. It runs on the
// user-interface thread; the worker reaches it only through window messages and the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialup/dial_up_monitor.h"
#include "mail/transfer_frame.h"
#include "mailbox/email_hint.h"
#include "platform/messages.h"
#include "platform/window_system.h"
#include "shell/frame_window.h"
#include "shell/state_icons.h"

class CEmailDoc;
class CPopSession;
class IProgramStarter;
class IRasLink;
class IUiServices;

// Frame states.
inline constexpr int STATE_IDLE = 0;
inline constexpr int STATE_DIALLING = 1;
inline constexpr int STATE_RESOLVING = 2;
inline constexpr int STATE_TRANSFER = 3;
inline constexpr int STATE_CANCELLING = 10;

// Periods of the frame's own timers.
inline constexpr UINT STARTUP_TIMER_MS = 50;
inline constexpr UINT WATCHDOG_TIMER_MS = 5000;
// Ticks of the watchdog after which a running operation is stopped (the 101st stops it).
inline constexpr int WATCHDOG_LIMIT = 100;
// The pause between a dialled line coming up and the host lookup, and its timer.
inline constexpr UINT DIAL_SETTLE_MS = 1000;
inline constexpr UINT_PTR TIMER_DIAL_SETTLE = 5;
// The pause between the network coming back (or a resume) and the check it brings, so that
// the connection can settle, and its timer.
inline constexpr UINT WAKE_SETTLE_MS = 5000;
inline constexpr UINT_PTR TIMER_WAKE = 6;
// A check that ended less than this long ago makes a wake-up check unnecessary.
inline constexpr std::uint32_t WAKE_RECENT_MS = 60000;
// The longest wait after failed automatic checks; each failure doubles the interval up to it.
inline constexpr std::uint32_t BACKOFF_LIMIT_MS = 30u * 60u * 1000u;
// The shortest time between two updates from the worker's listing reports (about one frame
// of the screen), and the timer that brings the next one when a report comes sooner.
inline constexpr UINT LISTING_REPORT_MS = 16;
inline constexpr UINT_PTR TIMER_LISTING_REPORT = 7;

// Tool bar slot of command 202 and its two images.
inline constexpr int NOTIFY_TOOLBAR_SLOT = 11;
inline constexpr int NOTIFY_IMAGE_OFF = 5;
inline constexpr int NOTIFY_IMAGE_ON = 6;

// Messages that carry the session's calls from the worker to the user-interface thread
// (wParam: outcome, lParam: count).
inline constexpr UINT WM_FRAME_FINISH_TRANSFER = WM_USER + 100;
inline constexpr UINT WM_FRAME_ASK_DISCONNECT = WM_USER + 101;
// Posted after a check whose password the server refused, so the prompt comes once the
// check's end has been shown.
inline constexpr UINT WM_FRAME_ASK_PASSWORD = WM_USER + 102;

// The period of the automatic-check timer for an interval of `seconds`: a tenth of it, held
// between 1 s and 60 s.
UINT AutoCheckPeriod(std::uint32_t seconds);

// "Larkbell - <title>".
std::string WindowCaption(const std::string& documentTitle);

// How long the automatic check waits after `failures` failed automatic checks in a row, for
// an interval of `intervalMs`: the interval itself without failures, else the interval (at
// least a second) doubled once per failure, no more than BACKOFF_LIMIT_MS unless the
// interval itself is longer.
std::uint64_t BackedOffInterval(std::uint64_t intervalMs, int failures);

class CMainFrame final : public IWindowProc, public ITransferFrame, public IEmailView {
public:
    // Creates the frame's window on `windows` and the program's one POP3 session. Every
    // reference must outlive the frame. The settings are reached through GetSettings().
    CMainFrame(IWindowSystem& windows, IFrameWindow& window, IUiServices& ui,
               IProgramStarter& starter, IRasLink& rasLink);

    // Destroys the window when Destroy has not (the document must still exist then), then
    // the session.
    ~CMainFrame() override;

    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The frame's window, the one every report goes to.
    HWND Window() const { return m_hWnd; }

    // The session, for the document's worker.
    CPopSession& Session() { return *m_pSession; }

    // Finishes the window's creation with `doc`, which must outlive the window: status "Mail
    // not checked yet", menus and tool bar as "Auto Notify" says, automatic checking disarmed,
    // and the 50 ms start-up timer, whose tick checks ("Check On Startup") or arms automatic
    // checking.
    void Create(CEmailDoc& doc);

    // Destroys the window (WM_DESTROY: Stop, then the profile is written). Idempotent.
    void Destroy();

    // Every message of the frame's window: the worker's reports, the lookup's answer, the
    // dial progress, the timers, commands, WM_CLOSE, WM_DESTROY.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs command `id` when it is enabled; false for commands that are not the frame's own
    // (the front end's window commands: hide, help, bars, About).
    bool OnCommand(UINT id);

    // Whether command `id` may run now (menus, tool bar, tray pop-up).
    bool IsCommandEnabled(UINT id) const;

    // Closing on WM_CLOSE or "Exit": while an operation runs, the user is asked first, and any
    // answer but Yes keeps everything as it is. Then Shutdown.
    void OnClose();

    // Closing without a question: Stop, messages handled until the worker has reported, then
    // the front end closes the window.
    void Shutdown();

    // The user has looked at the list: no row is unseen any more, and the state icon, which
    // counts the unseen rows while "Remember Seen Mail" is on, follows when it shows a count.
    void OnMailSeen();

    // The user has seen rows `rows` (selected, or shown in the active window for a while):
    // they are unseen no more, and the state icon follows as OnMailSeen says.
    void OnRowsSeen(const std::vector<int>& rows);

    // ITransferFrame; from the worker, carried to the user-interface thread and waited for.
    void FinishTransfer(int outcome, int count) override;
    int AskDisconnect(int outcome, int count) override;

    // The machine resumed from sleep or the network is fully back: unless automatic checking
    // is off, an operation runs or a check ended less than a minute ago, a check starts after
    // WAKE_SETTLE_MS. Several calls within that pause bring one check. While the options
    // sheet is open the check waits: it starts WAKE_SETTLE_MS after the sheet closes.
    void OnNetworkReturned();

    // IEmailView: the document's title goes into the window's caption.
    void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) override;
    void OnTitleChanged(const std::string& title) override;

    // The state, for front ends and tests.
    int GetState() const { return m_nState; }
    UINT GetIcon() const { return m_nIcon; }
    int GetWatchdog() const { return m_nWatchdog; }
    std::uint32_t GetCheckStart() const { return m_dwCheckStart; }
    bool IsHostResolved() const { return m_bHostResolved; }
    const CDialUpMonitor& DialUp() const { return m_dialUp; }
    // The error shown since the last successful check; empty when none.
    const std::string& LastError() const { return m_strLastError; }
    // Whether a check has succeeded since the program started.
    bool HasSucceeded() const { return m_bHasSucceeded; }
    // Failed automatic checks in a row.
    int FailedAutoChecks() const { return m_nFailedAutoChecks; }
    // The server refused the password or token, and automatic checks wait until the sign-in
    // settings change (or a check succeeds).
    bool IsSignInRefused() const { return m_bSignInRefused; }

private:
    void OnTimer(UINT_PTR id);
    void OnStartupTimer();
    void OnAutoCheckTimer();
    void OnWatchdogTimer();
    void OnProgressTimer();
    void OnDialSettleTimer();
    void OnWakeTimer();

    void ArmAutoCheck();
    // `bManual`: asked for by the user, whose errors always show. An automatic check of a
    // profile without a server or user name does not start (the interval is armed again).
    void StartCheck(bool bManual = false);
    void OnCheckCommand();
    void ResolveHost();
    void StartTransfer();
    void Stop();
    void EndOperation();
    // Tells the front end how the operation that just ended went.
    void ReportOperationEnd(bool bSucceeded);
    void FinishTransferHere(int outcome, int count);

    void OnHostResolved(WPARAM handle, LPARAM lParam);
    void OnCheckDone(WPARAM wParam);
    void OnDeleteDone(WPARAM wParam);
    void OnViewDone(WPARAM wParam);
    void OnShowProgress(WPARAM id, LPARAM percent);
    // WM_LISTING_REPORT: shows the report at once, or arms TIMER_LISTING_REPORT when the last
    // one was shown less than LISTING_REPORT_MS ago.
    void OnListingReport();
    // Shows what the worker's listing reports hold: the latest progress and, when rows were
    // added, one update of every view.
    void ShowListingReport();
    void OnRasDialEvent(WPARAM state, LPARAM error);
    void OnDestroy();

    // After a failed check: a refused password or token stops automatic checks, and the
    // window asks for a new password.
    void OnSignInRefused();
    // After a good check: a refresh token that the provider replaced is kept in its place.
    void KeepReplacedRefreshToken();
    // WM_FRAME_ASK_PASSWORD: the prompt; a new password lifts the wait and checks.
    void OnAskPassword();
    // Whether automatic checks may go on after a refusal: the sign-in settings differ from
    // those refused (read again from the store when the front end can).
    bool SignInSettingsChanged();
    // Asks for the password before a check that needs one the profile does not hold.
    void AskMissingPassword();

    void OnOptions();
    void OnMailCommand(EFrameOperation operation);
    void OnRunReader();
    void ClearMailbox();

    void ShowStatus(UINT id, int mode);
    void ShowStatus(const std::string& text, int mode);
    void ShowCount(int count);
    // An error: kept with the time of the last good check in the status line and title, and
    // told once (box, or desktop notification while the window is out of view).
    void ShowError(const std::string& text);
    void TellError(const std::string& text);
    // What the front end is told of the error `text`: the session's detail with it.
    SErrorReport ErrorReport(const std::string& text) const;
    // The state icon shows the unseen count again after rows were seen, unless an error or
    // the transfer animation holds it.
    void ShowSeenCount();
    // The error as the status line and title show it.
    std::string ErrorDisplay() const;
    void SetStateIcon(UINT id);
    void SetNotify(bool bOn);
    void SetTransferMenus(bool bOn);
    void RefreshToolBar();
    bool IsIdle() const { return m_nState == STATE_IDLE; }
    bool HasSelection() const;
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    IWindowSystem& m_windows;
    IFrameWindow& m_window;
    IUiServices& m_ui;
    IProgramStarter& m_starter;
    const std::thread::id m_uiThread;
    // Set once here, so the worker may read it while the user-interface thread runs.
    const HWND m_hWnd;
    bool m_bWindowAlive = true;
    bool m_bDestroyed = false;  // WM_DESTROY was handled
    CEmailDoc* m_pDoc = nullptr;

    // The server's address is known from an earlier lookup.
    bool m_bHostResolved = false;
    std::unique_ptr<CPopSession> m_pSession;
    // Start of the automatic-check interval; 0 = not armed.
    std::uint32_t m_dwCheckStart = 0;
    bool m_bIconPhase = false;  // the transfer animation shows its second picture
    // m_bDialled and m_hRasConn.
    CDialUpMonitor m_dialUp;
    // Watchdog ticks since the operation began; -1 = off.
    int m_nWatchdog = -1;
    // The watchdog, not the user, stopped the running operation.
    bool m_bTimedOut = false;
    // The lookup the frame waits for; 0 = none.
    UINT_PTR m_hLookup = 0;
    int m_nState = STATE_IDLE;
    UINT m_nIcon = IDI_NO_MAIL;

    // What the running operation is, for the report at its end.
    EFrameOperation m_eOperation = EFrameOperation::Check;
    // A dialled line came up and the lookup waits for TIMER_DIAL_SETTLE.
    bool m_bDialSettling = false;

    // The running operation was asked for by the user.
    bool m_bManualOperation = false;
    // The running operation has shown an error.
    bool m_bOperationFailed = false;
    // The dial-up service's own text for the dial that failed last, told with its error.
    std::string m_strDialDetail;
    // The error shown since the last good check, and when that check was (wall clock).
    std::string m_strLastError;
    bool m_bHasSucceeded = false;
    std::int64_t m_nLastSuccessTime = 0;
    int m_nFailedAutoChecks = 0;
    // When the last check ended (tick count); m_bChecked is false before the first.
    std::uint32_t m_dwLastCheckEnd = 0;
    bool m_bChecked = false;
    // TIMER_WAKE runs.
    bool m_bWakePending = false;
    // The options sheet is open: no operation starts, from any path, until it closes (its
    // Apply writes the settings an operation would read).
    bool m_bOptionsOpen = false;
    // The server refused the secret; what the sign-in settings were then (a hash).
    bool m_bSignInRefused = false;
    std::size_t m_nRefusedSignIn = 0;
    // When the last listing report was shown; whether one waits for TIMER_LISTING_REPORT.
    std::uint32_t m_dwListingShown = 0;
    bool m_bListingShown = false;
    bool m_bListingTimer = false;
};
