#include "platform/program_starter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/case_names.h"
#include "support/temp_dir.h"

namespace {

using Words = std::vector<std::string>;

struct SSplitCase {
    const char* name;
    const char* line;
    std::optional<Words> words;
};

class SplitCommandLineTest : public testing::TestWithParam<SSplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeAShellWithoutExpanding) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SSplitCase{"Empty", "", Words{}}, SSplitCase{"OnlyBlanks", "   \t ", Words{}},
        SSplitCase{"OneWord", "mutt", Words{"mutt"}},
        SSplitCase{"BlanksBetweenWords", "  notify-send  -u  low  ",
                   Words{"notify-send", "-u", "low"}},
        SSplitCase{"SingleQuotes", "play '/home/me/My Sounds/new.wav'",
                   Words{"play", "/home/me/My Sounds/new.wav"}},
        SSplitCase{"EscapedDoubleQuotes", "say \"You have \\\"mail\\\"\"",
                   Words{"say", "You have \"mail\""}},
        SSplitCase{"BackslashInDoubleQuotes", "echo \"a\\nb\"", Words{"echo", "a\\nb"}},
        SSplitCase{"EscapedBlank", "echo My\\ File", Words{"echo", "My File"}},
        SSplitCase{"EmptyQuotedWords", "echo '' \"\"", Words{"echo", "", ""}},
        SSplitCase{"QuotedPartsJoin", "a'b'\"c\"d", Words{"abcd"}},
        // Nothing a shell would expand or interpret is touched.
        SSplitCase{"NoExpansionOrOperators", "echo $HOME *.wav ; rm -rf x | y > z",
                   Words{"echo", "$HOME", "*.wav", ";", "rm", "-rf", "x", "|", "y", ">", "z"}},
        SSplitCase{"NoCommandSubstitution", "echo `id` $(id)", Words{"echo", "`id`", "$(id)"}},
        SSplitCase{"UnterminatedSingleQuote", "echo 'unterminated", std::nullopt},
        SSplitCase{"UnterminatedDoubleQuote", "echo \"unterminated", std::nullopt},
        SSplitCase{"TrailingBackslash", "echo trailing\\", std::nullopt},
        SSplitCase{"LineBreak", "first\nsecond", std::nullopt}),
    CaseName());

// Waits for a file that a started program writes; the program runs on its own.
std::string WaitForFile(const std::filesystem::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("END") != std::string::npos) {
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<timed out>";
}

TEST(ProgramStarterTest, StartsTheProgramWithItsWordsAsArguments) {
    CTempDir dir;
    const std::string out = (dir / "out.txt").string();
    CProgramStarter starter;
    // The started program is a shell only because the test needs one to write a file.
    const std::string line = "sh -c 'printf \"[%s]\" \"$@\" > \"$0\"; echo END >> \"$0\"' '" + out +
                             "' 'two words' '$HOME' \"q\\\"uote\"";
    ASSERT_EQ(starter.StartProgram(line), 0);
    EXPECT_EQ(WaitForFile(out), "[two words][$HOME][q\"uote]END\n");
}

TEST(ProgramStarterTest, ReportsFailures) {
    CProgramStarter starter;
    EXPECT_EQ(starter.StartProgram(""), EINVAL);
    EXPECT_EQ(starter.StartProgram("   "), EINVAL);
    EXPECT_EQ(starter.StartProgram("echo 'open"), EINVAL);
    EXPECT_EQ(starter.StartProgram("larkbell-no-such-program-here --flag"), ENOENT);
    EXPECT_EQ(starter.StartProgram("/nonexistent/dir/prog"), ENOENT);
    EXPECT_EQ(CProgramStarter::StartArguments({}), EINVAL);
    EXPECT_EQ(CProgramStarter::StartArguments({"echo", std::string("a\0b", 3)}), EINVAL);
}

TEST(ProgramStarterTest, AFileThatIsNotExecutableIsRefused) {
    CTempDir dir;
    const auto script = dir / "not-executable.sh";
    std::ofstream(script) << "#!/bin/sh\n";
    CProgramStarter starter;
    EXPECT_EQ(starter.StartProgram(script.string()), EACCES);
}

}  // namespace
