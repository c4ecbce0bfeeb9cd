// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the window program from the terminal program's own place.
#include "app/window_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

// Builds a small `bin` and `libexec` tree and checks which window program is found as files appear
// in it. The steps build on each other: no file, one that is not executable, an executable one at
// the installation's relative path, and finally one beside the program.
void MakeProgram(const std::filesystem::path& path, bool bExecutable) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(
        path, bExecutable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read);
}

TEST(WindowProgramTest, BesideTheProgramOrWhereTheInstallationPutsIt) {
    CTempDir dir;
    const std::filesystem::path self = dir / "bin/larkbell";
    const std::string installed = "../libexec/larkbell-window";
    EXPECT_TRUE(FindWindowProgram(self, installed).empty());

    MakeProgram(dir / "libexec/larkbell-window", false);
    EXPECT_TRUE(FindWindowProgram(self, installed).empty()) << "not executable";

    MakeProgram(dir / "libexec/larkbell-window", true);
    EXPECT_EQ(FindWindowProgram(self, installed), dir / "libexec/larkbell-window");

    // Both candidates are executable now, and the one beside the program wins.
    MakeProgram(dir / "bin/larkbell-window", true);
    EXPECT_EQ(FindWindowProgram(self, installed), dir / "bin/larkbell-window");
    EXPECT_EQ(FindWindowProgram(self, ""), dir / "bin/larkbell-window");
}

}  // namespace
