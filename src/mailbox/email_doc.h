// SPDX-License-Identifier: GPL-3.0-or-later
// The mailbox document: the list of messages as the last check left it, the selection, and
// the background worker that runs every POP3 conversation. The user-interface thread owns the
// selection and asks for commands; the worker fills and trims the list and reports to the
// main window with synchronous window messages.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mail/mail_entry.h"
#include "mailbox/email_hint.h"
#include "mailbox/listing_reports.h"
#include "mailbox/mailbox_memory.h"
#include "platform/mutex.h"
#include "platform/window_system.h"

class CPopSession;
class CSettings;
class IProgramStarter;
class IUiServices;

// What the worker's commands need of the settings besides the session's (the fields of
// CSettings of the same names): copied when a command is requested, so the worker never
// reads what the user-interface thread may be writing.
struct SCommandSettings {
    SMailboxAccount account;  // the store of the account
    bool m_bRememberSeenMail = false;
    bool m_bPlayWave = false;
    std::string m_strWaveFilename;
    bool m_bSpeakerBeep = false;
    bool m_bMessageBox = false;
    bool m_bMessageBoxOnErrors = false;
    bool m_bDesktopNotification = false;
    bool m_bSpawnProgram = false;
    bool m_bSpawnNotOnFirstTransfer = false;
    std::string m_strSpawnProgramFilename;
};

// The copy of `settings` that a command takes.
SCommandSettings CommandSettingsOf(const CSettings& settings);

// Worker commands, kept in the document's command slot. 0 = no command.
inline constexpr int WORKER_CHECK = 1;
inline constexpr int WORKER_VIEW = 2;
inline constexpr int WORKER_DELETE = 3;
inline constexpr int WORKER_EXIT = 4;

// Period of the progress timer that the worker runs on the main window during a command.
inline constexpr UINT PROGRESS_TIMER_MS = 1000;

// The desktop notification's text for a list whose new rows are marked: "2 new messages", then
// "sender: subject" for each of the first five, then "and N more" for the rest.
std::string NewMailNotificationText(const CMailArray& mails);

class CEmailDoc {
public:
    // Starts with an empty list, nothing selected and the worker thread waiting for its first
    // command. `mainWindow` receives every report (HWND_NONE: reports go nowhere and
    // commands still run). Every reference must outlive the document. The title stays empty
    // until the owner's first OnNewDocument, which start-up calls once.
    CEmailDoc(IWindowSystem& windows, HWND mainWindow, IUiServices& ui, IProgramStarter& starter,
              CPopSession& session);

    // Ends the worker (WORKER_EXIT, joined) and empties the list. The worker must be idle or
    // about to be: a command still running is waited for.
    ~CEmailDoc();

    CEmailDoc(const CEmailDoc&) = delete;
    CEmailDoc& operator=(const CEmailDoc&) = delete;

    // ---- Views (user-interface thread) ----

    // Registers a view; it must be removed before it is destroyed.
    void AddView(IEmailView& view);
    void RemoveView(IEmailView& view);

    // Tells every view to refresh: full update with a null hint, selection update to row
    // `nHint` with a CEmailHint. No document lock is held while the views run.
    void UpdateAllViews(std::uint16_t nHint, const CEmailHint* pHint);

    // Starts afresh: empty list, a full update, the first-transfer flag cleared, title
    // "Mail not checked yet". Only while no command runs. Always true.
    bool OnNewDocument();

    // The document title, shown after the application name.
    std::string GetTitle() const;
    // Sets the title and tells the views.
    void SetTitle(const std::string& title);

    // ---- The list and the selection (any thread; readers get copies) ----

    // Empties the list and releases its storage; nothing selected.
    void ClearMails();

    // Number of rows.
    int GetMailCount() const;

    // How many messages the server counted in the running (or last) check; 0 before one.
    int GetServerCount() const { return m_nServerCount.load(); }

    // A copy of the whole list, taken under the lock.
    CMailArray GetMails() const;

    // Copies the fields of row `index` out; outside 0..count-1 the outputs are left as they
    // are.
    void GetMailFields(int index, std::string& from, std::string& subject, std::string& date,
                       std::uint32_t& size) const;

    // The selected index + 1; 0 when nothing is selected. After the selected last row was
    // deleted it is the row count + 1, which designates no row.
    int GetSelectedNumber() const;

    // Selects row `index` when 0 <= index < count and sends a selection update; otherwise
    // changes nothing.
    void SetSelection(int index);

    // Moves the selection one row down (from nothing selected: to row 0) or up, staying
    // inside the list; a selection update only after a change.
    void MoveSelection(bool bDown);

    // Rows that arrived since the user last looked (drawn in bold, counted by the tray).
    int GetUnseenCount() const;
    // Whether row `index` is one of them; false outside the list.
    bool IsUnseen(int index) const;

    // The user has looked: no row is unseen any more, in memory and in the store. Any thread.
    void MarkAllSeen();

