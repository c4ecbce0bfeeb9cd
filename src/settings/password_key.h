// SPDX-License-Identifier: GPL-3.0-or-later
// Where the key of the stored passwords comes from. Reading a stored password needs the key
// that exists; only storing a new password may make one.
#pragma once

#include <string>

#include "settings/password_cipher.h"

class IPasswordKey {
public:
    virtual ~IPasswordKey() = default;

    // The cipher of the key that exists; nullptr when there is none (no key file, or one that
    // holds no key). Never makes anything.
    virtual const CPasswordCipher* Existing() = 0;

    // The cipher to store a password with. When no key exists at all one is made first;
    // nullptr when there is none and none can be made, or when what is there holds no key
    // (it is never replaced: the right key may still be put back).
    virtual const CPasswordCipher* ForStoring() = 0;

    // Where the key is kept, for messages: the key file's path.
    virtual std::string Location() const = 0;

    // Why the last Existing or ForStoring gave no key, one line naming the cause ("the key
    // file PATH holds no key ...", "no key file can be made at PATH: ..."); empty otherwise.
    virtual std::string Problem() const { return std::string(); }
};

// A key given by the caller, always at hand: for tests and for records built in memory.
class CFixedPasswordKey final : public IPasswordKey {
public:
    // `cipher` must outlive the key.
    explicit CFixedPasswordKey(const CPasswordCipher& cipher) : m_cipher(cipher) {}

    const CPasswordCipher* Existing() override { return &m_cipher; }
    const CPasswordCipher* ForStoring() override { return &m_cipher; }
    std::string Location() const override { return "the key given to this record"; }

private:
    const CPasswordCipher& m_cipher;
};
