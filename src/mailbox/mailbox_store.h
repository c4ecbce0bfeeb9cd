// SPDX-License-Identifier: GPL-3.0-or-later
// The mailbox remembered on disk: one SQLite file per profile and account, holding the last
// listing (in server order) with each message's unique id, header texts, size, when it was
// first seen, and whether it was announced and seen. It lets a check read only what changed
// and lets a new run know what an earlier one already announced.
//
// SQLite because it gives what the file needs with no code of ours: atomic replacement of a
// whole listing, a write-ahead log so that the window and a `--check` of the same profile can
// read and write at once, a busy timeout instead of failing on a short lock, and a schema
// version. A store that cannot be used never stops a check: every operation reports a reason
// and leaves the caller to go on without it.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mail/mail_entry.h"
#include "platform/file_lock.h"
#include "platform/mutex.h"

struct sqlite3;

// The mailbox as the last check left it.
struct SStoredMailbox {
    // Server order. Each entry carries its unique id (empty when the server gave none), when
    // it was first seen (m_nFirstSeen), whether it was announced (m_bAnnounced) and whether
    // the user has seen it (m_bUnseen false). m_bNew is not stored: a loaded entry has it
    // false.
    CMailArray mails;
    // The total of octets that STAT gave at that check.
    std::uint64_t qwOctets = 0;
    // Whether the listing was made with unique ids.
    bool bHasUids = false;
};

// The schema this program writes; a file of a later version is left alone.
inline constexpr int MAILBOX_STORE_SCHEMA = 2;

// How long a write or read waits for another process's lock before the store is given up
// for that operation.
inline constexpr int MAILBOX_STORE_BUSY_MS = 2000;

// The lock file of the store at `storePath`.
std::string MailboxStoreLockPath(const std::string& storePath);

// The folder of the stores: $XDG_STATE_HOME/Rorivivaviz/Larkbell, else
// ~/.local/state/Rorivivaviz/Larkbell.
std::string MailboxStoreFolder();

// The file of one profile's account within `folder`: "<top section>-<16 hex digits>.sqlite",
// the digits a fixed hash of server, port and user, so that any name is a safe file name.
std::string MailboxStorePath(const std::string& folder, const std::string& topSection,
                             const std::string& server, int port, const std::string& user);

class CMailboxStore {
public:
    // Nothing is opened until Open.
    CMailboxStore() = default;
    ~CMailboxStore();
    CMailboxStore(const CMailboxStore&) = delete;
    CMailboxStore& operator=(const CMailboxStore&) = delete;

    // Opens (or creates, folder 0700 and file 0600) the store at `path`; an open store at
    // another path, or one whose file another process has replaced, is closed first, one at
    // the same path kept. The opening checks every page (SQLite's quick check). A file that
    // is damaged, empty or no database is renamed to "<path>.corrupt-<Unix seconds>-<process
    // id>" (a number added should even that be taken; no file is ever replaced) and a fresh
    // one is made, under the store's lock (see Lock) so that two processes never both do.
    // False with `reason` filled when the store cannot be used (locked past `busyMs`, of a
    // newer schema, on a read-only disk, ...); the store is then closed. True with `reason`
    // filled when a damaged file was set aside: a notice for the user, naming the new file.
    bool Open(const std::string& path, int busyMs, std::string& reason);

    // Takes the store's lock, the file "<path>.lock" beside it, waiting up to `waitMs` for
    // another process (or another store object) that holds it: a step of several reads and
    // writes that must not interleave with another's holds it throughout. FILE_LOCK_TAKEN
    // (also when held already), else FILE_LOCK_BUSY or FILE_LOCK_FAILED with `reason`.
    int Lock(int waitMs, std::string& reason);
    // Lets go of the lock; Close does too. A process that dies lets go of it as well.
    void Unlock();
    bool IsLocked() const;

    // Whether no other connection has written since this one last read or wrote the rows.
    bool IsUnchangedSinceRead() const;

    // Whether a store is open, and its path.
    bool IsOpen() const;
    std::string Path() const;

    // Reads the remembered mailbox, first folding into the file the log that the last save
    // left (see FoldInLog), so that the wait for the disk falls where a check waits for the
    // server anyway. False with `reason` when it cannot be read (a damaged file is set aside
    // as Open does, and the store is closed).
    bool Load(SStoredMailbox& mailbox, std::string& reason);

