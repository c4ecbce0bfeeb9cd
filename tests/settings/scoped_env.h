// SPDX-License-Identifier: GPL-3.0-or-later
// Sets (or clears) one environment variable for the life of the object.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

// Keeps the old value in the object and puts it back on destruction, so nested objects for one
// name must end in reverse order. Copying is off, since two copies would both restore.
class CScopedEnv {
public:
    CScopedEnv(const char* pszName, const char* pszValue) : m_strName(pszName) {
        // Copied before setenv or unsetenv runs, as either may invalidate the pointer getenv
        // returned.
        if (const char* pszOld = ::getenv(pszName)) {
            m_old = pszOld;
        }
        if (pszValue != nullptr) {
            ::setenv(pszName, pszValue, 1);
        } else {
            ::unsetenv(pszName);
        }
    }
    ~CScopedEnv() {
        // An empty m_old means the variable was unset, which differs from set but empty.
        if (m_old) {
            ::setenv(m_strName.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_strName.c_str());
        }
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_old;
};
