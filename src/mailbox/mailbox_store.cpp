// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/mailbox_store.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "res/translation.h"
#include "settings/private_folder.h"
#include "settings/state_folder.h"

namespace {

// The CHECK holds mailbox to a single row, which Save replaces by its id. IF NOT EXISTS lets a
// creation that was cut short run again.
constexpr const char* SCHEMA_SQL =
    "CREATE TABLE IF NOT EXISTS mailbox("
    "  id INTEGER PRIMARY KEY CHECK (id = 1),"
    "  octets INTEGER NOT NULL,"
    "  has_uids INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS messages("
    "  position INTEGER PRIMARY KEY,"
    "  uid BLOB NOT NULL,"
    "  sender BLOB NOT NULL,"
    "  subject BLOB NOT NULL,"
    "  date BLOB NOT NULL,"
    "  size INTEGER NOT NULL,"
    "  first_seen INTEGER NOT NULL,"
    "  announced INTEGER NOT NULL,"
    "  seen INTEGER NOT NULL);";

// Schema 2: the raw values of the texts that needed decoding, and whether they were read
// without the module that decodes them.
constexpr const char* RAW_VALUES_SQL =
    "ALTER TABLE messages ADD COLUMN raw_sender BLOB NOT NULL DEFAULT x'';"
    "ALTER TABLE messages ADD COLUMN raw_subject BLOB NOT NULL DEFAULT x'';"
    "ALTER TABLE messages ADD COLUMN raw_date BLOB NOT NULL DEFAULT x'';"
    "ALTER TABLE messages ADD COLUMN undecoded INTEGER NOT NULL DEFAULT 0;";

// How many numbered names a damaged file may try before it is given up.
constexpr int MAX_ASIDE_ATTEMPTS = 1000;

// One prepared statement, finalised with its scope.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql) {
        // A failed prepare leaves m_p null; the caller learns of it from IsReady, and finalising
        // null does nothing.
        m_nPrepare = sqlite3_prepare_v2(db, sql, -1, &m_p, nullptr);
    }
    ~CStatement() { sqlite3_finalize(m_p); }
    // A copy would finalise the same statement a second time.
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    bool IsReady() const { return m_nPrepare == SQLITE_OK && m_p != nullptr; }
    sqlite3_stmt* Get() const { return m_p; }

    // Binds bytes (never read as text, so that any byte survives).
    // Not copied: `bytes` must stay as they are until the statement has been stepped.
    void BindBytes(int index, const std::string& bytes) {
        sqlite3_bind_blob(m_p, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    std::string Bytes(int column) const {
        const void* data = sqlite3_column_blob(m_p, column);
        const int size = sqlite3_column_bytes(m_p, column);
        return data == nullptr
                   ? std::string()
                   : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

private:
    sqlite3_stmt* m_p = nullptr;
    int m_nPrepare = SQLITE_ERROR;
};

// Whether two entries give the same row of the messages table.
bool SameStoredRow(const CMailEntry& a, const CMailEntry& b) {
    return a.m_strUid == b.m_strUid && a.m_strFrom == b.m_strFrom &&
           a.m_strSubject == b.m_strSubject && a.m_strDate == b.m_strDate &&
           a.m_dwSize == b.m_dwSize && a.m_nFirstSeen == b.m_nFirstSeen &&
           a.m_bAnnounced == b.m_bAnnounced && a.m_bUnseen == b.m_bUnseen &&
           a.m_strRawFrom == b.m_strRawFrom && a.m_strRawSubject == b.m_strRawSubject &&
           a.m_strRawDate == b.m_strRawDate && a.m_bUndecoded == b.m_bUndecoded;
}

// FNV-1a, 64 bits: fixed across builds and machines, unlike std::hash.
std::uint64_t StableHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be sign-extended and change the upper
        // bits too; the cast keeps the hash, and so the file name, the same on all machines.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Creates the file owner-only before SQLite opens it, and narrows a wider existing mode;
// SQLite gives its journal files the mode of the database file.
void MakeFilePrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        // Only a mode that differs is changed: a check that saves nothing leaves the file as
        // it was, its inode's change time too.
        struct stat info {};
        if (::fstat(fd, &info) != 0 || (info.st_mode & 07777) != 0600) {
            ::fchmod(fd, 0600);
        }
        ::close(fd);
    }
}

