// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and opening a module from the program's own place.
#include "platform/optional_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

void MakeFile(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "module\n";
}

TEST(OptionalModuleTest, BesideTheProgramOrWhereTheInstallationPutsIt) {
    CTempDir dir;
    const std::filesystem::path self = dir / "bin/larkbell";
    EXPECT_EQ(ModuleFileName("tls"), "larkbell-tls.so");
    EXPECT_TRUE(FindModule(self, "../libexec", "tls").empty());

    MakeFile(dir / "libexec/larkbell-tls.so");
    EXPECT_EQ(FindModule(self, "../libexec", "tls"), dir / "libexec/larkbell-tls.so");
    EXPECT_TRUE(FindModule(self, "", "tls").empty());
    EXPECT_TRUE(FindModule(self, "../libexec", "mime").empty());

    MakeFile(dir / "bin/larkbell-tls.so");
    EXPECT_EQ(FindModule(self, "../libexec", "tls"), dir / "bin/larkbell-tls.so");
    EXPECT_EQ(FindModule(self, "", "tls"), dir / "bin/larkbell-tls.so");
}

// The built modules are beside the test, as beside the programs: each opens and gives its
// table of the version its opener expects; a name without a module gives the reason.
TEST(OptionalModuleTest, EachBuiltModuleOpensAndAMissingOneSaysWhatToDo) {
    struct SEntries {
        int nVersion;
    };
    for (const char* name : {"mime", "tls", "keyring", "nm", "notify"}) {
        std::string error;
        const std::string symbol = std::string("larkbell_") + name + "_entries";
        EXPECT_NE(ModuleEntry(name, symbol.c_str(), error), nullptr) << name << ": " << error;
        EXPECT_EQ(ModuleEntry(name, "larkbell_no_such_entries", error), nullptr) << name;
        EXPECT_NE(error.find("install larkbell again (make install)"), std::string::npos) << error;
        error.clear();
        EXPECT_EQ(ModuleEntries<SEntries>(name, symbol.c_str(), 99, error), nullptr) << name;
        EXPECT_EQ(error, ModuleVersionError(name));
    }
    std::string error;
    EXPECT_EQ(ModuleEntry("missing", "larkbell_missing_entries", error), nullptr);
    EXPECT_NE(error.find("the module larkbell-missing.so is not installed (looked in "),
              std::string::npos)
        << error;
}

}  // namespace
