#include "shell/terminal_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mail/host_lookup.h"
#include "settings/settings.h"
#include "shell/config_command.h"
#include "support/temp_dir.h"

namespace {

// One run of the program's terminal commands on a settings file of the test's own.
class TerminalCommandsTest : public testing::Test {
protected:
    struct SRun {
        int status;
        std::string out;
        std::string err;
    };

    SRun Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        const SCommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.strError, "");
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunTerminalCommand(line, SettingsFile(), KeyFile(), {in, out, err});
        return {status, out.str(), err.str()};
    }

    std::string SettingsFile() const { return (m_dir / "Larkbell.conf").string(); }
    std::string KeyFile() const { return (m_dir / "Larkbell.key").string(); }

    std::string SettingsText() const {
        std::ifstream in(SettingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CTempDir m_dir;
};

TEST_F(TerminalCommandsTest, SetThenGetAcrossRuns) {
    EXPECT_EQ(Run({"--config", "get", "POP", "Server Name"}).out, "\n");
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "60\n");

    EXPECT_EQ(Run({"--config", "set", "POP", "Server Name", "pop.example.org"}).status, EXIT_DONE);
    EXPECT_EQ(Run({"--config", "set", "Checking", "Update Interval", "600"}).status, EXIT_DONE);
    EXPECT_EQ(Run({"--config", "get", "pop", "server name"}).out, "pop.example.org\n");
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "600\n");
}

TEST_F(TerminalCommandsTest, ProfilesAreKeptApart) {
    Run({"/S2", "--config", "set", "POP", "User Name", "second"});
    Run({"--profile", "7", "--config", "set", "POP", "User Name", "seventh"});
    EXPECT_EQ(Run({"--config", "get", "POP", "User Name"}).out, "\n");
    EXPECT_EQ(Run({"--profile", "2", "--config", "get", "POP", "User Name"}).out, "second\n");
    EXPECT_EQ(Run({"/S7", "--config", "get", "POP", "User Name"}).out, "seventh\n");
}

TEST_F(TerminalCommandsTest, RefusesUnknownNamesAndBadValues) {
    struct SCase {
        std::vector<std::string> arguments;
        const char* messagePart;
    };
    const SCase cases[] = {
        {{"--config", "get", "POP", "Colour"}, "no setting \"Colour\""},
        {{"--config", "set", "Mystery", "Server Name", "x"}, "section \"Mystery\""},
        {{"--config", "set", "Checking", "Update Interval", "ten"}, "takes"},
        {{"--config", "set", "Checking", "Update Interval", "10s"}, "takes"},
        {{"--config", "set", "Checking", "Auto Notify", "2"}, "0 or 1"},
        {{"--config", "set", "POP", "Security", "3"}, "from 0 to 2"},
    };
    for (const SCase& c : cases) {
        const SRun run = Run(c.arguments);
        EXPECT_EQ(run.status, EXIT_USAGE) << c.arguments[3];
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
    }
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "60\n");
}

TEST_F(TerminalCommandsTest, PasswordsNeverTravelOnTheCommandLine) {
    for (const char* group : {"POP", "Remote Access"}) {
        const SRun run = Run({"--config", "set", group, "Password", "hunter2"});
        EXPECT_EQ(run.status, EXIT_USAGE);
        EXPECT_NE(run.err.find("--set-password"), std::string::npos);
    }
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
}

TEST_F(TerminalCommandsTest, SetPasswordStoresItEnciphered) {
    const SRun set = Run({"--set-password"}, "s3cret-Passw0rd\n");
    EXPECT_EQ(set.status, EXIT_DONE) << set.err;
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "set\n");
    EXPECT_EQ(Run({"--config", "get", "Remote Access", "Password"}).out, "not set\n");

    const std::string list = Run({"--config", "list"}).out;
    EXPECT_NE(list.find("Password = set"), std::string::npos) << list;
    EXPECT_EQ(list.find("s3cret"), std::string::npos);
    EXPECT_EQ(SettingsText().find("s3cret"), std::string::npos);
    EXPECT_NE(SettingsText().find("Password"), std::string::npos);
}

