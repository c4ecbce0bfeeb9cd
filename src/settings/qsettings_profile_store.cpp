// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qsettings_profile_store.h"

#include <QtGlobal>

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/bounded_file.h"
#include "platform/file_descriptor_io.h"
#include "res/translation.h"
#include "settings/private_folder.h"
#include "settings/setting_descriptor.h"

namespace {

// QSettings separates groups with "/"; our sections use backslashes.
std::string KeyOf(const std::string& section, const std::string& name) {
    // "Settings\\POP" and "Password" give "Settings/POP/Password". The value map and both pending
    // maps share this form of key with CIniDocument.
    std::string key = section;
    for (char& c : key) {
        if (c == '\\') {
            c = '/';
        }
    }
    return key + "/" + name;
}

std::string HomeFolder() {
    const char* pszHome = std::getenv("HOME");
    // A relative HOME is ignored, as it would make the place of the settings depend on the working
    // directory. The user database comes next, and the root folder last.
    if (pszHome != nullptr && *pszHome == '/') {
        return pszHome;
    }
    const passwd* pEntry = ::getpwuid(::getuid());
    return pEntry != nullptr && pEntry->pw_dir != nullptr ? pEntry->pw_dir : "/";
}

// A plain decimal 32-bit integer, as QSettings writes one: optional "-" and digits.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') {
        digits.remove_prefix(1);
    }
    // Checked first because from_chars stops at the first character that does not fit and would
    // read "12ab" as 12.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t nValue = 0;
    // Parses the whole text with its sign, so -2147483648 is accepted while 2147483648 is out of
    // range and gives nullopt.
    if (std::from_chars(text.data(), text.data() + text.size(), nValue).ec != std::errc()) {
        return std::nullopt;
    }
    return nValue;
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// A new file beside a settings file, removed with the object unless it was renamed over it.
class CNewFile {
public:
    // A new file (mode 0600 from the start) in `folder` holding `bytes`; Path() is empty when
    // that failed.
    CNewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
        // The file is made in the target's own folder because rename cannot cross file systems.
        std::string pattern = folder + "/." + name + ".XXXXXX";
        // mkostemp replaces the six X in `pattern` with the name it chose.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Set before the writing, so that Remove finds the file when a later step fails.
        m_strPath = pattern;
        // The umask may have taken bits from the mode at creation; fchmod sets exactly 0600.
        const bool bWritten = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes);
        // close stands first so that it runs in either case. Its failure counts as a failed write,
        // because some file systems report a write error only then.
        if (::close(fd) != 0 || !bWritten) {
            Remove();
        }
    }
    ~CNewFile() { Remove(); }
    CNewFile(const CNewFile&) = delete;
    CNewFile& operator=(const CNewFile&) = delete;

    const std::string& Path() const { return m_strPath; }

    // Puts the file in place of `target` at once; false when that failed.
    bool RenameOver(const std::string& target) {
        // rename swaps the file in one step, so a reader sees the old content or the new, never a
        // part. After a failure the path is kept and the destructor removes the file.
        if (m_strPath.empty() || ::rename(m_strPath.c_str(), target.c_str()) != 0) {
            return false;
        }
        // The temporary name is gone now; clearing it leaves the destructor nothing to remove.
        m_strPath.clear();
        return true;
    }

private:
    void Remove() {
        if (!m_strPath.empty()) {
            ::unlink(m_strPath.c_str());
            m_strPath.clear();
        }
    }

    std::string m_strPath;
};

// At most this many unparsable lines are named; the rest are counted.
constexpr std::size_t NAMED_LINES = 5;

std::string ParseNoteOf(const std::string& path, const std::vector<std::size_t>& lines) {
    if (lines.empty()) {
        return std::string();
    }
    std::string numbers;
    // Seven bad lines, for example, give five numbers and then " and 2 more".
    for (std::size_t i = 0; i < lines.size() && i < NAMED_LINES; ++i) {
        numbers += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    }
    if (lines.size() > NAMED_LINES) {
        numbers += TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", " and %1 more"),
                                 {std::to_string(lines.size() - NAMED_LINES)});
    }
    const bool bOne = lines.size() == 1;
    return bOne ? TranslateWith(
                      "Settings",
                      QT_TRANSLATE_NOOP(
                          "Settings",
                          "the settings file %1 has a line that cannot be read (line %2): neither "
                          "a setting with \"=\", a [section] nor a ;comment; it is skipped and "
                          "kept as it is; correct or remove it in an editor"),
                      {path, numbers})
                : TranslateWith(
                      "Settings",
                      QT_TRANSLATE_NOOP(
                          "Settings",
                          "the settings file %1 has lines that cannot be read (line %2): neither a "
                          "setting with \"=\", a [section] nor a ;comment; they are skipped and "
                          "kept as they are; correct or remove them in an editor"),
                      {path, numbers});
}