// Renames `from` to `to` unless `to` exists: never over another file, also when another
// process sets aside at the same moment. 0, or the error number.
int RenameExclusively(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link is made only where no file is.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

// The file's identity, to tell when another process has replaced it; nothing when absent.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return std::make_pair(info.st_dev, info.st_ino);
}

}  // namespace

std::string MailboxStoreLockPath(const std::string& storePath) {
    return storePath + ".lock";
}

std::string MailboxStoreFolder() {
    return StateFolder();
}

std::string MailboxStorePath(const std::string& folder, const std::string& topSection,
                             const std::string& server, int port, const std::string& user) {
    // The line breaks keep the parts apart: without them server "h1" with port 10 and server "h"
    // with port 110 would both begin "h110".
    const std::string account = server + '\n' + std::to_string(port) + '\n' + user;
    // Sixteen hex digits, zero-padded, and the closing NUL.
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(StableHash(account)));
    return folder + "/" + topSection + "-" + digits + ".sqlite";
}

CMailboxStore::~CMailboxStore() {
    Close();
}

bool CMailboxStore::IsOpen() const {
    CMutexLock lock(m_mutex);
    return m_pDb != nullptr;
}

std::string CMailboxStore::Path() const {
    CMutexLock lock(m_mutex);
    return m_strPath;
}

void CMailboxStore::Close() {
    CMutexLock lock(m_mutex);
    m_lock.Unlock();
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath.clear();
}

bool CMailboxStore::Open(const std::string& path, int busyMs, std::string& reason) {
    CMutexLock lock(m_mutex);
    reason.clear();
    // Another process may have set the file aside since: the connection would go on writing
    // into the file under its new name.
    if (m_pDb != nullptr && m_strPath == path && FileIdentity(path) == m_identity) {
        return true;
    }
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath = path;
    m_nBusyMs = busyMs;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!MakePrivateFolders(folder)) {
        reason = TranslateWith("Store", QT_TRANSLATE_NOOP("Store", "the folder %1 cannot be made"),
                               {folder});
        m_strPath.clear();
        return false;
    }
    // A store that is there and sound is opened beside any other process; making one and
    // setting one aside are done by one process at a time, under the lock: two that meet one
    // damaged file must not both take it for theirs.
    std::error_code error;
    const bool bThere = std::filesystem::file_size(path, error) > 0 && !error;
    if (bThere && !m_lock.IsHeld()) {
        if (OpenChecked(path, busyMs, reason)) {
            m_identity = FileIdentity(path);
            return true;
        }
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        // Damage, or a file that another process is setting aside under us (an I/O error as
        // its journal moves): either way the answer is decided again under the lock.
        reason.clear();
    }
    CFileLock opening;
    if (!m_lock.IsHeld()) {
        const int locked = opening.Lock(MailboxStoreLockPath(path), busyMs);
        if (locked != FILE_LOCK_TAKEN) {
            reason = locked == FILE_LOCK_BUSY ? InUseReason() : LockFailedReason();
            m_strPath.clear();
            return false;
        }
    }
    if (OpenChecked(path, busyMs, reason)) {
        m_identity = FileIdentity(path);
        return true;
    }
    if (m_bDamaged && SetAsideAndRecreate(reason)) {
        m_identity = FileIdentity(path);
        return true;
    }
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath.clear();
    return false;
}

