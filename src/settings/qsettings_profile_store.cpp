// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qsettings_profile_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QStringList>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/file_descriptor_io.h"
#include "settings/private_folder.h"
#include "settings/setting_descriptor.h"

namespace {

// QSettings separates groups with "/"; our sections use backslashes.
QString KeyOf(const std::string& section, const std::string& name) {
    std::string key = section;
    for (char& c : key) {
        if (c == '\\') {
            c = '/';
        }
    }
    return QString::fromStdString(key + "/" + name);
}

std::string HomeFolder() {
    const char* pszHome = std::getenv("HOME");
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
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t nValue = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), nValue).ec != std::errc()) {
        return std::nullopt;
    }
    return nValue;
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The whole file at `path`; an empty text when it does not exist; nullopt when it cannot be
// read.
std::optional<std::string> ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t nRead = ::read(fd, buffer, sizeof(buffer));
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead <= 0) {
            ::close(fd);
            return nRead == 0 ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(nRead));
    }
}

// A private copy of a settings file, beside it, removed with the object unless it was
// renamed over the file. QSettings reads and writes only such copies: each has a name of its
// own, so QSettings' cache of parsed files (which trusts size and modification time) can
// never hand back an older state of the real file.
class CFileCopy {
public:
    // A new file (mode 0600) in `folder` holding `bytes`; Path() is empty when that failed.
    CFileCopy(const std::string& folder, const std::string& bytes) {
        std::string pattern = folder + "/.Larkbell.conf.XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        m_strPath = pattern;
        const bool bWritten = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes);
        if (::close(fd) != 0 || !bWritten) {
            Remove();
        }
    }
    ~CFileCopy() { Remove(); }
    CFileCopy(const CFileCopy&) = delete;
    CFileCopy& operator=(const CFileCopy&) = delete;

    const std::string& Path() const { return m_strPath; }

    // Puts the copy in place of `target` at once; false when that failed.
    bool RenameOver(const std::string& target) {
        if (m_strPath.empty() || ::rename(m_strPath.c_str(), target.c_str()) != 0) {
            return false;
        }
        m_strPath.clear();
        return true;
    }

private:
    void Remove() {
        if (!m_strPath.empty()) {
            ::unlink(m_strPath.c_str());
            ::unlink((m_strPath + ".lock").c_str());
            m_strPath.clear();
        }
    }

    std::string m_strPath;
};

// The exclusive lock of the writers of one settings file: flock on a lock file beside it,
// which stays (removing it would let a waiting writer lock a file nobody else sees). The
// kernel lets the next writer in the moment one ends, also when it died.
class CWriteLock {
public:
    explicit CWriteLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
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

std::unique_ptr<QSettings> OpenIni(const std::string& path) {
    auto settings = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
    // Only this user's file counts; no system-wide file may slip values in.
    settings->setFallbacksEnabled(false);
    return settings;
}

// The file the settings live in: the target when the path is a link (a dotfiles folder), so
// the link stays a link.
std::string WrittenPath(const std::string& path) {
    std::error_code error;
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
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string folder =
        pszConfig != nullptr && *pszConfig == '/' ? pszConfig : HomeFolder() + "/.config";
    return folder + "/Rorivivaviz/Larkbell.conf";
}

CQSettingsProfileStore::CQSettingsProfileStore() : CQSettingsProfileStore(SettingsFilePath()) {}

CQSettingsProfileStore::CQSettingsProfileStore(const std::string& filePath)
    : m_strFilePath(filePath) {
    const std::optional<std::string> bytes = ReadBytes(m_strFilePath);
    if (!bytes || bytes->empty()) {
        return;
    }
    const CFileCopy copy(FolderOf(m_strFilePath), *bytes);
    // Where no copy can be made (a folder we may not write), QSettings reads the file itself;
    // it writes nothing back, since nothing is set on it.
    const std::unique_ptr<QSettings> settings =
        OpenIni(copy.Path().empty() ? m_strFilePath : copy.Path());
    for (const QString& key : settings->allKeys()) {
        m_values[key] = settings->value(key);
    }
}

CQSettingsProfileStore::~CQSettingsProfileStore() {
    Flush();
}

std::int32_t CQSettingsProfileStore::GetProfileInt(const std::string& section,
                                                   const std::string& name,
                                                   std::int32_t nDefault) const {
    const auto it = m_values.find(KeyOf(section, name));
    if (it == m_values.end()) {
        return nDefault;
    }
    const QVariant& value = it->second;
    switch (value.typeId()) {
        case QMetaType::Int:
            return value.toInt();
        case QMetaType::QString:
            return ParseInt32(value.toString().toStdString()).value_or(nDefault);
        default:
            // A list or another type that a hand-edited file produced.
            return nDefault;
    }
}

std::string CQSettingsProfileStore::GetProfileString(const std::string& section,
                                                     const std::string& name,
                                                     const std::string& strDefault) const {
    const auto it = m_values.find(KeyOf(section, name));
    if (it == m_values.end()) {
        return strDefault;
    }
    const QVariant& value = it->second;
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::QStringList:
            return value.toStringList().join(QLatin1Char(',')).toStdString();
        case QMetaType::Int:
            return std::to_string(value.toInt());
        default:
            return strDefault;
    }
}

bool CQSettingsProfileStore::WriteProfileInt(const std::string& section, const std::string& name,
                                             std::int32_t nValue) {
    const QString key = KeyOf(section, name);
    m_values[key] = nValue;
    m_pending[key] = nValue;
    return true;
}

bool CQSettingsProfileStore::WriteProfileString(const std::string& section, const std::string& name,
                                                const std::string& strValue) {
    if (!IsUtf8Text(strValue)) {
        return false;
    }
    const QString key = KeyOf(section, name);
    const QVariant value(QString::fromStdString(strValue));
    m_values[key] = value;
    m_pending[key] = value;
    return true;
}

bool CQSettingsProfileStore::Flush() {
    if (m_pending.empty()) {
        return true;
    }
    const std::string target = WrittenPath(m_strFilePath);
    const std::string folder = FolderOf(target);
    if (folder.empty() || !MakePrivateFolders(folder)) {
        return false;
    }
    const CWriteLock lock(target + ".lock");
    if (!lock.Held()) {
        return false;
    }
    const std::optional<std::string> current = ReadBytes(target);
    if (!current) {
        return false;
    }
    CFileCopy copy(folder, *current);
    if (copy.Path().empty()) {
        return false;
    }
    {
        const std::unique_ptr<QSettings> settings = OpenIni(copy.Path());
        for (const auto& [key, value] : m_pending) {
            settings->setValue(key, value);
        }
        settings->sync();
        // A copy of a garbled file parses with a format error and is written all the same.
        if (settings->status() == QSettings::AccessError) {
            return false;
        }
    }
    if (!copy.RenameOver(target)) {
        return false;
    }
    m_pending.clear();
    return true;
}
