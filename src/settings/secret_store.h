// SPDX-License-Identifier: GPL-3.0-or-later
// Where a password can be kept outside the settings file: the desktop's keyring (the Secret
// Service) or, for tests, memory. Items are found by a key within the program's service.
#pragma once

#include <string>

// The outcome of one operation on a secret store.
struct SSecretResult {
    enum EStatus {
        OK,
        NOT_FOUND,  // no item under the key (Read); nothing to remove is OK for Remove
        FAILED,     // the store is absent, refused, was not unlocked or did not answer in time
    };
    EStatus status = FAILED;
    std::string strSecret;  // Read: the secret
    std::string strError;   // FAILED: what the store said, one line
};

class ISecretStore {
public:
    virtual ~ISecretStore() = default;

    // The secret kept under `key`.
    virtual SSecretResult Read(const std::string& key) = 0;
    // Keeps `secret` under `key`, replacing what was there.
    virtual SSecretResult Write(const std::string& key, const std::string& secret) = 0;
    // Removes the item under `key`; one that does not exist is no failure.
    virtual SSecretResult Remove(const std::string& key) = 0;
    // Whether the store answers at all, without touching any item; for the default of a new
    // profile.
    virtual bool Answers() = 0;
};

// The service under which every item of the program is kept ("server" attribute of the
// Secret Service items that QtKeychain makes).
inline constexpr const char* SECRET_SERVICE_NAME = "Larkbell";