bool CMailboxStore::OpenChecked(const std::string& path, int busyMs, std::string& reason) {
    m_bDamaged = false;
    // A file of no bytes is what a crash can leave while a store is made (its making holds
    // the lock): SQLite would take it for an empty store and say nothing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) == 0 && !error) {
        m_bDamaged = true;
        reason =
            TranslateWith("Store", QT_TRANSLATE_NOOP("Store", "the store %1 is empty"), {path});
        return false;
    }
    if (!OpenFile(path, busyMs, reason) || !PrepareSchema(reason)) {
        m_bDamaged = IsDamaged();
        return false;
    }
    return QuickCheck(reason);
}

bool CMailboxStore::QuickCheck(std::string& reason) {
    // Reads every page once, without the cross-checks of indexes that a full check adds:
    // cheap enough for every opening, and it finds a page that lost its contents wherever
    // it is, not only where a later read happens to look.
    CStatement check(m_pDb, "PRAGMA quick_check(1)");
    const int rc = check.IsReady() ? sqlite3_step(check.Get()) : SQLITE_ERROR;
    if (rc == SQLITE_ROW && check.Bytes(0) == "ok") {
        return true;
    }
    m_bDamaged = rc == SQLITE_ROW || IsDamaged();
    reason = rc == SQLITE_ROW
                 ? TranslateWith("Store", QT_TRANSLATE_NOOP("Store", "the store %1 is damaged: %2"),
                                 {m_strPath, check.Bytes(0)})
                 : Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be read"));
    return false;
}

std::string CMailboxStore::InUseReason() const {
    return TranslateWith(
        "Store",
        QT_TRANSLATE_NOOP("Store", "the store %1 is in use by another check for longer than %2 ms"),
        {m_strPath, std::to_string(m_nBusyMs)});
}

std::string CMailboxStore::LockFailedReason() const {
    if (errno == EROFS) {
        return TranslateWith("Store",
                             QT_TRANSLATE_NOOP("Store", "the store %1 is on a read-only disk"),
                             {m_strPath});
    }
    return TranslateWith("Store",
                         QT_TRANSLATE_NOOP("Store", "the lock file %1 cannot be opened: %2"),
                         {MailboxStoreLockPath(m_strPath), std::strerror(errno)});
}

int CMailboxStore::Lock(int waitMs, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = Translate("Store", QT_TRANSLATE_NOOP("Store", "no store is open"));
        return FILE_LOCK_FAILED;
    }
    if (m_lock.IsHeld()) {
        return FILE_LOCK_TAKEN;
    }
    const int locked = m_lock.Lock(MailboxStoreLockPath(m_strPath), waitMs);
    if (locked == FILE_LOCK_BUSY) {
        reason = InUseReason();
    } else if (locked == FILE_LOCK_FAILED) {
        reason = LockFailedReason();
    }
    return locked;
}

void CMailboxStore::Unlock() {
    CMutexLock lock(m_mutex);
    m_lock.Unlock();
}

bool CMailboxStore::IsUnchangedSinceRead() const {
    CMutexLock lock(m_mutex);
    return m_pDb != nullptr && m_onDisk && DataVersion() == m_onDisk->nVersion;
}

bool CMailboxStore::IsLocked() const {
    CMutexLock lock(m_mutex);
    return m_lock.IsHeld();
}

bool CMailboxStore::OpenFile(const std::string& path, int busyMs, std::string& reason) {
    MakeFilePrivate(path);
    sqlite3* db = nullptr;
    // SQLite's own count of its memory takes a global lock at every allocation; nothing
    // here reads it. Set once, before SQLite starts (a later call is refused, harmlessly).
    static const bool bConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    static_cast<void>(bConfigured);
    const int rc = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    m_pDb = db;
    if (rc != SQLITE_OK) {
        reason = Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be opened"));
        return false;
    }
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, busyMs);
    // The log is folded in when the store is next read (FoldInLog), neither on closing nor
    // after a save: a check that saved nothing ends without touching the file, and one that
    // saved does not wait at its end for the file to reach the disk twice.
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_pDb, "main") == 1) {
        reason =
            TranslateWith("Store", QT_TRANSLATE_NOOP("Store", "the store %1 is read-only"), {path});
        return false;
    }
    return true;
}

