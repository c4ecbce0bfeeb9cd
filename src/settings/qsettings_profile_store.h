// SPDX-License-Identifier: GPL-3.0-or-later
// The profile store of the desktop: an INI file in QSettings' format, readable by its owner
// alone, that several processes may write at once without losing each other's changes.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <string>

#include "settings/profile_store.h"

// The settings file of this user: $XDG_CONFIG_HOME/Rorivivaviz/Larkbell.conf, where an empty
// or relative XDG_CONFIG_HOME means ~/.config.
std::string SettingsFilePath();

class CQSettingsProfileStore final : public IProfileStore {
public:
    // The user's settings file, SettingsFilePath().
    CQSettingsProfileStore();

    // The settings in the file at `filePath`, read once, now; a missing or unreadable file
    // reads as empty. Reading never creates, changes or touches the file.
    explicit CQSettingsProfileStore(const std::string& filePath);

    // Flushes what is still unwritten.
    ~CQSettingsProfileStore() override;

    CQSettingsProfileStore(const CQSettingsProfileStore&) = delete;
    CQSettingsProfileStore& operator=(const CQSettingsProfileStore&) = delete;

    // From what was read at construction, with this store's own writes on top.
    std::int32_t GetProfileInt(const std::string& section, const std::string& name,
                               std::int32_t nDefault) const override;

    // A text that the file holds as a list (it contained commas and was written by hand) is
    // joined again with commas, so "116,77,205,81" reads back as it was written.
    std::string GetProfileString(const std::string& section, const std::string& name,
                                 const std::string& strDefault) const override;

    // The value waits for the next Flush. A text that is not valid UTF-8 is refused: the file
    // holds UTF-8, and changing the text on the way would be worse than refusing it.
    bool WriteProfileInt(const std::string& section, const std::string& name,
                         std::int32_t nValue) override;
    bool WriteProfileString(const std::string& section, const std::string& name,
                            const std::string& strValue) override;

    // Writes the values written since the last successful Flush, and only those: under an
    // exclusive lock on the lock file beside the settings file ("<file>.lock") the file is read
    // again as it is now, the values are set in a copy of it (mode 0600 from the start) and
    // the copy is renamed over the file. Values, keys and sections that this store did not
    // write stay as they stand in the file. Nothing to write: the file is not touched.
    bool Flush() override;

    std::string Location() const override { return m_strFilePath; }
    const std::string& FilePath() const { return m_strFilePath; }

private:
    std::string m_strFilePath;
    // Every value read, by QSettings key ("Settings/POP/Server Name"), with our writes on top.
    std::map<QString, QVariant> m_values;
    // The writes that have not reached the file yet.
    std::map<QString, QVariant> m_pending;
};
