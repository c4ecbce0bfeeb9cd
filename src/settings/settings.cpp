// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <type_traits>

#include "res/translation.h"
#include "settings/setting_descriptor.h"

namespace {

// The ports that "Port" = 0 stands for.
constexpr int TLS_PORT = 995;
// Serves both the unprotected connection and STLS, since only SECURITY_TLS selects the other port.
// The two numbers help to name a keyring item here; no connection is opened with them.
constexpr int PLAIN_PORT = 110;

// Holds an address and owns nothing, so the registration has to end before its record does.
std::atomic<CSettings*> g_pSettings{nullptr};

// std::abort runs no destructors, so a CSettings alive at that moment does not write its pending
// changes.
[[noreturn]] void ProgrammingError(const char* pszMessage) {
    std::fprintf(stderr, "larkbell: %s\n", pszMessage);
    std::abort();
}

std::string TopSectionOf(std::uint32_t profile) {
    return profile == 0 ? std::string("Settings") : "Settings_" + std::to_string(profile);
}

}  // namespace

CSettings::CSettings(IProfileStore& store, IPasswordKey& key, std::uint32_t profile,
                     ISecretStore* pKeyring)
    : m_store(store),
      m_pKey(&key),
      m_pKeyring(pKeyring),
      m_strTopSection(TopSectionOf(profile)),
      m_dwProfile(profile) {
    ReadProfile();
}

// m_pOwnKey is declared before m_pKey and is therefore built first; swapping the two members would
// make m_pKey read a pointer that is not built yet. There is no keyring here, so a profile that
// says "keyring" gets its passwords as UNREADABLE.
CSettings::CSettings(IProfileStore& store, const CPasswordCipher& cipher, std::uint32_t profile)
    : m_store(store),
      m_pOwnKey(std::make_unique<CFixedPasswordKey>(cipher)),
      m_pKey(m_pOwnKey.get()),
      m_strTopSection(TopSectionOf(profile)),
      m_dwProfile(profile) {
    ReadProfile();
}

// The result is dropped, so a caller that needs to know about a failure calls WriteProfile itself
// beforehand.
CSettings::~CSettings() {
    WriteProfile();
}

std::string CSettings::SectionPath(const std::string& group) const {
    return m_strTopSection + "\\" + group;
}

// Subtracts addresses, so the descriptor must be an element of the table itself. A copy of a row
// would give a meaningless index into m_read, m_marked and the other vectors.
std::size_t CSettings::IndexOf(const SSettingDescriptor& descriptor) const {
    return static_cast<std::size_t>(&descriptor - SettingDescriptors().data());
}

