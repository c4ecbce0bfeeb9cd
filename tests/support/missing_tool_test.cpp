// SPDX-License-Identifier: GPL-3.0-or-later
// A test that lacks a program skips, except in continuous integration, where it fails and
// names the package to install.
#include "support/missing_tool.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "settings/scoped_env.h"

namespace {

void NeedsAnAbsentProgram() {
    LARKBELL_NEEDS_TOOL(false, "frobnicate", "frobnicate-utils");
}

TEST(MissingToolTest, InContinuousIntegrationAMissingProgramFailsNamingThePackage) {
    const CScopedEnv ci("CI", "true");
    EXPECT_FATAL_FAILURE(NeedsAnAbsentProgram(),
                         "frobnicate is not installed: install the package frobnicate-utils");
}

TEST(MissingToolTest, ElsewhereOnlyCIEqualToTrueMakesItAFailure) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "1", "false"}) {
        const CScopedEnv ci("CI", value);
        EXPECT_FALSE(MissingToolFails()) << (value != nullptr ? value : "(unset)");
    }
}

}  // namespace
