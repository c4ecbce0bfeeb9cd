// SPDX-License-Identifier: GPL-3.0-or-later
// Passwords in the desktop's keyring: the executable against a real gnome-keyring-daemon on a
// session bus of the test's own, looked at with secret-tool as a user would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "program_run.h"
#include "settings/file_helpers.h"
#include "support/missing_tool.h"
#include "support/private_keyring.h"
#include "support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// StartKeyring must come first in each test, because Run takes its environment from m_pKeyring. It
// is not part of SetUp, since the tests need different keyrings. The settings folder lasts for the
// whole test, so a password stored by one run can be read, moved or removed by the next.
class LarkbellKeyringTest : public testing::Test {
protected:
    void SetUp() override {
        LARKBELL_NEEDS_TOOL(CPrivateKeyring::DaemonInstalled(), "gnome-keyring-daemon",
                            "gnome-keyring");
        LARKBELL_NEEDS_TOOL(::access("/usr/bin/secret-tool", X_OK) == 0, "secret-tool",
                            "libsecret-tools");
    }

    // With both switches on there is a keyring ready for use. Without the first there is a session
    // bus but no Secret Service, and without the second a service that has no default collection
    // to store in.
    void StartKeyring(bool bWithKeyring = true, bool bWithCollection = true) {
        m_pKeyring = std::make_unique<CPrivateKeyring>(m_bus.Path(), bWithKeyring, bWithCollection);
        ASSERT_TRUE(m_pKeyring->IsRunning());
    }

    // Runs the program to its end on the test's settings and keyring.
    int Run(const std::vector<std::string>& arguments, const std::string& input = "",
            const std::vector<std::string>& extra = {}) {
        std::vector<std::string> environment = m_pKeyring->Environment();
        environment.push_back("XDG_CONFIG_HOME=" + m_config.Path().string());
        environment.push_back("LARKBELL_KEY_FILE=");
        // The extra entries come last, after those of the keyring. The run without a session bus
        // counts on its own DBUS_SESSION_BUS_ADDRESS taking effect this way.
        environment.insert(environment.end(), extra.begin(), extra.end());
        m_pRun = std::make_unique<CProgramRun>(LARKBELL_BINARY, arguments, environment,
                                               m_files.Path(), input);
        return m_pRun->Wait();
    }

    void Set(const std::string& profile, const std::string& name, const std::string& value) {
        ASSERT_EQ(Run({"--profile", profile, "--config", "set", "POP", name, value}), 0) << Err();
    }

    // Returns the value with the newline that the program prints after it, so the expected texts
    // end in one too. The run has to succeed even when the answer is that the password is unknown.
    std::string Get(const std::string& profile, const std::string& name) {
        EXPECT_EQ(Run({"--profile", profile, "--config", "get", "POP", name}), 0) << Err();
        return Out();
    }

    // Asks the keyring itself and not the program, so a test does not depend on the program's own
    // account. The key is quoted because that of a second profile contains spaces and parentheses.
    // An empty result means that there is no such item.
    std::string Lookup(const std::string& key) {
        return m_pKeyring->SecretTool("lookup server Larkbell user '" + key + "'");
    }

    std::string SettingsText() const {
        return ReadWholeFile(m_config / "Rorivivaviz/Larkbell.conf");
    }

    std::string Out() const { return m_pRun->Output(); }
    std::string Err() const { return m_pRun->Errors(); }

    // Declared before m_pKeyring and so destroyed after it: the folder given to the keyring
    // outlasts it.
    CTempDir m_bus;
    CTempDir m_config;
    CTempDir m_files;
    std::unique_ptr<CPrivateKeyring> m_pKeyring;
    std::unique_ptr<CProgramRun> m_pRun;
};

