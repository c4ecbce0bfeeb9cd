#include "shell/version_text.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionTextTest, AboutLineEndsInTheVersion) {
    EXPECT_EQ(GetVersionText(), "1.20");
    EXPECT_EQ(AboutProgramLine(), "Larkbell for Windows NT v1.20");
}

}  // namespace
