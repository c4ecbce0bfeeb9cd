// SPDX-License-Identifier: GPL-3.0-or-later
// A settings record in memory, registered as the process's one record for one test.
#pragma once

#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"

class CTestSettings {
public:
    CTestSettings() = default;
    CTestSettings(const CTestSettings&) = delete;
    CTestSettings& operator=(const CTestSettings&) = delete;

    CSettings& operator*() { return m_settings; }
    CSettings* operator->() { return &m_settings; }
    CMemoryProfileStore& Store() { return m_store; }

private:
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"a key phrase for tests"};
    CSettings m_settings{m_store, m_cipher, 0};
    CSettingsRegistration m_registration{m_settings};
};