TEST_F(TerminalCommandsTest, SetPasswordNeedsSavePasswordAndInput) {
    EXPECT_EQ(Run({"--set-password"}, "").status, EXIT_FAILED);

    Run({"--config", "set", "POP", "Save Password", "0"});
    const SRun refused = Run({"--set-password"}, "secret\n");
    EXPECT_EQ(refused.status, EXIT_FAILED);
    EXPECT_NE(refused.err.find("Save Password"), std::string::npos);
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
}

TEST_F(TerminalCommandsTest, LineBreaksCannotGetIntoNamesOrThePassword) {
    for (const char* name : {"User Name", "Server Name"}) {
        for (const char* value : {"alice\r\nDELE 1", "alice\nDELE 1", "alice\rDELE 1"}) {
            const SRun run = Run({"--config", "set", "POP", name, value});
            EXPECT_EQ(run.status, EXIT_USAGE) << name;
            EXPECT_NE(run.err.find("line break"), std::string::npos) << run.err;
        }
        EXPECT_EQ(Run({"--config", "get", "POP", name}).out, "\n");
    }
    for (const std::string& typed : {std::string("pass\rDELE 1\n"), std::string("pa\0ss\n", 6)}) {
        const SRun run = Run({"--set-password"}, typed);
        EXPECT_EQ(run.status, EXIT_FAILED);
        EXPECT_NE(run.err.find("cannot hold"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
    // A line end of CR LF is still just a line end.
    EXPECT_EQ(Run({"--set-password"}, "secret\r\n").status, EXIT_DONE);
}

TEST_F(TerminalCommandsTest, SecurityTakesWordsAndTheListSaysWhatNumbersMean) {
    const std::pair<const char*, const char*> words[] = {
        {"none", "0 (none)"}, {"STARTTLS", "1 (STLS)"}, {"stls", "1 (STLS)"}, {"Tls", "2 (TLS)"}};
    for (const auto& [word, shown] : words) {
        const SRun run = Run({"--config", "set", "POP", "Security", word});
        EXPECT_EQ(run.status, EXIT_DONE) << word << run.err;
        EXPECT_EQ(run.out, std::string("[POP] Security = ") + shown + "\n");
    }
    const SRun refused = Run({"--config", "set", "POP", "Security", "ssl"});
    EXPECT_EQ(refused.status, EXIT_USAGE);
    EXPECT_NE(refused.err.find("starttls"), std::string::npos) << refused.err;
    EXPECT_EQ(Run({"--config", "get", "POP", "Security"}).out, "2\n");  // plain for scripts

    const std::string list = Run({"--config", "list"}).out;
    EXPECT_NE(list.find("\nSecurity = 2 (TLS)\n"), std::string::npos) << list;
    EXPECT_NE(
        list.find("\nPort = 0 (default: " + std::to_string(ServerPort(SECURITY_TLS, 0)) + ")\n"),
        std::string::npos)
        << list;
    EXPECT_NE(list.find("\nUpdate Interval = 60 (seconds)\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nDial-Up Interval = 60 (minutes)\n"), std::string::npos) << list;
    Run({"--config", "set", "POP", "Port", "1995"});
    EXPECT_NE(Run({"--config", "list"}).out.find("\nPort = 1995\n"), std::string::npos);
}

TEST_F(TerminalCommandsTest, ListShowsEverySection) {
    const std::string list = Run({"--config", "list"}).out;
    for (const char* section :
         {"[POP]", "[Checking]", "[Logging]", "[Notify]", "[User Interface]", "[Remote Access]"}) {
        EXPECT_NE(list.find(section), std::string::npos) << section;
    }
    EXPECT_NE(list.find("ListView Font = Arial,-12,0,400,0"), std::string::npos) << list;
}

TEST_F(TerminalCommandsTest, HelpAndVersionNeedNoSettings) {
    EXPECT_NE(Run({"--version"}).out.find("Larkbell 1.20"), std::string::npos);
    EXPECT_NE(Run({"--help"}).out.find("--set-password"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

}  // namespace
