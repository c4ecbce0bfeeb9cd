// SPDX-License-Identifier: GPL-3.0-or-later
// A secret store held in memory, for tests: it can be made to refuse, like a keyring that is
// locked or absent.
#pragma once

#include <map>
#include <string>

#include "settings/secret_store.h"

class CMemorySecretStore final : public ISecretStore {
public:
    SSecretResult Read(const std::string& key) override;
    SSecretResult Write(const std::string& key, const std::string& secret) override;
    SSecretResult Remove(const std::string& key) override;
    bool Answers() override { return !m_bRefuse; }

    // When set, every operation fails with "refused for the test" and changes nothing.
    void SetRefuse(bool bRefuse) { m_bRefuse = bRefuse; }

    // Every operation on `key` alone fails so.
    void RefuseKey(const std::string& key) { m_strRefusedKey = key; }

    // Every item, by key.
    const std::map<std::string, std::string>& Items() const { return m_items; }

private:
    std::map<std::string, std::string> m_items;
    bool m_bRefuse = false;
    std::string m_strRefusedKey;
};