// The exclusive lock of the writers of one settings file: flock on a lock file beside it,
// which stays (removing it would let a waiting writer lock a file nobody else sees). The
// kernel lets the next writer in the moment one ends, also when it died.
class CWriteLock {
public:
    explicit CWriteLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // Waits until the lock is free. A signal only repeats the wait; any other error closes the
        // file, and Held then returns false.
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    // Closing the descriptor releases the lock; the lock file itself stays.
    ~CWriteLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CWriteLock(const CWriteLock&) = delete;
    CWriteLock& operator=(const CWriteLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The file the settings live in: the target when the path is a link (a dotfiles folder), so
// the link stays a link.
std::string WrittenPath(const std::string& path) {
    std::error_code error;
    // Without this step the rename in Flush would replace the link with a plain file. When the
    // target cannot be resolved, the path is used as given.
    if (std::filesystem::is_symlink(path, error)) {
        const auto target = std::filesystem::weakly_canonical(path, error);
        if (!error) {
            return target.string();
        }
    }
    return path;
}

}  // namespace

std::string SettingsFilePath() {
    // Like HOME, a relative XDG_CONFIG_HOME is ignored and the default folder is taken.
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string folder =
        pszConfig != nullptr && *pszConfig == '/' ? pszConfig : HomeFolder() + "/.config";
    return folder + "/Rorivivaviz/Larkbell.conf";
}

CQSettingsProfileStore::CQSettingsProfileStore() : CQSettingsProfileStore(SettingsFilePath()) {}

std::string SettingsReadProblem(const std::string& path, int nResult, int nErrno) {
    const std::string name =
        TranslateWith("Settings", QT_TRANSLATE_NOOP("Settings", "the settings file %1"), {path});
    switch (nResult) {
        case BOUNDED_READ_NOT_REGULAR:
            return TranslateWith(
                "Settings",
                QT_TRANSLATE_NOOP(
                    "Settings",
                    "%1 is not a regular file, so it is not read; put the settings file there, or "
                    "move what is there away to start from the defaults"),
                {name});
        case BOUNDED_READ_TOO_LARGE:
            return TranslateWith(
                "Settings",
                QT_TRANSLATE_NOOP(
                    "Settings",
                    "%1 is larger than 1 MiB, which no settings file is, so it is not read; put "
                    "the right file there, or move this one away to start from the defaults"),
                {name});
        // The only case that uses nErrno; for the two above the result code already tells the
        // reason.
        default:
            return TranslateWith(
                "Settings",
                QT_TRANSLATE_NOOP("Settings",
                                  "%1 cannot be read (%2); make it readable for its owner, or move "
                                  "it away to start from the defaults"),
                {name, std::strerror(nErrno)});
    }
}

CQSettingsProfileStore::CQSettingsProfileStore(const std::string& filePath)
    : m_strFilePath(filePath) {
    SBoundedRead read = ReadBoundedFile(m_strFilePath, MAX_SETTINGS_FILE_BYTES);
    // A missing file is no problem: the maps stay empty, and each Get returns the caller's
    // default.
    if (read.nResult == BOUNDED_READ_MISSING) {
        return;
    }
    // The values stay empty here too, but ReadProblem is set, and OpenProfile refuses the profile
    // because of it.
    if (read.nResult != BOUNDED_READ_OK) {
        m_strReadProblem = SettingsReadProblem(m_strFilePath, read.nResult, read.nErrno);
        return;
    }
    // The document is not kept. Flush parses the file afresh and applies only the pending changes
    // to it.
    const CIniDocument document(std::move(read.bytes));
    m_values = document.Values();
    m_strParseNote = ParseNoteOf(m_strFilePath, document.UnparsedLines());
}

CQSettingsProfileStore::~CQSettingsProfileStore() {
    // The last chance to save what is pending; the result is dropped, as a destructor has nobody
    // to report it to.
    Flush();
}

std::int32_t CQSettingsProfileStore::GetProfileInt(const std::string& section,
                                                   const std::string& name,
                                                   std::int32_t nDefault) const {
    const auto it = m_values.find(KeyOf(section, name));
    // A list or another kind of value that a hand-edited file produced reads as the default.
    if (it == m_values.end() || it->second.kind != SIniValue::EKind::TEXT) {
        return nDefault;
    }
    // A text that is no 32-bit integer, such as "abc" or "3000000000", also gives the default.
    return ParseInt32(it->second.text).value_or(nDefault);
}

std::string CQSettingsProfileStore::GetProfileString(const std::string& section,
                                                     const std::string& name,
                                                     const std::string& strDefault) const {
    const auto it = m_values.find(KeyOf(section, name));
    // Less strict than GetProfileInt: only the kind OTHER is turned down here, not everything
    // besides TEXT.
    if (it == m_values.end() || it->second.kind == SIniValue::EKind::OTHER) {
        return strDefault;
    }
    return it->second.text;
}

bool CQSettingsProfileStore::WriteProfileInt(const std::string& section, const std::string& name,
                                             std::int32_t nValue) {
    const std::string key = KeyOf(section, name);
    // Each write goes to two maps: m_values answers the Get calls at once, while m_pending holds
    // the text in file form until a Flush succeeds. A second write to the same key replaces the
    // first in both.
    m_values[key] = SIniValue{SIniValue::EKind::TEXT, std::to_string(nValue)};
    m_pending[key] = IniTextOf(nValue);
    return true;
}

bool CQSettingsProfileStore::WriteProfileString(const std::string& section, const std::string& name,
                                                const std::string& strValue) {
    // Tested before either map is touched, so a refused text leaves the earlier value in force.
    if (!IsUtf8Text(strValue)) {
        return false;
    }
    const std::string key = KeyOf(section, name);
    m_values[key] = SIniValue{SIniValue::EKind::TEXT, strValue};
    m_pending[key] = IniTextOf(strValue);
    return true;
}

bool CQSettingsProfileStore::WriteProfileIntUnlessStored(const std::string& section,
                                                         const std::string& name,
                                                         std::int32_t nValue) {
    const std::string key = KeyOf(section, name);
    // try_emplace keeps a value that is already known, so this never hides a stored one from the
    // Get calls.
    m_values.try_emplace(key, SIniValue{SIniValue::EKind::TEXT, std::to_string(nValue)});
    // Noted even when m_values has the key, because Flush decides by what the file holds at that
    // moment.
    m_pendingUnlessStored[key] = IniTextOf(nValue);
    return true;
}

bool CQSettingsProfileStore::Flush() {
    // With nothing to write, neither a folder nor a lock file is made.
    if (m_pending.empty() && m_pendingUnlessStored.empty()) {
        return true;
    }
    // The link is resolved first, so that the lock file and the temporary file lie beside the real
    // file and writers coming through different links share one lock.
    const std::string target = WrittenPath(m_strFilePath);
    const std::string folder = FolderOf(target);
    if (folder.empty() || !MakePrivateFolders(folder)) {
        return false;
    }
    // Held until the function returns, over reading, merging and renaming. If it were released
    // earlier, another process could write in between and lose its change to the rename.
    const CWriteLock lock(target + ".lock");
    if (!lock.Held()) {
        return false;
    }
    // Read again under the lock, since the file may have changed after the constructor read it.
    // Values stored by others survive because only the pending keys are set.
    SBoundedRead current = ReadBoundedFile(target, MAX_SETTINGS_FILE_BYTES);
    // A file that exists but cannot be read stops the write; going on would replace it with one
    // that holds nothing but the pending values.
    if (current.nResult != BOUNDED_READ_OK && current.nResult != BOUNDED_READ_MISSING) {
        return false;
    }
    const bool bExisted = current.nResult == BOUNDED_READ_OK;
    CIniDocument document(std::move(current.bytes));
    // Taken after parsing, so the comparison below sees only what the Set calls changed.
    const std::string before = document.Text();
    for (const auto& [key, text] : m_pending) {
        // Nothing has been written yet, so leaving here keeps the file as it was and the changes
        // pending.
        if (!document.Set(key, text)) {
            return false;
        }
    }
    // Runs after the ordinary changes, so a key in both maps keeps the value from m_pending.
    for (const auto& [key, text] : m_pendingUnlessStored) {
        if (!document.Values().contains(key) && !document.Set(key, text)) {
            return false;
        }
    }
    // An unchanged file is not rewritten. A missing one goes on to be created, even when the text
    // is the same.
    if (bExisted && document.Text() == before) {
        m_pending.clear();
        m_pendingUnlessStored.clear();
        return true;
    }
    CNewFile file(folder, std::filesystem::path(target).filename().string(), document.Text());
    // On failure both pending maps stay filled for the next Flush, and the destructor of `file`
    // removes the temporary file.
    if (file.Path().empty() || !file.RenameOver(target)) {
        return false;
    }
    // Cleared only once the new file is in place. m_values is not refreshed, so values that other
    // processes stored are kept in the file but not seen by this object's Get calls.
    m_pending.clear();
    m_pendingUnlessStored.clear();
    return true;
}