    // Replaces the remembered mailbox in one transaction, in the write-ahead log. False with
    // `reason` on failure; the stored mailbox is then the one before.
    bool Save(const SStoredMailbox& mailbox, std::string& reason);

    // Marks every remembered message seen. False with `reason` on failure.
    bool MarkAllSeen(std::string& reason);

    // Marks the remembered messages with the ids `uids` seen. False with `reason` on failure.
    bool MarkSeen(const std::vector<std::string>& uids, std::string& reason);

    // Closes the store; idempotent.
    void Close();

private:
    // Each runs with the mutex held.
    bool OpenFile(const std::string& path, int busyMs, std::string& reason) REQUIRES(m_mutex);
    // OpenFile, the schema and the quick check; m_bDamaged tells a file to set aside.
    bool OpenChecked(const std::string& path, int busyMs, std::string& reason) REQUIRES(m_mutex);
    bool QuickCheck(std::string& reason) REQUIRES(m_mutex);
    // The rows of an open reading transaction.
    bool ReadRows(SStoredMailbox& loaded, std::string& reason) REQUIRES(m_mutex);
    // Notes whether the last error means damage and fills `reason` from it; false.
    bool Failed(const char* what, std::string& reason) REQUIRES(m_mutex);
    std::string InUseReason() const REQUIRES(m_mutex);
    std::string LockFailedReason() const REQUIRES(m_mutex);
    bool PrepareSchema(std::string& reason) REQUIRES(m_mutex);
    bool ReadSchemaVersion(int& version, std::string& reason) REQUIRES(m_mutex);
    // After a failed write: rolls back, and sets a damaged file aside (`reason` then says
    // so). False.
    bool EndFailedWrite(std::string& reason) REQUIRES(m_mutex);
    // Closes, renames the damaged file and its journal aside, and makes a fresh store.
    bool SetAsideAndRecreate(std::string& reason) REQUIRES(m_mutex);
    bool Execute(const char* sql, std::string& reason) REQUIRES(m_mutex);
    // Writes the rows of `mails` that differ from `pOnDisk` (every row when it is null, the
    // table then empty), and removes those beyond.
    bool WriteRows(const CMailArray& mails, const CMailArray* pOnDisk) REQUIRES(m_mutex);
    // SQLite's count of commits by other connections; -1 when it cannot be read.
    std::int64_t DataVersion() const REQUIRES(m_mutex);
    // The file holds `mails` at data version `version` (nothing is remembered when -1).
    void RememberOnDisk(const CMailArray& mails, std::int64_t version) REQUIRES(m_mutex);
    // Whether the write-ahead log beside the file holds anything.
    bool LogHoldsFrames() const REQUIRES(m_mutex);
    // Copies the write-ahead log into the file and empties it, when no other process reads
    // at that moment: every opening of a store rebuilds its index of the log by reading the
    // whole log, so a log left full would cost each later check that much.
    void FoldInLog() REQUIRES(m_mutex);
    // `what` (a marked text naming the store as %1) in the user's language, with SQLite's
    // message of the last error.
    std::string Error(const char* what) const REQUIRES(m_mutex);
    bool IsDamaged() const REQUIRES(m_mutex);

    mutable CMutex m_mutex;
    sqlite3* m_pDb GUARDED_BY(m_mutex) = nullptr;
    std::string m_strPath GUARDED_BY(m_mutex);
    int m_nBusyMs GUARDED_BY(m_mutex) = MAILBOX_STORE_BUSY_MS;
    CFileLock m_lock GUARDED_BY(m_mutex);
    // The file that was opened (device and inode).
    std::optional<std::pair<dev_t, ino_t>> m_identity GUARDED_BY(m_mutex);
    // The last failure found the file damaged.
    bool m_bDamaged GUARDED_BY(m_mutex) = false;
    // The rows the file held after this connection last read or wrote them (sharing the
    // caller's entries), and the data version then: a save compares against them while no
    // other process has written since.
    struct SOnDisk {
        CMailArray mails;
        std::int64_t nVersion = 0;
    };
    std::optional<SOnDisk> m_onDisk GUARDED_BY(m_mutex);
};
