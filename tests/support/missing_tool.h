// SPDX-License-Identifier: GPL-3.0-or-later
// A test that needs an installed program skips without it, so the suite runs on a machine
// that lacks it; in continuous integration (CI=true), where every package is meant to be
// there, a missing program fails the test instead, naming the package that brings it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// Whether a missing program fails the test rather than skipping it.
inline bool MissingToolFails() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// In a test body or SetUp: goes on when `present`; otherwise skips (or fails in CI) with
// `what` and `package`. Returns from the function when it does not go on.
#define LARKBELL_NEEDS_TOOL(present, what, package)                                          \
    if (present) {                                                                           \
    } else if (MissingToolFails()) {                                                         \
        FAIL() << (what) << " is not installed: install the package " << (package);          \
    } else                                                                                   \
        GTEST_SKIP() << (what) << " is not installed (scripts/deps.sh installs the package " \
                     << (package) << ")"
