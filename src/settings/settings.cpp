#include "settings/settings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

CSettings::CSettings(IProfileStore& store, const CPasswordCipher& cipher, std::uint32_t profile)
    : m_store(store),
      m_cipher(cipher),
      m_strTopSection(TopSectionOf(profile)),
      m_dwProfile(profile) {
    ReadProfile();
}

CSettings::~CSettings() {
    WriteProfile();
}

std::string CSettings::SectionPath(const std::string& group) const {
    return m_strTopSection + "\\" + group;
}

void CSettings::ReadProfile() {
    for (const auto& descriptor : SettingDescriptors()) {
        const std::string section = SectionPath(descriptor.pszGroup);
        std::visit(
            [&](auto pMember) {
                auto& value = this->*pMember;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    std::string stored = m_store.GetProfileString(section, descriptor.pszName,
                                                                  descriptor.pszDefault);
                    value = descriptor.kind == ESettingKind::PASSWORD ? DecodePassword(stored)
                                                                      : std::move(stored);
                } else {
                    // Integers are stored as their 32-bit pattern; the default always fits.
                    const auto nDefault = static_cast<std::int32_t>(descriptor.nDefault);
                    const std::int32_t nStored =
                        m_store.GetProfileInt(section, descriptor.pszName, nDefault);
                    if constexpr (std::is_same_v<T, bool>) {
                        value = nStored != 0;
                    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                        value = static_cast<std::uint32_t>(nStored);
                    } else {
                        const bool bInRange =
                            nStored >= descriptor.nMin && nStored <= descriptor.nMax;
                        value = bInRange ? nStored : nDefault;
                    }
                }
            },
            descriptor.member);
    }
}

void CSettings::WriteProfile() {
    auto write = [this](const SSettingDescriptor& descriptor) {
        const std::string section = SectionPath(descriptor.pszGroup);
        std::visit(
            [&](auto pMember) {
                const auto& value = this->*pMember;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    if (descriptor.kind != ESettingKind::PASSWORD) {
                        m_store.WriteProfileString(section, descriptor.pszName, value);
                        return;
                    }
                    // Only the POP3 password obeys "Save Password"; the dial-up one is always
                    // kept.
                    const bool bKeep = !descriptor.bWriteLast || m_bSavePassword;
                    m_store.WriteProfileString(section, descriptor.pszName,
                                               EncodePassword(bKeep ? value : std::string()));
                } else if constexpr (std::is_same_v<T, bool>) {
                    m_store.WriteProfileInt(section, descriptor.pszName, value ? 1 : 0);
                } else {
                    m_store.WriteProfileInt(section, descriptor.pszName,
                                            static_cast<std::int32_t>(value));
                }
            },
            descriptor.member);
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
    m_store.Flush();
}

std::string CSettings::EncodePassword(const std::string& clear) const {
    return m_cipher.Encode(clear);
}

std::string CSettings::DecodePassword(const std::string& stored) const {
    return m_cipher.Decode(stored);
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
