// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's keyring: the Secret Service (GNOME Keyring, KWallet, KeePassXC), items kept
// under the service SECRET_SERVICE_NAME. The store that talks to it (QtKeychain, Qt DBus) is
// in the module "keyring", opened at the first use of the keyring, so a profile whose
// passwords are enciphered with the key file never loads those libraries.
#pragma once

#include <memory>
#include <string>

#include "settings/secret_store.h"

class CKeyringSecretStore final : public ISecretStore {
public:
    // `timeoutMs`: how long one operation may take, the keyring's own unlock prompt included.
    explicit CKeyringSecretStore(int timeoutMs = DEFAULT_TIMEOUT_MS);
    ~CKeyringSecretStore() override;
    CKeyringSecretStore(const CKeyringSecretStore&) = delete;
    CKeyringSecretStore& operator=(const CKeyringSecretStore&) = delete;

    // Each blocks the calling thread until the keyring has answered, or the time is up. Every
    // FAILED result names the way out: keeping the passwords in the key file instead
    // (larkbell --config set POP "Password Store" file).
    SSecretResult Read(const std::string& key) override;
    SSecretResult Write(const std::string& key, const std::string& secret) override;
    SSecretResult Remove(const std::string& key) override;

    // Whether a session bus is there (never started for this) and a Secret Service owns, or
    // can be started for, its name on it, with a default collection to store items in.
    // Without a session bus the module is not opened.
    bool Answers() override;

    // A person may take this long to answer the keyring's unlock prompt.
    static constexpr int DEFAULT_TIMEOUT_MS = 120000;

private:
    // The module's store, made at the first call; nullptr with the reason in m_strError.
    ISecretStore* Store();

    int m_nTimeoutMs;
    std::unique_ptr<ISecretStore> m_pStore;
    std::string m_strError;
};
