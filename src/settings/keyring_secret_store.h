// The desktop's keyring: the Secret Service (GNOME Keyring, KWallet, KeePassXC) reached
// through QtKeychain, items kept under the service SECRET_SERVICE_NAME.
#pragma once

#include <memory>
#include <string>

#include "settings/secret_store.h"

class QCoreApplication;

class CKeyringSecretStore final : public ISecretStore {
public:
    // `timeoutMs`: how long one operation may take, the keyring's own unlock prompt included.
    explicit CKeyringSecretStore(int timeoutMs = DEFAULT_TIMEOUT_MS);
    ~CKeyringSecretStore() override;
    CKeyringSecretStore(const CKeyringSecretStore&) = delete;
    CKeyringSecretStore& operator=(const CKeyringSecretStore&) = delete;

    // Each waits for QtKeychain's answer on a local event loop (an application object is
    // made when the process has none), on the calling thread.
    SSecretResult Read(const std::string& key) override;
    SSecretResult Write(const std::string& key, const std::string& secret) override;
    SSecretResult Remove(const std::string& key) override;

    // Whether a session bus is there (never started for this) and a Secret Service owns, or
    // can be started for, its name on it.
    bool Answers() override;

    // A person may take this long to answer the keyring's unlock prompt.
    static constexpr int DEFAULT_TIMEOUT_MS = 120000;

private:
    // Whether the Secret Service holds an item of `key` in a locked collection.
    bool IsLocked(const std::string& key) const;

    // False, with the reason, when there is no session bus to ask.
    bool HasSessionBus(std::string& reason) const;

    int m_nTimeoutMs;
    std::unique_ptr<QCoreApplication> m_pApp;
};
