// SPDX-License-Identifier: GPL-3.0-or-later
// What the document remembers of the mailbox between checks: the last listing with each
// message's id and flags, kept in memory and, while "Remember Seen Mail" is on, in the
// account's store on disk. A store that cannot be used costs only the memory across runs:
// the reason goes to the log each time and is handed out once per run for the user.
#pragma once

#include <string>
#include <vector>

#include "mailbox/mailbox_store.h"

class CSettings;

class CMailboxMemory {
public:
    // Stores live in `folder` (see MailboxStoreFolder).
    explicit CMailboxMemory(std::string folder);

    // Another folder and busy timeout, for the next Prepare.
    void SetFolder(std::string folder, int busyMs);

    // Before a check: opens the store of the account that `settings` names and reads it, so
    // that a listing another process saved meanwhile counts. The memory of this run is kept
    // when the store cannot be read, and forgotten when the account changed.
    void Prepare(const CSettings& settings);

    // What is remembered; the copy shares the entries (see CMailArray).
    SStoredMailbox Known() const;

    // Replaces what is remembered, on disk too. Whatever the store says, the memory holds it.
    void Commit(const SStoredMailbox& mailbox);

    // Every remembered message counts as seen from now on.
    void MarkAllSeen();

    // The remembered messages with the ids `uids` count as seen from now on.
    void MarkSeen(const std::vector<std::string>& uids);

    // The reason the store could not be used, once per run: empty when there is none or it
    // was handed out before.
    std::string TakeNotice();

private:
    void Failed(const std::string& reason) REQUIRES(m_mutex);

    mutable CMutex m_mutex;
    std::string m_strFolder GUARDED_BY(m_mutex);
    int m_nBusyMs GUARDED_BY(m_mutex) = MAILBOX_STORE_BUSY_MS;
    std::string m_strAccount GUARDED_BY(m_mutex);  // the store path the memory belongs to
    SStoredMailbox m_known GUARDED_BY(m_mutex);
    bool m_bDiskBehind GUARDED_BY(m_mutex) = false;  // the last Commit could not be saved
    CMailboxStore m_store GUARDED_BY(m_mutex);
    std::string m_strNotice GUARDED_BY(m_mutex);
    bool m_bNoticeGiven GUARDED_BY(m_mutex) = false;
};
