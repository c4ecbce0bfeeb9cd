// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/key_file.h"

#include <QtGlobal>

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "res/translation.h"
#include "settings/key_phrase.h"

CKeyFile::CKeyFile(std::string path) : m_strPath(std::move(path)) {}

const CPasswordCipher* CKeyFile::Existing() {
    if (!m_bRead) {
        m_bRead = true;
        if (const std::optional<std::string> phrase = ReadKeyPhrase(m_strPath, &m_strProblem)) {
            m_cipher.emplace(*phrase);
            m_strProblem.clear();
        }
    }
    return m_cipher ? &*m_cipher : nullptr;
}

const CPasswordCipher* CKeyFile::ForStoring() {
    if (const CPasswordCipher* pCipher = Existing()) {
        return pCipher;
    }
    struct stat info {};
    if (!m_strPath.empty() && ::lstat(m_strPath.c_str(), &info) == 0) {
        // Made by another process since it was looked for: its key is the one to use.
        m_bRead = false;
        return Existing();
    }
    if (m_strPath.empty() || errno != ENOENT) {
        // What is there is never replaced: the passwords stored with its key would be lost.
        if (m_strPath.empty()) {
            m_strProblem =
                Translate("Settings", QT_TRANSLATE_NOOP("Settings", "no key file is named"));
        }
        return nullptr;
    }
    std::optional<std::string> phrase = CreateKeyPhrase(m_strPath, &m_strProblem);
    if (!phrase) {
        std::string readProblem;
        phrase = ReadKeyPhrase(m_strPath, &readProblem);
        if (!phrase && ::lstat(m_strPath.c_str(), &info) == 0) {
            // Made by another process meanwhile, but unreadable: that is the cause now.
            m_strProblem = std::move(readProblem);
        }
    }
    if (phrase) {
        m_cipher.emplace(*phrase);
        m_strProblem.clear();
    }
    return m_cipher ? &*m_cipher : nullptr;
}
