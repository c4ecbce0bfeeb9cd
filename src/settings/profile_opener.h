// SPDX-License-Identifier: GPL-3.0-or-later
// One profile opened for a front end: the settings file's store, the key of its enciphered
// passwords, the desktop's keyring, the settings record read from them and published as the
// process's one record. The window, the window-less commands and the settings commands all open
// their profile here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/key_file.h"
#include "settings/keyring_secret_store.h"
#include "settings/qsettings_profile_store.h"
#include "settings/settings.h"

// The open profile. Destroying it writes what the program changed, then closes the store.
class CProfile {
public:
    // `pStore`: the settings file's store, read already.
    CProfile(std::unique_ptr<CQSettingsProfileStore> pStore, const std::string& keyFile,
             std::uint32_t profile);
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    CSettings& Settings() { return m_settings; }

private:
    std::unique_ptr<CQSettingsProfileStore> m_pStore;
    CKeyFile m_key;
    CKeyringSecretStore m_keyring;
    CSettings m_settings;
    CSettingsRegistration m_registration;
};

struct SOpenedProfile {
    std::unique_ptr<CProfile> pProfile;  // null when the profile was refused
    std::string strError;                // why it was refused, one line without a prefix
    std::vector<std::string> warnings;   // files and folders made private, lines of the
                                         // settings file that cannot be read; one line each
};

// Opens `profile` of the settings in `settingsFile` with the key in `keyFile`, after checking
// the settings folder, the settings file and the key file (CheckPrivate): one that belongs to
// another user refuses the profile before anything is read; one that others could read or
// change is tightened, with a warning. A settings file that cannot be read (no regular file,
// too large) refuses the profile; lines of it that cannot be parsed are named in a warning.
// Nothing is made here: a missing file reads as the defaults, and the key file is made only
// when a password is stored.
SOpenedProfile OpenProfile(const std::string& settingsFile, const std::string& keyFile,
                           std::uint32_t profile);

// A line that tells why the stored POP3 password of `settings` cannot be used, or an empty
// text when it can (or none is stored).
std::string UnreadablePasswordNote(const CSettings& settings);
