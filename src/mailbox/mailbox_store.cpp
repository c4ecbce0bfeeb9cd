// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/mailbox_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "settings/private_folder.h"

namespace {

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

// The most rows a load makes room for before reading them.
constexpr sqlite3_int64 MAX_RESERVED_ROWS = 1000000;

// One prepared statement, finalised with its scope.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql) {
        m_nPrepare = sqlite3_prepare_v2(db, sql, -1, &m_p, nullptr);
    }
    ~CStatement() { sqlite3_finalize(m_p); }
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
           a.m_bAnnounced == b.m_bAnnounced && a.m_bUnseen == b.m_bUnseen;
}

// FNV-1a, 64 bits: fixed across builds and machines, unlike std::hash.
std::uint64_t StableHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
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

}  // namespace

std::string MailboxStoreFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    return base + "/Rorivivaviz/Larkbell";
}

std::string MailboxStorePath(const std::string& folder, const std::string& topSection,
                             const std::string& server, int port, const std::string& user) {
    const std::string account = server + '\n' + std::to_string(port) + '\n' + user;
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
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath.clear();
}

bool CMailboxStore::Open(const std::string& path, int busyMs, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb != nullptr && m_strPath == path) {
        return true;
    }
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath = path;
    m_nBusyMs = busyMs;
    reason.clear();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!MakePrivateFolders(folder)) {
        reason = "the folder " + folder + " cannot be made";
        m_strPath.clear();
        return false;
    }
    if (OpenFile(path, busyMs, reason) && PrepareSchema(reason)) {
        return true;
    }
    if (IsDamaged() && SetAsideAndRecreate(reason)) {
        return true;
    }
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    m_strPath.clear();
    return false;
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
        reason = Error("cannot be opened");
        return false;
    }
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, busyMs);
    // The log is folded in when the store is next read (FoldInLog), neither on closing nor
    // after a save: a check that saved nothing ends without touching the file, and one that
    // saved does not wait at its end for the file to reach the disk twice.
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_pDb, "main") == 1) {
        reason = "the store " + path + " is read-only";
        return false;
    }
    return true;
}

bool CMailboxStore::PrepareSchema(std::string& reason) {
    int version = 0;
    {
        CStatement query(m_pDb, "PRAGMA user_version");
        if (!query.IsReady() || sqlite3_step(query.Get()) != SQLITE_ROW) {
            reason = Error("cannot be read");
            return false;
        }
        version = sqlite3_column_int(query.Get(), 0);
    }
    if (version > MAILBOX_STORE_SCHEMA) {
        reason = "the store " + m_strPath + " was written by a later version (schema " +
                 std::to_string(version) + ")";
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
    return Execute(SCHEMA_SQL, reason) && Execute("PRAGMA user_version=1", reason);
}

bool CMailboxStore::IsDamaged() const {
    if (m_pDb == nullptr) {
        return false;
    }
    const int code = sqlite3_errcode(m_pDb) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool CMailboxStore::SetAsideAndRecreate(std::string& reason) {
    m_onDisk.reset();
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    const std::string aside = m_strPath + ".corrupt-" + std::to_string(std::time(nullptr));
    if (std::rename(m_strPath.c_str(), aside.c_str()) != 0) {
        reason = "the damaged store " + m_strPath + " cannot be set aside";
        return false;
    }
    // The journal belongs to the damaged file; it must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::rename((m_strPath + suffix).c_str(), (aside + suffix).c_str());
    }
    std::string why;
    if (!OpenFile(m_strPath, m_nBusyMs, why) || !PrepareSchema(why)) {
        reason = "the store " + m_strPath + " was damaged and set aside as " + aside +
                 "; a new one cannot be made: " + why;
        return false;
    }
    reason = "the store " + m_strPath + " was damaged and has been set aside as " + aside;
    return true;
}

bool CMailboxStore::Execute(const char* sql, std::string& reason) {
    if (sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = Error("cannot be written");
        return false;
    }
    return true;
}

std::string CMailboxStore::Error(const char* what) const {
    std::string text = "the store " + m_strPath + " " + what;
    if (m_pDb != nullptr) {
        text += std::string(": ") + sqlite3_errmsg(m_pDb);
    }
    return text;
}

bool CMailboxStore::Load(SStoredMailbox& mailbox, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = "no store is open";
        return false;
    }
    if (LogHoldsFrames()) {
        FoldInLog();
    }
    SStoredMailbox loaded;
    std::int64_t version = -1;
    bool ok = Execute("BEGIN", reason);
    if (ok) {
        CStatement head(m_pDb, "SELECT octets, has_uids FROM mailbox WHERE id = 1");
        int rc = head.IsReady() ? sqlite3_step(head.Get()) : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            loaded.qwOctets = static_cast<std::uint64_t>(sqlite3_column_int64(head.Get(), 0));
            loaded.bHasUids = sqlite3_column_int(head.Get(), 1) != 0;
        } else if (rc != SQLITE_DONE) {
            ok = false;
        }
        CStatement last(m_pDb, "SELECT max(position) FROM messages");
        if (last.IsReady() && sqlite3_step(last.Get()) == SQLITE_ROW) {
            // Positions run from 1 without gaps: room for every row at once, within reason
            // for a damaged file.
            const sqlite3_int64 count = sqlite3_column_int64(last.Get(), 0);
            loaded.mails.Reserve(
                static_cast<std::size_t>(std::clamp<sqlite3_int64>(count, 0, MAX_RESERVED_ROWS)));
        }
        CStatement rows(m_pDb,
                        "SELECT uid, sender, subject, date, size, first_seen, announced, seen "
                        "FROM messages ORDER BY position");
        while (ok && (rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
            CMailEntry entry;
            entry.m_strUid = rows.Bytes(0);
            entry.Set(rows.Bytes(1), rows.Bytes(2), rows.Bytes(3),
                      static_cast<std::uint32_t>(sqlite3_column_int64(rows.Get(), 4)));
            entry.m_nFirstSeen = sqlite3_column_int64(rows.Get(), 5);
            entry.m_bAnnounced = sqlite3_column_int(rows.Get(), 6) != 0;
            entry.m_bUnseen = sqlite3_column_int(rows.Get(), 7) == 0;
            loaded.mails.Append(std::move(entry));
        }
        if (ok && (!rows.IsReady() || rc != SQLITE_DONE)) {
            ok = false;
        }
        // Within the reading transaction: the version of the rows just read.
        version = DataVersion();
        if (!ok) {
            reason = Error("cannot be read");
        }
    }
    const bool damaged = !ok && IsDamaged();
    sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr);
    if (damaged) {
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

bool CMailboxStore::Save(const SStoredMailbox& mailbox, std::string& reason) {
    CMutexLock lock(m_mutex);
    if (m_pDb == nullptr) {
        reason = "no store is open";
        return false;
    }
    if (!Execute("BEGIN IMMEDIATE", reason)) {
        return false;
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
    m_onDisk.reset();
    if (ok) {
        return false;
    }
    reason = Error("cannot be written");
    sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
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
                      "first_seen, announced, seen) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
        reason = "no store is open";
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
            reason = Error("cannot be written");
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
        reason = "no store is open";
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
