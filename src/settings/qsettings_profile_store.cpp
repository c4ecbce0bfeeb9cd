#include "settings/qsettings_profile_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "settings/private_folder.h"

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

}  // namespace

std::string SettingsFilePath() {
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string folder =
        pszConfig != nullptr && *pszConfig == '/' ? pszConfig : HomeFolder() + "/.config";
    return folder + "/Rorivivaviz/Larkbell.conf";
}

CQSettingsProfileStore::CQSettingsProfileStore() : CQSettingsProfileStore(SettingsFilePath()) {}

CQSettingsProfileStore::CQSettingsProfileStore(const std::string& filePath)
    : m_strFilePath(filePath),
      m_pSettings(
          std::make_unique<QSettings>(QString::fromStdString(filePath), QSettings::IniFormat)) {
    // Only this user's file counts; no system-wide file may slip values in.
    m_pSettings->setFallbacksEnabled(false);
}

CQSettingsProfileStore::~CQSettingsProfileStore() {
    Flush();
}

std::int32_t CQSettingsProfileStore::GetProfileInt(const std::string& section,
                                                   const std::string& name,
                                                   std::int32_t nDefault) const {
    const QVariant value = m_pSettings->value(KeyOf(section, name));
    switch (value.typeId()) {
        case QMetaType::Int:
            return value.toInt();
        case QMetaType::QString:
            return ParseInt32(value.toString().toStdString()).value_or(nDefault);
        default:
            // Missing, or a list or another type that a hand-edited file produced.
            return nDefault;
    }
}

std::string CQSettingsProfileStore::GetProfileString(const std::string& section,
                                                     const std::string& name,
                                                     const std::string& strDefault) const {
    const QVariant value = m_pSettings->value(KeyOf(section, name));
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
    if (!PrepareFile()) {
        return false;
    }
    m_pSettings->setValue(KeyOf(section, name), nValue);
    return true;
}

bool CQSettingsProfileStore::WriteProfileString(const std::string& section, const std::string& name,
                                                const std::string& strValue) {
    if (!PrepareFile()) {
        return false;
    }
    m_pSettings->setValue(KeyOf(section, name), QString::fromStdString(strValue));
    return true;
}

bool CQSettingsProfileStore::Flush() {
    m_pSettings->sync();
    // QSettings replaces the file on each write; make sure the new one is still private.
    if (m_bFilePrepared) {
        ::chmod(m_strFilePath.c_str(), 0600);
    }
    return m_pSettings->status() == QSettings::NoError;
}

bool CQSettingsProfileStore::PrepareFile() {
    if (m_bFilePrepared) {
        return true;
    }
    const std::string folder = std::filesystem::path(m_strFilePath).parent_path().string();
    if (!folder.empty() && !MakePrivateFolders(folder)) {
        return false;
    }
    // QSettings gives the file it rewrites the mode of the file it replaces, so an empty 0600
    // file made first keeps every later version private.
    const int fd = ::open(m_strFilePath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool bPrivate = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    m_bFilePrepared = bPrivate;
    return bPrivate;
}