void CSettings::ReadProfile() {
    const auto descriptors = SettingDescriptors();
    m_read.assign(descriptors.size(), Value());
    m_marked.assign(descriptors.size(), false);
    m_stored.assign(descriptors.size(), EStoredPassword::NONE);
    m_readKeys.assign(descriptors.size(), std::string());
    m_strKeyringProblem.clear();
    m_bStoreUndecided = false;
    // "Security" missing (or unreadable) reads as this, which no integer setting takes.
    constexpr std::int32_t UNSTORED = INT32_MIN;
    const SSettingDescriptor* pSecurity = FindSetting(SECTION_POP, "Security");
    bool bSecurityUnstored = false;
    // The passwords' texts in the file; deciphered (or fetched) once "Password Store" is known.
    std::vector<std::string> storedPasswords(descriptors.size());
    for (const auto& descriptor : descriptors) {
        const std::string section = SectionPath(descriptor.pszGroup);
        std::visit(
            [&](auto pMember) {
                auto& value = this->*pMember;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    std::string stored = m_store.GetProfileString(section, descriptor.pszName,
                                                                  descriptor.pszDefault);
                    if (descriptor.kind == ESettingKind::PASSWORD) {
                        storedPasswords[IndexOf(descriptor)] = std::move(stored);
                    } else if (descriptor.kind == ESettingKind::TEXT &&
                               !descriptor.choices.empty()) {
                        const char* choice = FindChoice(descriptor, stored);
                        value = choice != nullptr ? choice : descriptor.pszDefault;
                    } else {
                        value = std::move(stored);
                    }
                } else {
                    // Integers are stored as their 32-bit pattern; the default always fits.
                    const auto nDefault = static_cast<std::int32_t>(descriptor.nDefault);
                    const bool bSecurity = &descriptor == pSecurity;
                    std::int32_t nStored = m_store.GetProfileInt(section, descriptor.pszName,
                                                                 bSecurity ? UNSTORED : nDefault);
                    if (bSecurity) {
                        bSecurityUnstored = nStored == UNSTORED;
                        nStored = bSecurityUnstored ? nDefault : nStored;
                    }
                    const bool bInRange = nStored >= descriptor.nMin && nStored <= descriptor.nMax;
                    if constexpr (std::is_same_v<T, bool>) {
                        value = nStored != 0;
                    } else {
                        value = static_cast<T>(bInRange ? nStored : nDefault);
                    }
                }
            },
            descriptor.member);
    }
    m_bSecurityUnstored = bSecurityUnstored;
    if (m_bSecurityUnstored && !m_strServerName.empty()) {
        // A profile of the earlier program, which knew only plain POP3.
        m_nSecurity = SECURITY_NONE;
    }
    const bool bChosen =
        m_strPasswordStore == PASSWORD_STORE_KEYRING || m_strPasswordStore == PASSWORD_STORE_FILE;
    if (!bChosen) {
        // A profile with an enciphered password keeps it where it is.
        const bool bEnciphered = std::any_of(storedPasswords.begin(), storedPasswords.end(),
                                             [](const std::string& text) { return !text.empty(); });
        const bool bKeyring = !bEnciphered && m_pKeyring != nullptr && m_pKeyring->Answers();
        m_strPasswordStore = bKeyring ? PASSWORD_STORE_KEYRING : PASSWORD_STORE_FILE;
    }
    m_strReadStore = m_strPasswordStore;
    for (const auto& descriptor : descriptors) {
        const std::size_t index = IndexOf(descriptor);
        if (descriptor.kind == ESettingKind::PASSWORD) {
            ReadPassword(descriptor, storedPasswords[index]);
        } else if (descriptor.kind == ESettingKind::PASSWORD_STORE && !bChosen) {
            // Not in the store yet: the first password stored keeps what was decided here.
            m_read[index] = CurrentValue(descriptor);
            m_marked[index] = false;
            m_bStoreUndecided = true;
        } else {
            m_read[index] = CurrentValue(descriptor);
        }
    }
}

void CSettings::ReadPassword(const SSettingDescriptor& descriptor, const std::string& stored) {
    const std::size_t index = IndexOf(descriptor);
    std::string& value = this->*std::get<std::string CSettings::*>(descriptor.member);
    std::optional<std::string> clear = std::string();
    if (InKeyring()) {
        m_readKeys[index] = PasswordItemKey(descriptor);
        const SSecretResult result =
            m_pKeyring != nullptr
                ? m_pKeyring->Read(m_readKeys[index])
                : SSecretResult{
                      SSecretResult::FAILED, "",
                      Translate("Settings", QT_TRANSLATE_NOOP(
                                                "Settings", "this program has no keyring access"))};
        if (result.status == SSecretResult::OK) {
            clear = result.strSecret;
        } else if (result.status == SSecretResult::FAILED) {
            clear = std::nullopt;
            m_strKeyringProblem = result.strError;
        }
    } else if (!stored.empty()) {
        const CPasswordCipher* pCipher = m_pKey->Existing();
        clear = pCipher != nullptr ? pCipher->TryDecode(stored) : std::nullopt;
    }
    m_stored[index] = !clear           ? EStoredPassword::UNREADABLE
                      : clear->empty() ? EStoredPassword::NONE
                                       : EStoredPassword::READABLE;
    value = clear.value_or(std::string());
    // What the store holds, to tell later whether the stored form changed.
    m_read[index] = value;
}

std::string CSettings::PasswordItemKey(const SSettingDescriptor& descriptor) const {
    std::string key;
    const int port = m_nPort != 0 ? m_nPort : (m_nSecurity == SECURITY_TLS ? TLS_PORT : PLAIN_PORT);
    const std::string account = m_strUserName + "@" + m_strServerName + ":" + std::to_string(port);
    if (descriptor.bWriteLast) {
        key = account;
    } else if (std::string_view(descriptor.pszGroup) == SECTION_OAUTH) {
        key = "OAuth " + account;
    } else {
        key = m_strServiceName.empty() ? std::string("dial-up") : m_strServiceName;
    }
    if (m_strTopSection != TopSectionOf(0)) {
        key += " (profile " + m_strTopSection.substr(m_strTopSection.find('_') + 1) + ")";
    }
    return key;
}

