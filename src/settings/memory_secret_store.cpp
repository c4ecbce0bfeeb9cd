// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/memory_secret_store.h"

namespace {

// Keeps secrets in a map and can simulate refusal, for all keys or for a single one. Read, Write
// and Remove test for refusal before touching the map, so a refused call changes nothing.
SSecretResult Refused() {
    return {SSecretResult::FAILED, "", "refused for the test"};
}

}  // namespace

SSecretResult CMemorySecretStore::Read(const std::string& key) {
    // An empty m_strRefusedKey means that no key is singled out, so it never matches an empty key.
    if (m_bRefuse || (!m_strRefusedKey.empty() && key == m_strRefusedKey)) {
        return Refused();
    }
    const auto it = m_items.find(key);
    if (it == m_items.end()) {
        return {SSecretResult::NOT_FOUND, "", ""};
    }
    return {SSecretResult::OK, it->second, ""};
}

SSecretResult CMemorySecretStore::Write(const std::string& key, const std::string& secret) {
    if (m_bRefuse || (!m_strRefusedKey.empty() && key == m_strRefusedKey)) {
        return Refused();
    }
    m_items[key] = secret;
    return {SSecretResult::OK, "", ""};
}

SSecretResult CMemorySecretStore::Remove(const std::string& key) {
    if (m_bRefuse || (!m_strRefusedKey.empty() && key == m_strRefusedKey)) {
        return Refused();
    }
    // Removing a key that is not there is also OK, not NOT_FOUND.
    m_items.erase(key);
    return {SSecretResult::OK, "", ""};
}