bool CMailboxStore::ReadSchemaVersion(int& version, std::string& reason) {
    CStatement query(m_pDb, "PRAGMA user_version");
    if (!query.IsReady() || sqlite3_step(query.Get()) != SQLITE_ROW) {
        reason = Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be read"));
        return false;
    }
    version = sqlite3_column_int(query.Get(), 0);
    return true;
}

bool CMailboxStore::PrepareSchema(std::string& reason) {
    int version = 0;
    if (!ReadSchemaVersion(version, reason)) {
        return false;
    }
    if (version > MAILBOX_STORE_SCHEMA) {
        reason = TranslateWith(
            "Store",
            QT_TRANSLATE_NOOP("Store", "the store %1 was written by a later version (schema %2)"),
            {m_strPath, std::to_string(version)});
        return false;
    }
    // A store that exists is only read here, so that an unchanged check writes nothing.
    // NORMAL: with the write-ahead log a crash can cost the last listing, never the file.
    // A small page cache: the listing is read and written once, in order, into the list that
    // holds it, so a larger cache would only keep a second copy of it.
    if (!Execute("PRAGMA journal_mode=WAL", reason) ||
        !Execute("PRAGMA synchronous=NORMAL", reason) ||
        !Execute("PRAGMA cache_size=-256", reason)) {
        return false;
    }
    if (version == MAILBOX_STORE_SCHEMA) {
        return true;
    }
    // A new file, or one of schema 1 gaining the raw values: all of it or nothing. The version
    // is read again once no one else can write: another process may have done it meanwhile.
    if (!Execute("BEGIN IMMEDIATE", reason) || !ReadSchemaVersion(version, reason)) {
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (version >= MAILBOX_STORE_SCHEMA) {
        return Execute("COMMIT", reason);
    }
    const std::string upgrade = std::string(version < 1 ? SCHEMA_SQL : "") + RAW_VALUES_SQL +
                                "PRAGMA user_version=" + std::to_string(MAILBOX_STORE_SCHEMA) +
                                ";COMMIT;";
    if (!Execute(upgrade.c_str(), reason)) {
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool CMailboxStore::IsDamaged() const {
    if (m_pDb == nullptr) {
        return false;
    }
    // Extended codes carry the basic one in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(m_pDb) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool CMailboxStore::Failed(const char* what, std::string& reason) {
    // Taken at once: any later statement, even the end of the transaction, clears it.
    m_bDamaged = IsDamaged();
    reason = Error(what);
    return false;
}

bool CMailboxStore::SetAsideAndRecreate(std::string& reason) {
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_bDamaged = false;
    // A name no other file has, taken without replacing one: the time and this process's id,
    // then a number counting up should that be taken too. Such files are never overwritten.
    const std::string base = m_strPath + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" +
                             std::to_string(::getpid());
    std::string aside = base;
    int error = RenameExclusively(m_strPath, aside);
    for (int i = 2; error == EEXIST && i <= MAX_ASIDE_ATTEMPTS; ++i) {
        aside = base + "-" + std::to_string(i);
        error = RenameExclusively(m_strPath, aside);
    }
    if (error != 0) {
        reason = TranslateWith(
            "Store", QT_TRANSLATE_NOOP("Store", "the damaged store %1 cannot be set aside: %2"),
            {m_strPath, std::strerror(error)});
        return false;
    }
    // The journal belongs to the damaged file; it must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        RenameExclusively(m_strPath + suffix, aside + suffix);
        // One that could not follow is no use to the new store either.
        ::unlink((m_strPath + suffix).c_str());
    }
    std::string why;
    if (!OpenFile(m_strPath, m_nBusyMs, why) || !PrepareSchema(why)) {
        reason = TranslateWith(
            "Store",
            QT_TRANSLATE_NOOP(
                "Store",
                "the store %1 was damaged and set aside as %2; a new one cannot be made: %3"),
            {m_strPath, aside, why});
        return false;
    }
    reason = TranslateWith(
        "Store",
        QT_TRANSLATE_NOOP("Store", "the store %1 was damaged and has been set aside as %2"),
        {m_strPath, aside});
    m_identity = FileIdentity(m_strPath);
    return true;
}

bool CMailboxStore::Execute(const char* sql, std::string& reason) {
    if (sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be written"));
        return false;
    }
    return true;
}

std::string CMailboxStore::Error(const char* what) const {
    // `what` names the store as %1.
    std::string text = TranslateWith("Store", what, {m_strPath});
    if (m_pDb != nullptr) {
        text += std::string(": ") + sqlite3_errmsg(m_pDb);
    }
    return text;
}

bool CMailboxStore::Load(SStoredMailbox& mailbox, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = Translate("Store", QT_TRANSLATE_NOOP("Store", "no store is open"));
        return false;
    }
    if (LogHoldsFrames()) {
        FoldInLog();
    }
    SStoredMailbox loaded;
    std::int64_t version = -1;
    m_bDamaged = false;
    bool ok = Execute("BEGIN", reason) && ReadRows(loaded, reason);
    if (ok) {
        // Within the reading transaction: the version of the rows just read.
        version = DataVersion();
    }
    sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr);
    if (m_bDamaged) {
        std::string why;
        // The damage found now is set aside like one found on opening; this check goes on
        // without the memory, the next one starts from the fresh store.
        SetAsideAndRecreate(why);
        reason = why;
    }
    if (ok) {
        RememberOnDisk(loaded.mails, version);
        mailbox = std::move(loaded);
    }
    return ok;
}