// Asks where the passwords were read from, not m_strPasswordStore, which may already hold a choice
// that has not been carried out.
std::string CSettings::UnreadableText(const SSettingDescriptor& /*descriptor*/) const {
    // Both passwords live in the same place, so they fail for the same reason.
    if (m_strReadStore == PASSWORD_STORE_KEYRING) {
        return "unknown: the desktop keyring did not answer: " + m_strKeyringProblem;
    }
    return "stored, but unreadable with this key file (" + KeyLocation() + ")";
}

CSettings::Value CSettings::CurrentValue(const SSettingDescriptor& descriptor) const {
    return std::visit(
        [&](auto pMember) -> Value {
            const auto& value = this->*pMember;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Only the POP3 password obeys "Save Password"; the dial-up one is always kept.
                const bool bDropped = descriptor.kind == ESettingKind::PASSWORD &&
                                      descriptor.bWriteLast && !m_bSavePassword;
                // Only the returned copy is emptied; m_strPassword keeps the password in memory
                // for the rest of the run.
                return bDropped ? std::string() : value;
            } else {
                return value;
            }
        },
        descriptor.member);
}

bool CSettings::Store(const SSettingDescriptor& descriptor, const Value& value) {
    const std::string section = SectionPath(descriptor.pszGroup);
    if (const auto* pnValue = std::get_if<int>(&value)) {
        return m_store.WriteProfileInt(section, descriptor.pszName, *pnValue);
    }
    if (const auto* pdwValue = std::get_if<std::uint32_t>(&value)) {
        return m_store.WriteProfileInt(section, descriptor.pszName,
                                       static_cast<std::int32_t>(*pdwValue));
    }
    if (const auto* pbValue = std::get_if<bool>(&value)) {
        return m_store.WriteProfileInt(section, descriptor.pszName, *pbValue ? 1 : 0);
    }
    const std::string& text = std::get<std::string>(value);
    if (descriptor.kind != ESettingKind::PASSWORD) {
        return m_store.WriteProfileString(section, descriptor.pszName, text);
    }
    // The empty password needs no key: without one its stored form is the empty text, so
    // clearing a password never makes a key file.
    const CPasswordCipher* pCipher = text.empty() ? m_pKey->Existing() : m_pKey->ForStoring();
    if (pCipher == nullptr && !text.empty()) {
        const std::string cause =
            m_pKey->Problem().empty()
                ? TranslateWith("Settings",
                                QT_TRANSLATE_NOOP("Settings", "there is no key in the key file %1"),
                                {KeyLocation()})
                : m_pKey->Problem();
        m_strWriteProblem = TranslateWith(
            "Settings",
            QT_TRANSLATE_NOOP(
                "Settings",
                "the password cannot be stored: %1; the key file is never replaced (passwords "
                "stored with it would be lost), put the right one there or keep the password in "
                "the desktop keyring (larkbell --config set POP \"Password Store\" keyring)"),
            {cause});
        return false;
    }
    const std::string stored = pCipher != nullptr ? pCipher->Encode(text) : std::string();
    if (pCipher != nullptr && stored.empty()) {
        m_strWriteProblem = Translate(
            "Settings", QT_TRANSLATE_NOOP("Settings", "the password cannot be enciphered"));
        return false;
    }
    return m_store.WriteProfileString(section, descriptor.pszName, stored);
}

