// SPDX-License-Identifier: GPL-3.0-or-later
// The key of the stored passwords kept in the installation's key file.
#pragma once

#include <optional>
#include <string>

#include "settings/password_key.h"

class CKeyFile final : public IPasswordKey {
public:
    // The key file at `path` (see KeyFilePath). Nothing is read or made yet.
    explicit CKeyFile(std::string path);

    // The phrase of the file, read once on first use (see ReadKeyPhrase).
    const CPasswordCipher* Existing() override;

    // Makes the file with a new phrase when, and only when, nothing is there at all; when
    // another process makes it at the same moment, its phrase is the one used.
    const CPasswordCipher* ForStoring() override;

    std::string Location() const override { return m_strPath; }

    std::string Problem() const override { return m_strProblem; }

private:
    std::string m_strPath;
    std::string m_strProblem;
    bool m_bRead = false;
    std::optional<CPasswordCipher> m_cipher;
};