    // The user has seen rows `rows` (those outside the list are passed over): they are no
    // longer unseen, in memory and in the store. Returns how many changed. Any thread.
    int MarkSeen(const std::vector<int>& rows);

    // Where the mailbox stores live (MailboxStoreFolder() unless set), and how long a store
    // waits for another process's lock. Only while no command runs.
    void SetStoreFolder(const std::string& folder, int busyMs = MAILBOX_STORE_BUSY_MS);

    // After a check: selects the message that was selected last, found again by its
    // identity wherever the check put it (the same message among equal ones counted in
    // order), else row 0, as SetSelection does. Returns the row now selected, or -1.
    int SelectAfterCheck();

    // Whether the first announcement of new mail since the list was started afresh has been
    // handled.
    bool IsFirstTransferDone() const { return m_bFirstTransferDone.load(); }

    // ---- Announcements ----

    // With `bDefer` the front end's own output announces new mail (the terminal's listing):
    // a check leaves its new rows undecided until ConfirmAnnouncement. Without it (the
    // window) the desktop notification or the box does. Only while no command runs.
    void DeferAnnouncements(bool bDefer) { m_bDeferAnnouncements.store(bDefer); }

    // After a check with deferred announcements: whether its new rows reached the user. The
    // listing is remembered with them announced only then; otherwise the next check announces
    // them again. No other check of the mailbox decides until this is called (or the next
    // check of this document starts, or the document goes). Any thread, while no command runs.
    void ConfirmAnnouncement(bool bDelivered);

    // ---- Commands (user-interface thread, only while no command runs) ----

    // The window that the next command reports to; HWND_NONE when there is none.
    void SetMainWindow(HWND mainWindow) { m_hMainWnd.store(mainWindow); }

    // Hands WORKER_CHECK to the worker. Always true.
    bool RequestCheck();
    // Hands WORKER_VIEW / WORKER_DELETE for the selected row to the worker.
    void RequestView();
    void RequestDelete();

    // ---- Worker side ----

    // Sends WM_SHOW_PROGRESS(id, percent) to the main window and waits until it is handled.
    void ReportProgress(UINT id, int percent);

    // ---- Listing reports (the check's progress and new rows, without waiting) ----

    // What the check reported since the last call: the latest listing progress and the
    // number of rows appended. The worker posts WM_LISTING_REPORT to the main window when
    // something comes to wait here; the frame takes it then, at most once a frame, and before
    // it handles any other message of the worker, so nothing overtakes it. Any thread.
    std::optional<SListingReport> TakeListingReport() { return m_listingReports.Take(); }

    // The spawn command template with "%n" replaced by the row count (see
    // ExpandSpawnTemplate).
    std::string ExpandSpawnCommand(const std::string& commandTemplate) const;

private:
    void WorkerMain();
    // Hands `command` to the worker with `number` (the row of a view or delete) and copies
    // of the settings it needs, taken now on the requesting thread.
    void RequestCommand(int command, int number = 0);
    // Runs one command body between the progress timer's start and stop, then sends the
    // completion message with the body's result.
    void RunCommand(int (CEmailDoc::*body)(), UINT doneMessage);

