// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_starter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/case_names.h"
#include "support/temp_dir.h"

namespace {

using Words = std::vector<std::string>;

// One command line with the words expected from it. An empty list means a valid line without
// words; nullopt means that the line is refused.
struct SSplitCase {
    const char* name;
    const char* line;
    std::optional<Words> words;
};

class SplitCommandLineTest : public testing::TestWithParam<SSplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeAShellWithoutExpanding) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words) << GetParam().line;
}

// Quotes group text but do not end a word, so a'b'"c"d is the single word abcd, while a quoted
// nothing still counts as an empty word. Inside double quotes a backslash escapes a quote but
// stays in front of an n, so "a\nb" keeps all four characters.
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
        // The file is opened afresh on each pass, since it may not exist yet or may have grown.
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // END is the last thing the program writes to this file, so text without it may be
        // incomplete and is not returned.
        if (text.str().find("END") != std::string::npos) {
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This text matches no expected content, so a timeout shows up in the failed comparison.
    return "<timed out>";
}

TEST(ProgramStarterTest, StartsTheProgramWithItsWordsAsArguments) {
    CTempDir dir;
    const std::string out = (dir / "out.txt").string();
    CProgramStarter starter;
    // The started program is a shell only because the test needs one to write a file.
    const std::string line = "sh -c 'printf \"[%s]\" \"$@\" > \"$0\"; echo END >> \"$0\"' '" + out +
                             "' 'two words' '$HOME' \"q\\\"uote\"";
    // With sh -c, the first word after the script becomes $0, here the output path, and the rest
    // become "$@". printf repeats its format for each of them, so every argument appears in its
    // own brackets, and $HOME stays literal because nothing expanded it on the way.
    ASSERT_EQ(starter.StartProgram(line), 0);
    EXPECT_EQ(WaitForFile(out), "[two words][$HOME][q\"uote]END\n");
}

TEST(ProgramStarterTest, ReportsFailures) {
    CProgramStarter starter;
    // The result is an errno value, 0 for success. A line without words, or one that cannot be
    // split, gives EINVAL; a program that is not found gives ENOENT from the call itself, although
    // the program would run on its own.
    EXPECT_EQ(starter.StartProgram(""), EINVAL);
    EXPECT_EQ(starter.StartProgram("   "), EINVAL);
    EXPECT_EQ(starter.StartProgram("echo 'open"), EINVAL);
    EXPECT_EQ(starter.StartProgram("larkbell-no-such-program-here --flag"), ENOENT);
    EXPECT_EQ(starter.StartProgram("/nonexistent/dir/prog"), ENOENT);
    EXPECT_EQ(CProgramStarter::StartArguments({}), EINVAL);
    // The explicit length keeps the NUL inside the string. A program's arguments end at the first
    // NUL, so this word could not be passed whole and is refused.
    EXPECT_EQ(CProgramStarter::StartArguments({"echo", std::string("a\0b", 3)}), EINVAL);
}

TEST(ProgramStarterTest, AFileThatIsNotExecutableIsRefused) {
    CTempDir dir;
    const auto script = dir / "not-executable.sh";
    // A newly created file has no execute permission, and that alone makes the start fail with
    // EACCES.
    std::ofstream(script) << "#!/bin/sh\n";
    CProgramStarter starter;
    EXPECT_EQ(starter.StartProgram(script.string()), EACCES);
}

// Our standard streams replaced by files for the life of the object.
class CRedirectedStreams {
public:
    CRedirectedStreams(const std::filesystem::path& in, const std::filesystem::path& out,
                       const std::filesystem::path& err) {
        Redirect(STDIN_FILENO, in, O_RDONLY);
        Redirect(STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC);
        Redirect(STDERR_FILENO, err, O_WRONLY | O_CREAT | O_TRUNC);
    }
    // Puts the saved descriptors back and closes the copies. A program started meanwhile has its
    // own descriptors and goes on writing to the files.
    ~CRedirectedStreams() {
        for (const auto& [fd, saved] : m_saved) {
            dup2(saved, fd);
            close(saved);
        }
    }
    // A copy would restore and close the same descriptors a second time.
    CRedirectedStreams(const CRedirectedStreams&) = delete;
    CRedirectedStreams& operator=(const CRedirectedStreams&) = delete;

private:
    void Redirect(int fd, const std::filesystem::path& path, int flags) {
        // Text still in the stdio buffers belongs to the old stream; without this flush it could
        // end up in the file.
        std::fflush(nullptr);
        // The saved copy gets a number of 10 or higher, clear of the standard streams, and is
        // close-on-exec so that a started program does not inherit it.
        m_saved.emplace_back(fd, fcntl(fd, F_DUPFD_CLOEXEC, 10));
        const int file = open(path.c_str(), flags | O_CLOEXEC, 0600);
        // dup2 does not carry over the close-on-exec flag, so the standard descriptor stays open
        // across an exec even though the file was opened with O_CLOEXEC.
        dup2(file, fd);
        close(file);
    }

    // Pairs of a standard descriptor and the saved copy of what it referred to.
    std::vector<std::pair<int, int>> m_saved;
};

TEST(ProgramStarterTest, TheChildReadsNothingOfOursAndWritesToOurStandardError) {
    CTempDir dir;
    std::ofstream(dir / "typed.txt") << "typed for us\n";
    const std::string report = (dir / "report.txt").string();
    // A descriptor its opener forgot to mark close-on-exec, at a number no other has.
    constexpr int LEAKY = 57;
    const int opened = open((dir / "leaky.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The duplicate loses the close-on-exec flag, which makes it a descriptor that an ordinary
    // exec would pass on.
    ASSERT_EQ(dup2(opened, LEAKY), LEAKY);
    close(opened);
    const std::string line =
        "sh -c 'read -r typed; echo \"in=[$typed]\" > \"$0\"; ls /proc/self/fd >> \"$0\"; "
        "echo printed; echo END >> \"$0\"' '" +
        report + "'";
    CProgramStarter starter;
    {
        // The streams are replaced only around the start; by then typed.txt is our standard input,
        // and a child that inherited it would report its text.
        const CRedirectedStreams streams(dir / "typed.txt", dir / "stdout.txt", dir / "stderr.txt");
        ASSERT_EQ(starter.StartProgram(line), 0);
    }
    close(LEAKY);

    const std::string text = WaitForFile(report);
    EXPECT_EQ(text.substr(0, text.find('\n')), "in=[]");
    std::istringstream fds(text.substr(text.find('\n') + 1));
    std::vector<std::string> listed;
    for (std::string fd; std::getline(fds, fd) && fd != "END";) {
        listed.push_back(fd);
    }
    // ls opens a descriptor of its own to read the folder, so the test looks for particular
    // numbers instead of comparing the whole list.
    for (const char* standard : {"0", "1", "2"}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), standard), 1) << text;
    }
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::to_string(LEAKY)), 0) << text;
    std::stringstream out;
    out << std::ifstream(dir / "stdout.txt").rdbuf();
    // The child's "printed" goes to its standard output, yet it must arrive in our standard error.
    // It is written before END, so it is already there once WaitForFile returns.
    EXPECT_EQ(out.str(), "");
    std::stringstream err;
    err << std::ifstream(dir / "stderr.txt").rdbuf();
    EXPECT_EQ(err.str(), "printed\n");
}

}  // namespace
