// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/profile_opener.h"

#include <QtGlobal>

#include <filesystem>

#include "res/translation.h"
#include "settings/private_folder.h"
#include "settings/setting_descriptor.h"

// Opens a profile in stages and keeps its parts alive together. OpenProfile checks the three
// paths, reads the store and only then builds a CProfile, which takes over the store. The settings
// record is built from the store, the key and the keyring, so these must be declared before it:
// members are made in that order and destroyed in reverse. UnreadablePasswordNote is asked
// afterwards, with the settings of an open profile.
CProfile::CProfile(std::unique_ptr<CQSettingsProfileStore> pStore, const std::string& keyFile,
                   std::uint32_t profile)
    : m_pStore(std::move(pStore)),
      m_key(keyFile),
      m_settings(*m_pStore, m_key, profile, &m_keyring),
      m_registration(m_settings) {}

SOpenedProfile OpenProfile(const std::string& settingsFile, const std::string& keyFile,
                           std::uint32_t profile) {
    SOpenedProfile opened;
    const std::pair<std::string, EPrivatePath> paths[] = {
        {std::filesystem::path(settingsFile).parent_path().string(), EPrivatePath::SETTINGS_FOLDER},
        {settingsFile, EPrivatePath::SETTINGS_FILE},
        {keyFile, EPrivatePath::KEY_FILE},
    };
    // The first refusal ends the checks, but warnings gathered so far stay in the result, since
    // those paths have been changed already.
    for (const auto& [path, kind] : paths) {
        SPrivacyCheck check = CheckPrivate(path, kind);
        if (check.bRefused) {
            opened.strError = std::move(check.strMessage);
            return opened;
        }
        if (!check.strMessage.empty()) {
            opened.warnings.push_back(std::move(check.strMessage));
        }
    }
    // The constructor reads the file, so this must follow the checks.
    auto pStore = std::make_unique<CQSettingsProfileStore>(settingsFile);
    if (!pStore->ReadProblem().empty()) {
        opened.strError = pStore->ReadProblem();
        return opened;
    }
    if (!pStore->ParseNote().empty()) {
        opened.warnings.push_back(pStore->ParseNote());
    }
    // The only place that sets pProfile, so it is null after each earlier return.
    opened.pProfile = std::make_unique<CProfile>(std::move(pStore), keyFile, profile);
    return opened;
}

std::string UnreadablePasswordNote(const CSettings& settings) {
    const SSettingDescriptor* pPassword = FindSetting(SECTION_POP, "Password");
    // The descriptor is used without a null test: the settings table must hold "Password" under
    // SECTION_POP.
    if (settings.StoredPassword(*pPassword) != EStoredPassword::UNREADABLE) {
        return std::string();
    }
    // With the keyring the key file plays no part, so the message gives the keyring's own reason.
    if (settings.m_strPasswordStore == PASSWORD_STORE_KEYRING) {
        return TranslateWith(
            "Settings",
            QT_TRANSLATE_NOOP(
                "Settings",
                "the desktop keyring did not answer: %1; going on without the POP3 password"),
            {settings.KeyringProblem()});
    }
    return TranslateWith(
        "Settings",
        QT_TRANSLATE_NOOP(
            "Settings",
            "the stored POP3 password cannot be read with the key file %1 (the key file is "
            "missing, holds another key or the stored text is damaged); put the right key file "
            "there, or set the password again with larkbell --set-password"),
        {settings.KeyLocation()});
}
