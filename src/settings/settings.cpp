#include "settings/settings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "settings/setting_descriptor.h"

namespace {

std::atomic<CSettings*> g_pSettings{nullptr};

[[noreturn]] void ProgrammingError(const char* pszMessage) {
    std::fprintf(stderr, "larkbell: %s\n", pszMessage);
    std::abort();
}

std::string TopSectionOf(std::uint32_t profile) {
    return profile == 0 ? std::string("Settings") : "Settings_" + std::to_string(profile);
}

}  // namespace

CSettings::CSettings(IProfileStore& store, IPasswordKey& key, std::uint32_t profile)
    : m_store(store), m_pKey(&key), m_strTopSection(TopSectionOf(profile)) {
    ReadProfile();
}

CSettings::CSettings(IProfileStore& store, const CPasswordCipher& cipher, std::uint32_t profile)
    : m_store(store),
      m_pOwnKey(std::make_unique<CFixedPasswordKey>(cipher)),
      m_pKey(m_pOwnKey.get()),
      m_strTopSection(TopSectionOf(profile)) {
    ReadProfile();
}

CSettings::~CSettings() {
    WriteProfile();
}

std::string CSettings::SectionPath(const std::string& group) const {
    return m_strTopSection + "\\" + group;
}

std::size_t CSettings::IndexOf(const SSettingDescriptor& descriptor) const {
    return static_cast<std::size_t>(&descriptor - SettingDescriptors().data());
}

void CSettings::ReadProfile() {
    const auto descriptors = SettingDescriptors();
    m_read.assign(descriptors.size(), Value());
    m_marked.assign(descriptors.size(), false);
    m_stored.assign(descriptors.size(), EStoredPassword::NONE);
    for (const auto& descriptor : descriptors) {
        const std::string section = SectionPath(descriptor.pszGroup);
        std::visit(
            [&](auto pMember) {
                auto& value = this->*pMember;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    std::string stored = m_store.GetProfileString(section, descriptor.pszName,
                                                                  descriptor.pszDefault);
                    if (descriptor.kind != ESettingKind::PASSWORD) {
                        value = std::move(stored);
                        return;
                    }
                    std::optional<std::string> clear = std::string();
                    if (!stored.empty()) {
                        const CPasswordCipher* pCipher = m_pKey->Existing();
                        clear = pCipher != nullptr ? pCipher->TryDecode(stored) : std::nullopt;
                    }
                    m_stored[IndexOf(descriptor)] = !clear           ? EStoredPassword::UNREADABLE
                                                    : clear->empty() ? EStoredPassword::NONE
                                                                     : EStoredPassword::READABLE;
                    value = clear.value_or(std::string());
                    // What the store holds, to tell later whether the stored form changed.
                    m_read[IndexOf(descriptor)] = value;
                } else {
                    // Integers are stored as their 32-bit pattern; the default always fits.
                    const auto nDefault = static_cast<std::int32_t>(descriptor.nDefault);
                    const std::int32_t nStored =
                        m_store.GetProfileInt(section, descriptor.pszName, nDefault);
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
    for (const auto& descriptor : descriptors) {
        if (descriptor.kind != ESettingKind::PASSWORD) {
            m_read[IndexOf(descriptor)] = CurrentValue(descriptor);
        }
    }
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
        m_strWriteProblem = "the password cannot be stored: the key file " + KeyLocation() +
                            " holds no key and is not replaced; remove it to have a new one made";
        return false;
    }
    const std::string stored = pCipher != nullptr ? pCipher->Encode(text) : std::string();
    if (pCipher != nullptr && stored.empty()) {
        m_strWriteProblem = "the password cannot be enciphered";
        return false;
    }
    return m_store.WriteProfileString(section, descriptor.pszName, stored);
}

bool CSettings::WriteProfile() {
    m_strWriteProblem.clear();
    std::vector<std::pair<std::size_t, Value>> written;
    bool bStored = true;
    auto write = [&](const SSettingDescriptor& descriptor) {
        const std::size_t index = IndexOf(descriptor);
        Value value = CurrentValue(descriptor);
        if (!m_marked[index] && value == m_read[index]) {
            return;
        }
        if (Store(descriptor, value)) {
            written.emplace_back(index, std::move(value));
        } else {
            bStored = false;
        }
    };
    for (const auto& descriptor : SettingDescriptors()) {
        if (!descriptor.bWriteLast) {
            write(descriptor);
        }
    }
    for (const auto& descriptor : SettingDescriptors()) {
        if (descriptor.bWriteLast) {
            write(descriptor);
        }
    }
    if (!m_store.Flush()) {
        // Everything written stays waiting in the store, and counts as changed here.
        m_strWriteProblem = "the settings cannot be written to " + m_store.Location();
        return false;
    }
    for (auto& [index, value] : written) {
        if (SettingDescriptors()[index].kind == ESettingKind::PASSWORD) {
            m_stored[index] = std::get<std::string>(value).empty() ? EStoredPassword::NONE
                                                                   : EStoredPassword::READABLE;
        }
        m_read[index] = std::move(value);
        m_marked[index] = false;
    }
    if (!bStored && m_strWriteProblem.empty()) {
        m_strWriteProblem = "a value cannot be stored in " + m_store.Location();
    }
    return bStored;
}

void CSettings::MarkChanged(const SSettingDescriptor& descriptor) {
    m_marked[IndexOf(descriptor)] = true;
}

EStoredPassword CSettings::StoredPassword(const SSettingDescriptor& descriptor) const {
    return m_stored[IndexOf(descriptor)];
}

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
    if (!g_pSettings.compare_exchange_strong(pExpected, &settings)) {
        ProgrammingError("a second settings record registered while one is registered");
    }
}

CSettingsRegistration::~CSettingsRegistration() {
    g_pSettings.store(nullptr);
}
