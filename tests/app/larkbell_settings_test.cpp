// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file shared by processes of the executable that run at the same time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program_run.h"
#include "settings/key_file.h"
#include "settings/password_cipher.h"
#include "settings/qsettings_profile_store.h"
#include "support/temp_dir.h"

namespace {

// Starts several processes of the real executable on one configuration folder at the same time and
// checks that none loses what another wrote. The first test runs one `--config set` process per
// table entry, waits for them, then reads each value back through `--config get`. The second lets
// ten `--set-password` processes race, then opens the settings and the key file in the test
// process itself. The fixture gives the processes a shared configuration folder, while those that
// overlap get separate folders for their standard streams.
struct SChange {
    const char* pszSection;
    const char* pszName;
    // A default could be read back even after its write was lost, and the loss would go unnoticed.
    const char* pszValue;  // differs from the default
};

// Twenty values of every kind and section.
const SChange CHANGES[] = {
    {"POP", "Server Name", "pop.example.org"},
    {"POP", "User Name", "alice"},
    {"POP", "Security", "1"},
    {"POP", "Port", "995"},
    {"POP", "CA File", "/etc/ssl/ca.pem"},
    {"POP", "Always Ask Password", "1"},
    {"Notify", "Wave Filename", "ding.wav"},
    {"Notify", "Spawn Program Filename", "notify-me"},
    {"Notify", "Speaker Beep", "1"},
    {"Notify", "Play Wave", "0"},
    {"Notify", "Message Box", "1"},
    {"Remote Access", "Service Name", "VPN"},
    {"Remote Access", "Login", "dialer"},
    {"Remote Access", "Dial-Up Interval", "30"},
    {"Checking", "Update Interval", "120"},
    {"Checking", "Check On Startup", "1"},
    {"Logging", "Filename", "/tmp/pop.log"},
    {"Logging", "Verbose", "1"},
    {"User Interface", "Start Hidden", "1"},
    {"User Interface", "Window Position", "1,2,300,400"},
};

class LarkbellSettingsTest : public testing::Test {
protected:
    // Returns without waiting for the process, so callers overlap processes by collecting the
    // pointers and calling Wait() later. Processes that overlap need different `files` folders,
    // because CProgramRun uses the same three file names in each.
    std::unique_ptr<CProgramRun> Start(const CTempDir& config, const CTempDir& files,
                                       const std::vector<std::string>& arguments,
                                       const std::string& input = "") {
        auto run = std::make_unique<CProgramRun>(
            LARKBELL_BINARY, arguments,
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path().string(),
                                     "LARKBELL_KEY_FILE="},
            files.Path(), input);
        EXPECT_TRUE(run->Started());
        return run;
    }
};

TEST_F(LarkbellSettingsTest, ParallelChangesAreAllKept) {
    // A race: each round gives the processes another chance to overlap.
    for (int round = 0; round < 5; ++round) {
        CTempDir config;
        // Declared before `runs` and so destroyed after it: a process still running is ended
        // before its folder goes away.
        std::vector<std::unique_ptr<CTempDir>> files;
        std::vector<std::unique_ptr<CProgramRun>> runs;
        for (const SChange& change : CHANGES) {
            files.push_back(std::make_unique<CTempDir>());
            runs.push_back(
                Start(config, *files.back(),
                      {"--config", "set", change.pszSection, change.pszName, change.pszValue}));
        }
        // `runs` was filled in table order, so index i names the change that process made. Reading
        // back starts only after the last writer has ended.
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i]->Wait(), 0) << CHANGES[i].pszName << ": " << runs[i]->Errors();
        }
        for (const SChange& change : CHANGES) {
            CTempDir out;
            auto get = Start(config, out, {"--config", "get", change.pszSection, change.pszName});
            ASSERT_EQ(get->Wait(), 0) << get->Errors();
            EXPECT_EQ(get->Output(), std::string(change.pszValue) + "\n")
                << "round " << round << ": " << change.pszName;
        }
    }
}

TEST_F(LarkbellSettingsTest, TenFirstPasswordsAtOnceAgreeOnOneKey) {
    for (int round = 0; round < 3; ++round) {
        CTempDir config;
        CTempDir files;
        // These two run one after the other, before the race, so they can share `files`: the first
        // has ended when the second truncates its output.
        for (const auto& [name, value] :
             {std::pair{"Save Password", "1"}, std::pair{"Password Store", "file"}}) {
            auto set = Start(config, files, {"--config", "set", "POP", name, value});
            ASSERT_EQ(set->Wait(), 0) << set->Errors();
        }
        std::vector<std::unique_ptr<CTempDir>> folders;
        std::vector<std::unique_ptr<CProgramRun>> runs;
        for (int i = 0; i < 10; ++i) {
            folders.push_back(std::make_unique<CTempDir>());
            runs.push_back(Start(config, *folders.back(), {"--set-password"},
                                 "secret " + std::to_string(i) + "\n"));
        }
        for (auto& run : runs) {
            EXPECT_EQ(run->Wait(), 0) << run->Errors();
        }
        // Whichever password was stored last, the one key file there reads it.
        const std::string folder = config.Path().string() + "/Rorivivaviz";
        CQSettingsProfileStore store(folder + "/Larkbell.conf");
        CKeyFile key(folder + "/Larkbell.key");
        ASSERT_NE(key.Existing(), nullptr) << key.Problem();
        const auto clear =
            key.Existing()->TryDecode(store.GetProfileString("Settings\\POP", "Password", ""));
        ASSERT_TRUE(clear.has_value()) << "round " << round;
        // rfind() from position 0 can match only at the start, so this is a prefix check: "secret
        // 7" passes as well as "secret 0", since any of the ten may have been last.
        EXPECT_EQ(clear->rfind("secret ", 0), 0u);
    }
}

}  // namespace