bool CSettings::WritePassword(const SSettingDescriptor& descriptor, bool& bMoveFailed,
                              std::vector<std::string>& keyringRemovals,
                              std::vector<const SSettingDescriptor*>& fileClears) {
    const std::size_t index = IndexOf(descriptor);
    const std::string value = std::get<std::string>(CurrentValue(descriptor));
    const bool bChanged = m_marked[index] || value != std::get<std::string>(m_read[index]);
    const bool bMoved = m_strPasswordStore != m_strReadStore;
    const std::string key = InKeyring() ? PasswordItemKey(descriptor) : std::string();
    const bool bKeyMoved = InKeyring() && !bMoved && key != m_readKeys[index];
    if (!bChanged && !bMoved && !bKeyMoved) {
        return true;
    }
    if (!bChanged && m_stored[index] == EStoredPassword::NONE && value.empty()) {
        // Nothing to move or rename.
        m_readKeys[index] = key;
        return true;
    }
    if (!bChanged && m_stored[index] == EStoredPassword::UNREADABLE) {
        if (!bMoved) {
            // A renamed item that cannot be read stays where it is.
            return true;
        }
        m_strWriteProblem = TranslateWith(
            "Settings",
            QT_TRANSLATE_NOOP("Settings",
                              "the password cannot be moved, since it cannot be read: %1"),
            {UnreadableText(descriptor)});
        bMoveFailed = true;
        return false;
    }
    if (!InKeyring()) {
        if (!Store(descriptor, value)) {
            bMoveFailed = bMoved;
            return false;
        }
        if (bMoved && m_stored[index] != EStoredPassword::NONE) {
            keyringRemovals.push_back(m_readKeys[index]);
        }
        return true;
    }
    SSecretResult result{
        SSecretResult::FAILED, "",
        Translate("Settings", QT_TRANSLATE_NOOP("Settings", "this program has no keyring access"))};
    if (m_pKeyring != nullptr) {
        result = value.empty() ? m_pKeyring->Remove(key) : m_pKeyring->Write(key, value);
    }
    if (result.status == SSecretResult::OK && !value.empty()) {
        // Read back: only a password that can be had again counts as stored.
        const SSecretResult back = m_pKeyring->Read(key);
        if (back.status != SSecretResult::OK || back.strSecret != value) {
            result =
                back.status == SSecretResult::FAILED
                    ? back
                    : SSecretResult{
                          SSecretResult::FAILED, "",
                          Translate("Settings",
                                    QT_TRANSLATE_NOOP("Settings", "it did not keep the password"))};
        }
    }
    if (result.status != SSecretResult::OK) {
        m_strWriteProblem = TranslateWith(
            "Settings",
            QT_TRANSLATE_NOOP(
                "Settings", "the desktop keyring did not answer: %1; the password was not stored"),
            {result.strError});
        bMoveFailed = bMoved;
        return false;
    }
    if (bMoved && m_stored[index] != EStoredPassword::NONE) {
        // In the keyring now: the enciphered copy goes once every password has moved.
        fileClears.push_back(&descriptor);
    }
    if (bKeyMoved && !m_readKeys[index].empty()) {
        m_pKeyring->Remove(m_readKeys[index]);
    }
    m_readKeys[index] = key;
    return true;
}

void CSettings::WriteValue(const SSettingDescriptor& descriptor, SWriteRound& round) {
    const std::size_t index = IndexOf(descriptor);
    Value value = CurrentValue(descriptor);
    if (descriptor.kind == ESettingKind::PASSWORD) {
        const bool bChanged = m_marked[index] || value != m_read[index];
        if (!WritePassword(descriptor, round.bMoveFailed, round.keyringRemovals,
                           round.fileClears)) {
            round.bStored = false;
        } else if (bChanged) {
            round.bPasswordWritten = true;
            round.written.emplace_back(index, std::move(value));
        }
        return;
    }
    if (!m_marked[index] && value == m_read[index]) {
        return;
    }
    if (Store(descriptor, value)) {
        round.written.emplace_back(index, std::move(value));
    } else {
        round.bStored = false;
    }
}

void CSettings::SettleMove(SWriteRound& round) {
    if (round.bMoveFailed) {
        // The passwords stay where they are, so the record says so again; copies already made
        // in the new place are left there, the old place keeps everything.
        m_strPasswordStore = m_strReadStore;
        round.keyringRemovals.clear();
        round.fileClears.clear();
    }
    for (const SSettingDescriptor* pDescriptor : round.fileClears) {
        m_store.WriteProfileString(SectionPath(pDescriptor->pszGroup), pDescriptor->pszName, "");
    }
}

void CSettings::CompleteMove(const SWriteRound& round) {
    if (m_strReadStore != m_strPasswordStore) {
        m_strReadStore = m_strPasswordStore;
        // Moved: a password left behind unread stays unread in its old place only.
        for (const auto& descriptor : SettingDescriptors()) {
            if (descriptor.kind == ESettingKind::PASSWORD) {
                const std::size_t index = IndexOf(descriptor);
                m_read[index] = CurrentValue(descriptor);
                m_readKeys[index] = InKeyring() ? PasswordItemKey(descriptor) : std::string();
            }
        }
    }
    // Only now that the file holds the passwords may the keyring let them go.
    for (const std::string& key : round.keyringRemovals) {
        if (m_pKeyring != nullptr && m_pKeyring->Remove(key).status != SSecretResult::OK) {
            m_strWriteProblem =
                TranslateWith("Settings",
                              QT_TRANSLATE_NOOP("Settings",
                                                "the password is in the settings file now, but the "
                                                "desktop keyring still holds a copy under \"%1\""),
                              {key});
        }
    }
}