bool CMailboxStore::ReadRows(SStoredMailbox& loaded, std::string& reason) {
    CStatement head(m_pDb, "SELECT octets, has_uids FROM mailbox WHERE id = 1");
    int rc = head.IsReady() ? sqlite3_step(head.Get()) : SQLITE_ERROR;
    if (rc == SQLITE_ROW) {
        loaded.qwOctets = static_cast<std::uint64_t>(sqlite3_column_int64(head.Get(), 0));
        loaded.bHasUids = sqlite3_column_int(head.Get(), 1) != 0;
    } else if (rc != SQLITE_DONE) {
        return Failed(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be read"), reason);
    }
    // Room for the rows that are there, however the file numbers them.
    CStatement count(m_pDb, "SELECT count(*) FROM messages");
    if (!count.IsReady() || sqlite3_step(count.Get()) != SQLITE_ROW) {
        return Failed(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be read"), reason);
    }
    loaded.mails.Reserve(static_cast<std::size_t>(sqlite3_column_int64(count.Get(), 0)));
    CStatement rows(m_pDb,
                    "SELECT uid, sender, subject, date, size, first_seen, announced, seen, "
                    "raw_sender, raw_subject, raw_date, undecoded "
                    "FROM messages ORDER BY position");
    while (rows.IsReady() && (rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
        CMailEntry entry;
        entry.m_strUid = rows.Bytes(0);
        entry.Set(rows.Bytes(1), rows.Bytes(2), rows.Bytes(3),
                  static_cast<std::uint32_t>(sqlite3_column_int64(rows.Get(), 4)));
        entry.m_nFirstSeen = sqlite3_column_int64(rows.Get(), 5);
        entry.m_bAnnounced = sqlite3_column_int(rows.Get(), 6) != 0;
        entry.m_bUnseen = sqlite3_column_int(rows.Get(), 7) == 0;
        entry.m_strRawFrom = rows.Bytes(8);
        entry.m_strRawSubject = rows.Bytes(9);
        entry.m_strRawDate = rows.Bytes(10);
        entry.m_bUndecoded = sqlite3_column_int(rows.Get(), 11) != 0;
        loaded.mails.Append(std::move(entry));
    }
    if (!rows.IsReady() || rc != SQLITE_DONE) {
        return Failed(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be read"), reason);
    }
    return true;
}

bool CMailboxStore::Save(const SStoredMailbox& mailbox, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = Translate("Store", QT_TRANSLATE_NOOP("Store", "no store is open"));
        return false;
    }
    if (!Execute("BEGIN IMMEDIATE", reason)) {
        return EndFailedWrite(reason);
    }
    // Only the rows that differ from the file's are written when this connection knows what
    // the file holds: an arrival then writes one row, not the whole listing again.
    // Read inside the transaction: no one else can commit until it ends.
    const std::int64_t version = DataVersion();
    const CMailArray* pOnDisk =
        m_onDisk && version >= 0 && version == m_onDisk->nVersion ? &m_onDisk->mails : nullptr;
    bool ok = pOnDisk != nullptr || Execute("DELETE FROM messages", reason);
    if (ok) {
        CStatement head(m_pDb,
                        "INSERT OR REPLACE INTO mailbox(id, octets, has_uids) VALUES(1, ?, ?)");
        sqlite3_bind_int64(head.Get(), 1, static_cast<sqlite3_int64>(mailbox.qwOctets));
        sqlite3_bind_int(head.Get(), 2, mailbox.bHasUids ? 1 : 0);
        ok = head.IsReady() && sqlite3_step(head.Get()) == SQLITE_DONE;
    }
    if (ok) {
        ok = WriteRows(mailbox.mails, pOnDisk);
    }
    if (ok && Execute("COMMIT", reason)) {
        RememberOnDisk(mailbox.mails, version);
        return true;
    }
    if (!ok) {
        reason = Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be written"));
    }
    return EndFailedWrite(reason);
}

bool CMailboxStore::EndFailedWrite(std::string& reason) {
    m_onDisk.reset();
    // Read before the rollback clears it.
    m_bDamaged = IsDamaged();
    // A refused commit leaves the transaction open on some errors (a full disk).
    sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_bDamaged) {
        // Damage that a write runs into is set aside like damage found on opening; the
        // caller saves its listing into the fresh store next time.
        std::string why;
        SetAsideAndRecreate(why);
        reason = why;
    }
    return false;
}

bool CMailboxStore::WriteRows(const CMailArray& mails, const CMailArray* pOnDisk) {
    const std::size_t kept = pOnDisk != nullptr ? std::min(pOnDisk->GetSize(), mails.GetSize()) : 0;
    if (pOnDisk != nullptr && pOnDisk->GetSize() > mails.GetSize()) {
        CStatement trim(m_pDb, "DELETE FROM messages WHERE position > ?");
        sqlite3_bind_int64(trim.Get(), 1, static_cast<sqlite3_int64>(mails.GetSize()));
        if (!trim.IsReady() || sqlite3_step(trim.Get()) != SQLITE_DONE) {
            return false;
        }
    }
    CStatement insert(m_pDb,
                      "INSERT OR REPLACE INTO messages(position, uid, sender, subject, date, size, "
                      "first_seen, announced, seen, raw_sender, raw_subject, raw_date, undecoded) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.IsReady()) {
        return false;
    }
    for (std::size_t i = 0; i < mails.GetSize(); ++i) {
        const CMailEntry& mail = mails.At(i);
        if (i < kept && SameStoredRow(mail, pOnDisk->At(i))) {
            continue;
        }
        sqlite3_bind_int64(insert.Get(), 1, static_cast<sqlite3_int64>(i + 1));
        insert.BindBytes(2, mail.m_strUid);
        insert.BindBytes(3, mail.m_strFrom);
        insert.BindBytes(4, mail.m_strSubject);
        insert.BindBytes(5, mail.m_strDate);
        sqlite3_bind_int64(insert.Get(), 6, mail.m_dwSize);
        sqlite3_bind_int64(insert.Get(), 7, mail.m_nFirstSeen);
        sqlite3_bind_int(insert.Get(), 8, mail.m_bAnnounced ? 1 : 0);
        sqlite3_bind_int(insert.Get(), 9, mail.m_bUnseen ? 0 : 1);
        insert.BindBytes(10, mail.m_strRawFrom);
        insert.BindBytes(11, mail.m_strRawSubject);
        insert.BindBytes(12, mail.m_strRawDate);
        sqlite3_bind_int(insert.Get(), 13, mail.m_bUndecoded ? 1 : 0);
        if (sqlite3_step(insert.Get()) != SQLITE_DONE) {
            return false;
        }
        sqlite3_reset(insert.Get());
    }
    return true;
}

std::int64_t CMailboxStore::DataVersion() const {
    CStatement query(m_pDb, "PRAGMA data_version");
    if (!query.IsReady() || sqlite3_step(query.Get()) != SQLITE_ROW) {
        return -1;
    }
    return sqlite3_column_int64(query.Get(), 0);
}

void CMailboxStore::RememberOnDisk(const CMailArray& mails, std::int64_t version) {
    if (version < 0) {
        m_onDisk.reset();
        return;
    }
    m_onDisk = SOnDisk{mails, version};
}

bool CMailboxStore::LogHoldsFrames() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_strPath + "-wal", error);
    return !error && size > 0;
}