TEST_F(LarkbellKeyringTest, ANewProfileStoresItsPasswordInTheKeyring) {
    StartKeyring();
    Set("0", "Server Name", "pop.example.org");
    Set("0", "User Name", "alice");
    ASSERT_EQ(Run({"--set-password"}, "kept in the keyring\n"), 0) << Err();
    EXPECT_EQ(Get("0", "Password Store"), "keyring\n");
    // Reading the password back only tells whether there is one; the text itself is not printed.
    // The real value is checked with secret-tool below.
    EXPECT_EQ(Get("0", "Password"), "set\n");

    const std::string found = m_pKeyring->SecretTool("search --all server Larkbell");
    EXPECT_THAT(found, HasSubstr("attribute.user = alice@pop.example.org:995\n"));
    EXPECT_THAT(found, HasSubstr("secret = kept in the keyring\n"));
    EXPECT_EQ(Lookup("alice@pop.example.org:995"), "kept in the keyring");
    // Nothing of it in the settings file, and no key file made for it.
    EXPECT_THAT(SettingsText(), Not(HasSubstr("POP\\Password=")));
    EXPECT_FALSE(std::filesystem::exists(m_config / "Rorivivaviz/Larkbell.key"));
}

TEST_F(LarkbellKeyringTest, MovingFromFileToKeyringAndBackLosesNothing) {
    StartKeyring();
    // Chosen before a password exists, since a new profile would take the keyring when one is
    // available.
    Set("0", "Password Store", "file");
    Set("0", "Server Name", "pop.example.org");
    Set("0", "User Name", "bob");
    ASSERT_EQ(Run({"--set-password"}, "moved around\n"), 0) << Err();
    // The quotation mark after the equals sign shows that a value is stored. After the move to the
    // keyring the entry is still there but ends right after the equals sign, which is what the
    // later check for a newline looks for.
    EXPECT_THAT(SettingsText(), HasSubstr("POP\\Password=\""));
    EXPECT_EQ(Lookup("bob@pop.example.org:995"), "");

    Set("0", "Password Store", "keyring");
    EXPECT_EQ(Lookup("bob@pop.example.org:995"), "moved around");
    EXPECT_THAT(SettingsText(), HasSubstr("POP\\Password=\n"));
    EXPECT_EQ(Get("0", "Password"), "set\n");

    Set("0", "Password Store", "file");
    // The password is moved and not copied: back in the file, it is gone from the keyring.
    EXPECT_EQ(Lookup("bob@pop.example.org:995"), "");
    EXPECT_THAT(SettingsText(), HasSubstr("POP\\Password=\""));
    EXPECT_EQ(Get("0", "Password"), "set\n");

    // Once more to the keyring: the very password came through both moves.
    Set("0", "Password Store", "keyring");
    EXPECT_EQ(Lookup("bob@pop.example.org:995"), "moved around");
}

TEST_F(LarkbellKeyringTest, ALockedKeyringIsReportedAndNothingFallsBackToTheFile) {
    StartKeyring();
    Set("0", "Server Name", "pop.example.org");
    Set("0", "User Name", "carol");
    ASSERT_EQ(Run({"--set-password"}, "locked away\n"), 0) << Err();
    // Taken while the keyring is still open. The same text at the end shows that none of the
    // failed commands wrote to the settings, neither a password nor a changed store.
    const std::string before = SettingsText();
    // No display here, so the keyring's unlock prompt cannot appear and is dismissed.
    ASSERT_TRUE(m_pKeyring->Lock());

    EXPECT_EQ(Get("0", "Password"),
              "unknown: the desktop keyring did not answer: the keyring is locked and was not "
              "unlocked; to keep the passwords in the key file instead: larkbell --config set "
              "POP \"Password Store\" file\n");
    EXPECT_EQ(Run({"--set-password"}, "another\n"), 1);
    EXPECT_THAT(Err(), HasSubstr("the desktop keyring did not answer"));
    // To move the password it would first have to be read from the locked keyring. The command
    // therefore fails as a whole, and the store remains the keyring.
    EXPECT_EQ(Run({"--config", "set", "POP", "Password Store", "file"}), 1);
    EXPECT_THAT(Err(), HasSubstr("cannot be moved"));
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(Get("0", "Password Store"), "keyring\n");
}

