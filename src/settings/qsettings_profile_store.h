// The profile store of the desktop: an INI file written through QSettings, readable by its
// owner alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "settings/profile_store.h"

class QSettings;

// The settings file of this user: $XDG_CONFIG_HOME/Rorivivaviz/Larkbell.conf, where an empty
// or relative XDG_CONFIG_HOME means ~/.config.
std::string SettingsFilePath();

class CQSettingsProfileStore final : public IProfileStore {
public:
    // The user's settings file, SettingsFilePath().
    CQSettingsProfileStore();

    // The settings in the file at `filePath`. Neither constructor creates anything: the file
    // (mode 0600) and missing folders (mode 0700) are made before the first write reaches
    // the disk.
    explicit CQSettingsProfileStore(const std::string& filePath);

    // Flushes what is still unwritten.
    ~CQSettingsProfileStore() override;

    CQSettingsProfileStore(const CQSettingsProfileStore&) = delete;
    CQSettingsProfileStore& operator=(const CQSettingsProfileStore&) = delete;

    std::int32_t GetProfileInt(const std::string& section, const std::string& name,
                               std::int32_t nDefault) const override;

    // A text that the file holds as a list (it contained commas and was written by hand) is
    // joined again with commas, so "116,77,205,81" reads back as it was written.
    std::string GetProfileString(const std::string& section, const std::string& name,
                                 const std::string& strDefault) const override;

    bool WriteProfileInt(const std::string& section, const std::string& name,
                         std::int32_t nValue) override;
    bool WriteProfileString(const std::string& section, const std::string& name,
                            const std::string& strValue) override;

    // Writes the file, then makes sure it is 0600 again.
    bool Flush() override;

    const std::string& FilePath() const { return m_strFilePath; }

private:
    // Creates the folders and an empty 0600 file when they are missing, once.
    bool PrepareFile();

    std::string m_strFilePath;
    std::unique_ptr<QSettings> m_pSettings;
    bool m_bFilePrepared = false;
};
