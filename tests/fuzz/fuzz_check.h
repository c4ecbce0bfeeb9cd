// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: stopping with a message when a property fails, so that
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Stops the process (libFuzzer then writes the crashing input) when `bHolds` is false.
inline void FuzzRequire(bool bHolds, const char* pszProperty) {
    if (!bHolds) {
        std::fprintf(stderr, "property failed: %s\n", pszProperty);
        std::abort();
    }
}

// True when `text` holds neither CR nor LF.
inline bool HasNoLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}
