// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's keyring: the Secret Service (GNOME Keyring, KWallet, KeePassXC) reached
// through QtKeychain, items kept under the service SECRET_SERVICE_NAME. Built into the module
// "keyring" (larkbell-keyring.so), which CKeyringSecretStore opens when the keyring is used.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "settings/secret_store.h"

class QCoreApplication;
class QDBusConnection;
class QObject;
class QThread;
namespace QKeychain {
class Job;
}

class CQtKeychainSecretStore final : public ISecretStore {
public:
    // `timeoutMs`: how long one operation may take, the keyring's own unlock prompt included.
    explicit CQtKeychainSecretStore(int timeoutMs = DEFAULT_TIMEOUT_MS);
    ~CQtKeychainSecretStore() override;
    CQtKeychainSecretStore(const CQtKeychainSecretStore&) = delete;
    CQtKeychainSecretStore& operator=(const CQtKeychainSecretStore&) = delete;

    // Each blocks the calling thread until QtKeychain's job, run on the store's own thread
    // (an application object is made when the process has none), has answered, or the time
    // is up.
    SSecretResult Read(const std::string& key) override;
    SSecretResult Write(const std::string& key, const std::string& secret) override;
    SSecretResult Remove(const std::string& key) override;

    // Whether a session bus is there (never started for this), a Secret Service owns, or can
    // be started for, its name on it, and it has a default collection to store items in.
    bool Answers() override;

    // A person may take this long to answer the keyring's unlock prompt.
    static constexpr int DEFAULT_TIMEOUT_MS = 120000;

private:
    // Makes the job with `makeJob` on the keyring thread, starts it and waits for `answer`.
    SSecretResult Run(const std::function<QKeychain::Job*()>& makeJob,
                      const std::function<SSecretResult(QKeychain::Job&)>& answer);

    // Whether the Secret Service holds an item of `key` in a locked collection.
    bool IsLocked(const std::string& key) const;

    // Whether the Secret Service on `bus` names a default collection (ReadAlias "default").
    bool HasDefaultCollection(const QDBusConnection& bus) const;

    // False, with the reason, when there is no session bus to ask.
    bool HasSessionBus(std::string& reason) const;

    int m_nTimeoutMs;
    std::unique_ptr<QCoreApplication> m_pApp;
    std::unique_ptr<QThread> m_pThread;
    std::unique_ptr<QObject> m_pContext;  // lives on m_pThread: where the jobs are made
};

inline constexpr int KEYRING_MODULE_VERSION = 1;
inline constexpr const char* KEYRING_MODULE_NAME = "keyring";
inline constexpr const char* KEYRING_MODULE_ENTRIES = "larkbell_keyring_entries";

// What the module offers: the version of this table and the store's maker.
struct SKeyringModuleEntries {
    int nVersion;
    std::unique_ptr<ISecretStore> (*create)(int timeoutMs);
};