void CMailboxStore::FoldInLog() {
    // Without waiting for anyone: a reader of the window keeps the log, and the next opening
    // reads it back as it would have anyway.
    sqlite3_busy_timeout(m_pDb, 0);
    sqlite3_wal_checkpoint_v2(m_pDb, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_pDb, m_nBusyMs);
}

bool CMailboxStore::MarkSeen(const std::vector<std::string>& uids, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = Translate("Store", QT_TRANSLATE_NOOP("Store", "no store is open"));
        return false;
    }
    if (!Execute("BEGIN IMMEDIATE", reason)) {
        m_onDisk.reset();
        return false;
    }
    {
        CStatement mark(m_pDb, "UPDATE messages SET seen = 1 WHERE uid = ? AND seen = 0");
        bool ok = mark.IsReady();
        for (std::size_t i = 0; ok && i < uids.size(); ++i) {
            mark.BindBytes(1, uids[i]);
            ok = sqlite3_step(mark.Get()) == SQLITE_DONE;
            sqlite3_reset(mark.Get());
        }
        if (!ok) {
            reason = Error(QT_TRANSLATE_NOOP("Store", "the store %1 cannot be written"));
        }
        if (!ok || !Execute("COMMIT", reason)) {
            sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
            m_onDisk.reset();
            return false;
        }
    }
    if (m_onDisk) {
        for (std::size_t i = 0; i < m_onDisk->mails.GetSize(); ++i) {
            const CMailEntry& mail = m_onDisk->mails.At(i);
            if (mail.m_bUnseen &&
                std::find(uids.begin(), uids.end(), mail.m_strUid) != uids.end()) {
                m_onDisk->mails.ElementAt(i).m_bUnseen = false;
            }
        }
    }
    return true;
}

bool CMailboxStore::MarkAllSeen(std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = Translate("Store", QT_TRANSLATE_NOOP("Store", "no store is open"));
        return false;
    }
    if (!Execute("UPDATE messages SET seen = 1 WHERE seen = 0", reason)) {
        m_onDisk.reset();
        return false;
    }
    if (m_onDisk) {
        for (std::size_t i = 0; i < m_onDisk->mails.GetSize(); ++i) {
            if (m_onDisk->mails.At(i).m_bUnseen) {
                m_onDisk->mails.ElementAt(i).m_bUnseen = false;
            }
        }
    }
    return true;
}