void CSettings::TakeWritten(SWriteRound& round) {
    for (auto& [index, value] : round.written) {
        const ESettingKind kind = SettingDescriptors()[index].kind;
        if (kind == ESettingKind::PASSWORD_STORE) {
            m_bStoreUndecided = false;
        }
        if (kind == ESettingKind::PASSWORD) {
            m_stored[index] = std::get<std::string>(value).empty() ? EStoredPassword::NONE
                                                                   : EStoredPassword::READABLE;
        }
        m_read[index] = std::move(value);
        m_marked[index] = false;
    }
}

bool CSettings::WriteProfile() {
    m_strWriteProblem.clear();
    SWriteRound round;
    auto isStore = [](const SSettingDescriptor& descriptor) {
        return descriptor.kind == ESettingKind::PASSWORD_STORE;
    };
    for (const auto& descriptor : SettingDescriptors()) {
        if (!descriptor.bWriteLast && !isStore(descriptor)) {
            WriteValue(descriptor, round);
        }
    }
    for (const auto& descriptor : SettingDescriptors()) {
        if (descriptor.bWriteLast) {
            WriteValue(descriptor, round);
        }
    }
    SettleMove(round);
    for (const auto& descriptor : SettingDescriptors()) {
        if (isStore(descriptor)) {
            if (m_bStoreUndecided && round.bPasswordWritten) {
                MarkChanged(descriptor);
            }
            WriteValue(descriptor, round);
        }
    }
    const SSettingDescriptor* pSecurity = FindSetting(SECTION_POP, "Security");
    const bool bSecurityWritten = std::any_of(
        round.written.begin(), round.written.end(),
        [&](const auto& entry) { return &SettingDescriptors()[entry.first] == pSecurity; });
    if (m_bSecurityUnstored && !round.written.empty() && !bSecurityWritten) {
        // Read from a profile without it: stored as it is now, so that it stays, unless another
        // process stored one meanwhile.
        m_store.WriteProfileIntUnlessStored(SectionPath(pSecurity->pszGroup), pSecurity->pszName,
                                            m_nSecurity);
    }
    if (!m_store.Flush()) {
        // Everything written stays waiting in the store, and counts as changed here.
        m_strWriteProblem = TranslateWith(
            "Settings", QT_TRANSLATE_NOOP("Settings", "the settings cannot be written to %1"),
            {m_store.Location()});
        return false;
    }
    if (!round.written.empty()) {
        m_bSecurityUnstored = false;
    }
    TakeWritten(round);
    CompleteMove(round);
    if (!round.bStored && m_strWriteProblem.empty()) {
        m_strWriteProblem = TranslateWith(
            "Settings", QT_TRANSLATE_NOOP("Settings", "a value cannot be stored in %1"),
            {m_store.Location()});
    }
    return round.bStored;
}

void CSettings::MarkChanged(const SSettingDescriptor& descriptor) {
    m_marked[IndexOf(descriptor)] = true;
}

EStoredPassword CSettings::StoredPassword(const SSettingDescriptor& descriptor) const {
    return m_stored[IndexOf(descriptor)];
}

// Uses the existing key only, so asking for a stored form never makes a key file.
std::string CSettings::EncodePassword(const std::string& clear) const {
    const CPasswordCipher* pCipher = m_pKey->Existing();
    return pCipher != nullptr ? pCipher->Encode(clear) : std::string();
}

std::string CSettings::DecodePassword(const std::string& stored) const {
    const CPasswordCipher* pCipher = m_pKey->Existing();
    return pCipher != nullptr ? pCipher->Decode(stored) : std::string();
}

CSettings& GetSettings() {
    CSettings* pSettings = g_pSettings.load();
    if (pSettings == nullptr) {
        ProgrammingError("GetSettings called while no settings record is registered");
    }
    return *pSettings;
}

CSettingsRegistration::CSettingsRegistration(CSettings& settings) {
    CSettings* pExpected = nullptr;
    // Test and set are one atomic step, so of two threads that register at once, one succeeds and
    // the other stops the process.
    if (!g_pSettings.compare_exchange_strong(pExpected, &settings)) {
        ProgrammingError("a second settings record registered while one is registered");
    }
}

CSettingsRegistration::~CSettingsRegistration() {
    g_pSettings.store(nullptr);
}