TEST_F(LarkbellKeyringTest, WithoutASecretServiceANewProfileUsesTheFile) {
    StartKeyring(false);
    EXPECT_EQ(Get("0", "Password Store"), "file\n");
    // This succeeds without a keyring because there is no password to move yet. Only storing one
    // fails, and it must not end up in the settings file instead.
    Set("0", "Password Store", "keyring");
    EXPECT_EQ(Run({"--set-password"}, "nowhere to go\n"), 1) << Err();
    EXPECT_THAT(Err(), HasSubstr("the desktop keyring did not answer: "));
    EXPECT_THAT(Err(), HasSubstr("larkbell --config set POP \"Password Store\" file"));
    EXPECT_THAT(SettingsText(), Not(HasSubstr("POP\\Password=")));

    // No session bus at all: none is started, and the reason is given.
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}, "", {"DBUS_SESSION_BUS_ADDRESS="}), 0);
    EXPECT_EQ(Out(),
              "unknown: the desktop keyring did not answer: no desktop session bus "
              "(DBUS_SESSION_BUS_ADDRESS is not set); to keep the passwords in the key file "
              "instead: larkbell --config set POP \"Password Store\" file\n");
}

// A fresh session (dbus-run-session) runs a Secret Service with nowhere to store an item.
TEST_F(LarkbellKeyringTest, AKeyringWithoutADefaultCollectionIsNotChosen) {
    StartKeyring(true, false);
    EXPECT_EQ(Get("0", "Password Store"), "file\n");
    Set("0", "Save Password", "1");
    EXPECT_EQ(Run({"--set-password"}, "stored in the file\n"), 0) << Err();
    EXPECT_THAT(SettingsText(), HasSubstr("POP\\Password=\""));

    // Chosen by hand, the move fails, names the way out, and leaves the password in the file.
    EXPECT_EQ(Run({"--config", "set", "POP", "Password Store", "keyring"}), 1);
    EXPECT_THAT(Err(), HasSubstr("collection/login"));
    EXPECT_THAT(Err(), HasSubstr("larkbell --config set POP \"Password Store\" file"));
    // The failed move leaves the choice as it was, so the setting and the place of the password
    // still agree.
    EXPECT_EQ(Get("0", "Password Store"), "file\n");
    EXPECT_THAT(SettingsText(), HasSubstr("POP\\Password=\""));
}

TEST_F(LarkbellKeyringTest, TwoProfilesOfOneUserOnTwoServersAreKeptApart) {
    StartKeyring();
    // The first pair names its type so that the type of the list can be deduced; the second pair
    // then needs only its values.
    for (const auto& [profile, server] :
         {std::pair<std::string, std::string>{"0", "pop.one.example"}, {"1", "pop.two.example"}}) {
        Set(profile, "Server Name", server);
        Set(profile, "User Name", "dave");
        ASSERT_EQ(Run({"--profile", profile, "--set-password"}, "secret of " + server + "\n"), 0)
            << Err();
    }
    EXPECT_EQ(Lookup("dave@pop.one.example:995"), "secret of pop.one.example");
    // Profile 1 has its number added to the key and profile 0 does not, so two profiles stay apart
    // even with the same user name.
    EXPECT_EQ(Lookup("dave@pop.two.example:995 (profile 1)"), "secret of pop.two.example");
    // An empty line as the password removes the item. The checks after it show that only profile 1
    // lost its password.
    ASSERT_EQ(Run({"--profile", "1", "--set-password"}, "\n"), 0) << Err();
    EXPECT_EQ(Lookup("dave@pop.two.example:995 (profile 1)"), "");
    EXPECT_EQ(Lookup("dave@pop.one.example:995"), "secret of pop.one.example");
    EXPECT_EQ(Get("1", "Password"), "not set\n");
    EXPECT_EQ(Get("0", "Password"), "set\n");
}

}  // namespace
