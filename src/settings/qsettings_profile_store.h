// SPDX-License-Identifier: GPL-3.0-or-later
// The profile store of the desktop: an INI file in QSettings' format, readable by its owner
// alone, that several processes may write at once without losing each other's changes. A
// write changes only the lines of the values it changes (see CIniDocument).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/ini_document.h"
#include "settings/profile_store.h"

// No settings file of this program comes near this size; a larger one is refused.
constexpr std::size_t MAX_SETTINGS_FILE_BYTES = 1024 * 1024;

// The settings file of this user: $XDG_CONFIG_HOME/Rorivivaviz/Larkbell.conf, where an empty
// or relative XDG_CONFIG_HOME means ~/.config.
std::string SettingsFilePath();

class CQSettingsProfileStore final : public IProfileStore {
public:
    // The user's settings file, SettingsFilePath().
    CQSettingsProfileStore();

    // The settings in the file at `filePath`, read once, now, and parsed in memory; a
    // missing file reads as empty. Reading never creates, changes or touches a file. A file
    // that cannot be read, is no regular file or is larger than MAX_SETTINGS_FILE_BYTES reads
    // as empty, with the reason in ReadProblem().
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
    // Decided under the lock of the Flush, from the file as it is then.
    bool WriteProfileIntUnlessStored(const std::string& section, const std::string& name,
                                     std::int32_t nValue) override;

    // Writes the values written since the last successful Flush, and only those: under an
    // exclusive lock on the lock file beside the settings file ("<file>.lock") the file is read
    // again as it is now, the lines of the values are changed in its text, which goes to a
    // new file (mode 0600 from the start) that is renamed over the file. Every other byte of
    // the file stays as it stands. Nothing to write, or a text that came out the same: the
    // file is not touched. A file that cannot be read as at construction is never replaced.
    bool Flush() override;

    std::string Location() const override { return m_strFilePath; }
    const std::string& FilePath() const { return m_strFilePath; }

    // Why the file could not be read at construction, one line that says what to do; empty
    // when it was read (or is missing).
    const std::string& ReadProblem() const { return m_strReadProblem; }

    // One line naming the lines of the file that cannot be parsed (they are skipped and kept
    // as they are); empty when every line could be.
    const std::string& ParseNote() const { return m_strParseNote; }

private:
    std::string m_strFilePath;
    std::string m_strReadProblem;
    std::string m_strParseNote;
    // Every value read, by QSettings key ("Settings/POP/Server Name"), with our writes on top.
    std::map<std::string, SIniValue> m_values;
    // The writes that have not reached the file yet, as their text in the file.
    std::map<std::string, std::string> m_pending;
    // The same for values written only where the file holds none.
    std::map<std::string, std::string> m_pendingUnlessStored;
};

// Why the settings file at `path` could not be read (a BOUNDED_READ_* result and its errno),
// one line that says what to do.
std::string SettingsReadProblem(const std::string& path, int nResult, int nErrno);
