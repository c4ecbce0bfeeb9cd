// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/version_text.h"

#include <gtest/gtest.h>

namespace {

// The version text is major, a dot, a two-digit minor.
TEST(VersionTextTest, MajorDotTwoDigitMinor) {
    EXPECT_EQ(GetVersionText(), "1.20");
}

}  // namespace
