// SPDX-License-Identifier: GPL-3.0-or-later
// What the document remembers of the mailbox between checks: the last listing with each
// message's id and flags, kept in memory and, while "Remember Seen Mail" is on, in the
// account's store on disk. A store that cannot be used costs only the memory across runs:
// the reason goes to the log each time and is handed out once per run for the user.
#pragma once

#include <condition_variable>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mailbox/mailbox_store.h"

class CSettings;

// What names an account's store: the profile's top section, the server, its port and the
// user, as the settings held them when a check started.
struct SMailboxAccount {
    std::string strSection;
    std::string strServerName;
    int nPort = 0;
    std::string strUserName;
};

// The account that `settings` name: the configured port, else the standard one of the
// security the session will use.
SMailboxAccount MailboxAccountOf(const CSettings& settings);

// Two locks: one for the store and what goes with it, held through every use of the store
// (which may wait on the disk or on another process), and a short one for what is in memory.
// MarkAllSeen takes only the short one, so the user-interface thread never waits on the disk.
class CMailboxMemory {
public:
    // Stores live in `folder` (see MailboxStoreFolder).
    explicit CMailboxMemory(std::string folder);

    // Another folder and busy timeout, for the next Prepare.
    void SetFolder(std::string folder, int busyMs);

    // Before a check: opens the store of `account` and reads it, so that a listing another
    // process saved meanwhile counts. The memory of this run is kept when the store cannot
    // be read, and forgotten when the account changed. Entries read while the decoding
    // module was missing are read again from their raw values when it is there now.
    void Prepare(const SMailboxAccount& account);

    // What is remembered; the copy shares the entries (see CMailArray).
    SStoredMailbox Known() const;

    // Before deciding which messages are new: takes the store's lock, so that no other
    // process decides (and announces) at the same time, and reads what another one saved
    // since Prepare. `onWait` is called before waiting for another holder. A lock held past
    // the busy timeout (or a store that cannot be used) leaves the check to this run's memory
    // alone, the reason given once. What is remembered now.
    SStoredMailbox BeginDecision(const std::function<void()>& onWait);

    // Replaces what is remembered, on disk too, and ends the decision (the lock is let go).
    // Whatever the store says, the memory holds it; a save that fails gives a notice (see
    // TakeWriteNotice).
    void Commit(const SStoredMailbox& mailbox);

    // Ends a decision without remembering anything of it.
    void AbandonDecision();

    // Every remembered message counts as seen from now on. Returns at once: the store is
    // written by a thread of the memory's own, so the caller (the user-interface thread)
    // never waits on the disk nor on a save in progress. Any later Prepare, BeginDecision or
    // Commit writes it first.
    void MarkAllSeen();

    // The remembered messages with the ids `uids` count as seen from now on. Returns at
    // once, as MarkAllSeen.
    void MarkSeen(const std::vector<std::string>& uids);

    // The reason the store could not be used, once per run: empty when there is none or it
    // was handed out before.
    std::string TakeNotice();

    // The reason the last Commit could not be saved, once per run, with what follows from
    // it; empty when it was saved or the notice was handed out before.
    std::string TakeWriteNotice();

    // Ends the writer of MarkAllSeen once what it was asked to write is written.
    ~CMailboxMemory();
    CMailboxMemory(const CMailboxMemory&) = delete;
    CMailboxMemory& operator=(const CMailboxMemory&) = delete;

private:
    void Failed(const std::string& reason) EXCLUDES(m_mutex);
    // Prepare's reading of the store.
    void Load(const SMailboxAccount& account) REQUIRES(m_diskMutex) EXCLUDES(m_mutex);
    // Prepare's second reading of undecoded entries (DecodeEntryAgain).
    void DecodeAgain() REQUIRES(m_mutex);
    // Writes the marks of a MarkAllSeen or MarkSeen that the store has not had yet.
    void WriteSeenIfAsked() REQUIRES(m_diskMutex) EXCLUDES(m_mutex);
    void SeenWriterMain();

    // The store and what belongs with it. Taken before m_mutex, never while holding it.
    CMutex m_diskMutex;
    CMailboxStore m_store GUARDED_BY(m_diskMutex);
    std::string m_strAccount GUARDED_BY(m_diskMutex);    // the store path the memory belongs to
    bool m_bDiskBehind GUARDED_BY(m_diskMutex) = false;  // the last Commit could not be saved

    // What is in memory; held only for short moments, never while the store is used.
    mutable CMutex m_mutex;
    std::string m_strFolder GUARDED_BY(m_mutex);
    int m_nBusyMs GUARDED_BY(m_mutex) = MAILBOX_STORE_BUSY_MS;
    SStoredMailbox m_known GUARDED_BY(m_mutex);
    std::string m_strNotice GUARDED_BY(m_mutex);
    bool m_bNoticeGiven GUARDED_BY(m_mutex) = false;
    std::string m_strWriteNotice GUARDED_BY(m_mutex);
    bool m_bWriteNoticeGiven GUARDED_BY(m_mutex) = false;
    bool m_bSeenToWrite GUARDED_BY(m_mutex) = false;         // MarkAllSeen waits for the store
    std::vector<std::string> m_seenIds GUARDED_BY(m_mutex);  // MarkSeen's, waiting too
    bool m_bStopping GUARDED_BY(m_mutex) = false;
    std::condition_variable m_cvSeen;

    // Last member: started when everything else exists.
    std::thread m_seenWriter;
};
