// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/key_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "settings/key_phrase.h"

CKeyFile::CKeyFile(std::string path) : m_strPath(std::move(path)) {}

const CPasswordCipher* CKeyFile::Existing() {
    if (!m_bRead) {
        m_bRead = true;
        if (const std::optional<std::string> phrase = ReadKeyPhrase(m_strPath)) {
            m_cipher.emplace(*phrase);
        }
    }
    return m_cipher ? &*m_cipher : nullptr;
}

const CPasswordCipher* CKeyFile::ForStoring() {
    if (const CPasswordCipher* pCipher = Existing()) {
        return pCipher;
    }
    struct stat info {};
    if (m_strPath.empty() || ::lstat(m_strPath.c_str(), &info) == 0 || errno != ENOENT) {
        return nullptr;
    }
    // Another process may make it at the same moment: then its phrase is the one to use.
    std::optional<std::string> phrase = CreateKeyPhrase(m_strPath);
    if (!phrase) {
        phrase = ReadKeyPhrase(m_strPath);
    }
    if (phrase) {
        m_cipher.emplace(*phrase);
    }
    return m_cipher ? &*m_cipher : nullptr;
}
