// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

// Makes a uniquely named folder in the system's temporary directory, with mkdtemp filling in the
// X's in place, and deletes it on destruction.
CTempDir::CTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "larkbell-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

CTempDir::~CTempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