    int CheckMail();
    // The check of a server without unique ids, or with "Remember Seen Mail" off: after a
    // Connect that gave `n`, every header when the count differs from `previous`, compared
    // in order with it. `bRemember`: the result is remembered, unseen rows marked.
    int CheckListing(int n, const CMailArray& previous, bool bRemember);
    // After a Connect that gave `n` (0 or more): the check that reads only unknown ids.
    int CheckWithIds(int n, const SStoredMailbox& known);
    // The part after a full id listing `uids` that differs from `known`; `rows`: a copy of
    // known's rows of its own, from which the rows that stay are taken.
    int CheckChangedIds(int n, const SStoredMailbox& known, std::vector<std::string> uids,
                        CMailArray rows);
    // Sizes of the rows at `unknown` (0-based) of `next`: one LIST each while that is cheaper
    // than the whole listing.
    void ReadNewSizes(int n, const std::vector<std::size_t>& unknown, SStoredMailbox& next);
    // Gives the rows at `unknown` the flags of the remembered message they are, by content,
    // when their id is new; otherwise they count as never announced. `kept`: which rows of
    // `known` the listing still holds under their id.
    static void CarryOverRenamed(const SStoredMailbox& known, const std::vector<bool>& kept,
                                 const std::vector<std::size_t>& unknown, SStoredMailbox& next);
    // Nothing changed: the list shows the remembered rows; the conversation ends. n.
    int EndUnchangedCheck(int n, const SStoredMailbox& known);
    // Appends the header of every message 1 to `n` to the list as it arrives, the size
    // listing asked for behind the last: 1, or -1 as GetHeaders.
    int ListAllHeaders(int n);
    // A step failed: the conversation ends, the list stays. -1.
    int EndFailedCheck();
    // Marks the rows of the rebuilt list that `previous` cannot match in order as new (and
    // unseen when `bRemember`); true when there is one.
    bool MarkNewRows(const CMailArray& previous, bool bRemember);
    int ViewMail();
    int DeleteMail();
    // Wave, beep, the spawned program and the desktop notification, as set: true when the
    // notification was handed to the desktop (or none is asked for).
    bool NotifyNewMail();
    // The box "New Mail"; it waits for the user.
    void ShowNewMailBox();
    // After a check of the remembered mailbox that built `next` (rows marked announced as
    // far as the store read at the start knows): decides the new rows under the store's lock,
    // shows the list, announces them and remembers them as announced once delivered. n.
    int AnnounceAndRemember(int n, SStoredMailbox next);
    // Remembers `next`, its new rows as announced only when `bDelivered`.
    void Remember(SStoredMailbox next, bool bDelivered);
    // The notice of a store that could not be written, once per run.
    void ShowWriteNotice();
    // Worker: a listing progress step, and a row just appended; neither waits for the frame.
    void ReportListingProgress(UINT id, int percent);
    void ReportRowAdded();
    // Worker: tells the main window that a listing report waits, when `bTell`.
    void AnnounceListingReport(bool bTell);
    // Restores `previous` exactly after a failed listing.
    void RestoreMails(const CMailArray& previous);
    // The entry at `index`, or nothing when the list holds no such row.
    std::optional<CMailEntry> EntryAt(int index) const;
    // Connects and finds `entry` (row `index` of the last listing) on the server: its current
    // number with the conversation open and `count` the server's message count; -1 after
    // the conversation was ended (failure, cancellation, or not found with the box shown).
    int LocateOnServer(const CMailEntry& entry, int index, int& count);
    // The box "Error: mail could not be found".
    void ShowNotFound();
    // Row `index`, when it still holds `entry`, leaves the list: its message is gone from
    // the server. The selection stays on the message that takes the row.
    void RemoveGoneRow(int index, const CMailEntry& entry);

    IWindowSystem& m_windows;
    IUiServices& m_ui;
    IProgramStarter& m_starter;
    CPopSession& m_session;
    std::atomic<HWND> m_hMainWnd;

    // Parameters of the view and delete commands: the selected number at the request.
    int m_nViewNumber GUARDED_BY(m_workerMutex) = 0;
    int m_nDeleteNumber GUARDED_BY(m_workerMutex) = 0;
    // The settings of the command requested last, and the worker's copy of them for the
    // command it runs (worker thread only, taken under the mutex when it wakes).
    SCommandSettings m_requestedSettings GUARDED_BY(m_workerMutex);
    SCommandSettings m_settings;
    // The numbers of the command the worker runs (worker thread only, taken with them).
    int m_nJobNumber = 0;

    // The list and the selection. Held for each change and each read, never while a message
    // is sent to a window or a view runs.
    mutable CMutex m_mutex;
    CMailArray m_mails GUARDED_BY(m_mutex);
    int m_nSelected GUARDED_BY(m_mutex) = -1;
    // The message selected last, and how many equal entries stood before it; kept while a
    // check rebuilds the list, forgotten when the list is started afresh.
    struct SSelectedMail {
        CMailEntry entry;
        int nEqualBefore = 0;
    };
    std::optional<SSelectedMail> m_selectedMail GUARDED_BY(m_mutex);
    // Remembers the entry at m_nSelected (nothing when no row is selected).
    void RememberSelectedLocked() REQUIRES(m_mutex);

    std::vector<IEmailView*> m_views;  // user-interface thread only
    std::string m_strTitle;            // user-interface thread only

    std::atomic<bool> m_bFirstTransferDone{false};
    std::atomic<bool> m_bDeferAnnouncements{false};
    // The remembered mailbox of a check whose announcement waits for ConfirmAnnouncement.
    CMutex m_pendingMutex;
    std::optional<SStoredMailbox> m_pending GUARDED_BY(m_pendingMutex);
    std::atomic<int> m_nServerCount{0};

    CListingReports m_listingReports;

    // The mailbox remembered between checks; the worker uses it during a check, MarkAllSeen
    // at any time.
    CMailboxMemory m_memory{MailboxStoreFolder()};
    // The remembered mailbox a check started from. The worker lets go of it only after the
    // check's end is reported: freeing thousands of rows need not delay the report. Worker
    // thread only.
    SStoredMailbox m_startingMailbox;

    // The command slot and the wake-up. A request sets the slot and m_bWake together, and the
    // worker clears the slot after a command only when no new request came meanwhile, so a
    // request made as soon as the completion message returns is never lost.
    std::atomic<int> m_nCommand{0};
    CMutex m_workerMutex;
    std::condition_variable m_cvWorker;
    bool m_bWake GUARDED_BY(m_workerMutex) = false;

    // Last member: started when everything else exists, joined before anything goes.
    std::thread m_worker;
};
