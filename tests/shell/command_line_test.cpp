// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace {

using Args = std::vector<std::string>;

// One row of the classic switch table. ParseCommandLine gets the arguments, and the last two
// fields are what its result must hold. A row has no place for an error or a command because the
// test expects no error and the Window command throughout, so a line that should fail belongs in
// RefusesUnusableLines.
struct SClassicCase {
    const char* name;
    Args arguments;
    bool bStartMinimized;
    // Signed, as the rows reach both ends of the 32-bit range. The lowest value is spelled
    // -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
    std::int32_t nProfile;
};

class ClassicSwitchTest : public testing::TestWithParam<SClassicCase> {};

// Classic switches are lenient: an unknown one such as /X, or /S with no usable number, leaves
// strError empty and the profile at 0. The same kind of mistake in a dashed option is an error.
TEST_P(ClassicSwitchTest, ChoosesProfileAndStartState) {
    const SCommandLine line = ParseCommandLine(GetParam().arguments);
    EXPECT_EQ(line.strError, "");
    EXPECT_EQ(line.command, ECommand::Window);
    EXPECT_EQ(line.bStartMinimized, GetParam().bStartMinimized);
    EXPECT_EQ(line.nProfile, GetParam().nProfile);
}

// Twenty fillers that change nothing, then /S9 as token 21. Were that last token read, the profile
// would be 9 instead of the expected 0.
Args TwentyOneTokens() {
    Args args(20, "/X");
    args.push_back("/S9");
    return args;
}

// The two spellings treat large numbers differently. /S99999999999999 is held at 2147483647, while
// --profile 4294967295 is taken as 32 unsigned bits and comes out as -1. When both spellings
// appear, the later one wins, whichever it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassicSwitchTest,
    testing::Values(SClassicCase{"Nothing", {}, false, 0},
                    SClassicCase{"LowerCase", {"/s3", "/h"}, true, 3},
                    SClassicCase{"LastProfileWins", {"/S3", "/S5"}, false, 5},
                    SClassicCase{"UnknownSwitches", {"/X", "/N"}, false, 0},
                    SClassicCase{"HiddenWord", {"/Hidden"}, true, 0},
                    SClassicCase{"ProfileWithoutNumber", {"/S"}, false, 0},
                    SClassicCase{"NegativeProfile", {"/S-1"}, false, -1},
                    SClassicCase{"SignAndTrailingLetters", {"/S+7x"}, false, 7},
                    SClassicCase{"ProfileNotANumber", {"/Sabc"}, false, 0},
                    SClassicCase{"ProfileTooLarge", {"/S99999999999999"}, false, 2147483647},
                    SClassicCase{"ProfileTooSmall", {"/S-99999999999999"}, false, -2147483647 - 1},
                    // One argument holding several space-separated tokens.
                    SClassicCase{"TokensInOneArgument", {"  /S2   /H "}, true, 2},
                    // Only the first 20 tokens count.
                    SClassicCase{"OnlyTwentyTokens", TwentyOneTokens(), false, 0},
                    SClassicCase{"LongForms", {"--hidden", "--profile", "7"}, true, 7},
                    SClassicCase{"LongProfileWraps", {"--profile", "4294967295"}, false, -1},
                    SClassicCase{"ClassicAfterLong", {"--profile", "2", "/S3"}, false, 3},
                    SClassicCase{"LongAfterClassic", {"/S3", "--profile", "2"}, false, 2}),
    CaseName());

TEST(CommandLineTest, ReadsCommandsWithTheirOperands) {
    // "Server Name" must come back as one operand, although a classic argument such as "  /S2   /H
    // " is split at its spaces.
    SCommandLine line = ParseCommandLine(
        {"--profile", "2", "--config", "set", "POP", "Server Name", "pop.example.org"});
    EXPECT_EQ(line.strError, "");
    EXPECT_EQ(line.command, ECommand::ConfigSet);
    EXPECT_EQ(line.nProfile, 2);
    // The parentheses around Args{...} keep the preprocessor from taking its commas as separators
    // between macro arguments. The word after --config picks the command and is not among the
    // operands.
    EXPECT_EQ(line.arOperands, (Args{"POP", "Server Name", "pop.example.org"}));

    line = ParseCommandLine({"/S1", "--config", "get", "Checking", "Update Interval"});
    EXPECT_EQ(line.command, ECommand::ConfigGet);
    EXPECT_EQ(line.arOperands, (Args{"Checking", "Update Interval"}));

    EXPECT_EQ(ParseCommandLine({"--config", "list"}).command, ECommand::ConfigList);
    EXPECT_EQ(ParseCommandLine({"--set-password"}).command, ECommand::SetPassword);
    EXPECT_EQ(ParseCommandLine({"--help"}).command, ECommand::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).command, ECommand::Version);
}

TEST(CommandLineTest, ReadsTheWindowlessCommands) {
    SCommandLine line = ParseCommandLine({"--check", "--json", "--new", "--verbose", "/S4"});
    EXPECT_EQ(line.strError, "");
    EXPECT_EQ(line.command, ECommand::Check);
    EXPECT_TRUE(line.bJson);
    EXPECT_TRUE(line.bNewOnly);
    EXPECT_TRUE(line.bVerbose);
    EXPECT_EQ(line.nProfile, 4);

    // Here --yes comes before the command it belongs to, yet --check with --yes is refused.
    // Whether a modifier fits can therefore be judged only once the command is known, not when the
    // modifier is met.
    line = ParseCommandLine({"--yes", "--delete", "12", "--profile", "3"});
    EXPECT_EQ(line.strError, "");
    EXPECT_EQ(line.command, ECommand::Delete);
    EXPECT_EQ(line.nRow, 12);
    EXPECT_TRUE(line.bYes);
    EXPECT_EQ(line.nProfile, 3);

    line = ParseCommandLine({"--view", "1"});
    EXPECT_EQ(line.command, ECommand::View);
    EXPECT_EQ(line.nRow, 1);
    // The line before had --yes; assigning a new result must leave nothing of it behind.
    EXPECT_FALSE(line.bYes);

    line = ParseCommandLine({"--watch", "/H"});
    EXPECT_EQ(line.command, ECommand::Watch);
    EXPECT_FALSE(line.bJson);
}

// Case matters for the single letters: -V is accepted here, while -v is among the refused lines.
TEST(CommandLineTest, DashHAndDashCapitalVAreHelpAndVersion) {
    EXPECT_EQ(ParseCommandLine({"-h"}).command, ECommand::Help);
    EXPECT_EQ(ParseCommandLine({"-V"}).command, ECommand::Version);
    const SCommandLine line = ParseCommandLine({"-V", "/S2"});
    EXPECT_EQ(line.strError, "");
    EXPECT_EQ(line.nProfile, 2);
    // A dash in an operand is the operand's.
    EXPECT_EQ(ParseCommandLine({"--config", "set", "POP", "User Name", "-joe"}).strError, "");
    // The -1 is consumed as the value of --profile, so it is not checked as a single-dash option.
    // --view refuses the same value, since its rows start at 1.
    EXPECT_EQ(ParseCommandLine({"--profile", "-1", "--check"}).nProfile, -1);
}

TEST(CommandLineTest, RefusesUnusableLines) {
    // Several rows sit just past an accepted limit: 4294967296 is one more than the largest
    // --profile value, and --view 0 is one below the first row. Others pair two commands, or give
    // a modifier without a command that takes it.
    const std::vector<Args> bad = {
        {"--bogus"},
        {"--profile"},
        {"--profile", "two"},
        {"--profile", "4294967296"},
        {"--profile", "1.5"},
        {"--config"},
        {"--config", "drop"},
        {"--config", "get", "POP"},
        {"--config", "set", "POP", "Server Name"},
        {"--help", "--version"},
        {"--view"},
        {"--view", "0"},
        {"--view", "-1"},
        {"--view", "2x"},
        {"--delete", "99999999999"},
        {"--check", "--watch"},
        {"--view", "1", "--delete", "1"},
        {"--json"},
        {"--watch", "--json"},
        {"--new"},
        {"--watch", "--new"},
        {"--check", "--yes"},
        {"--view", "1", "--yes"},
        {"--config", "list", "--verbose"},
        // Single-dash options are checked like long ones.
        {"-x"},
        {"-"},
        {"-help"},
        {"-v"},
        {"--check", "-j"},
        {"-h", "-V"},
        // A joined value only where the option takes one.
        {"--check=yes"},
        {"--check", "--json=1"},
        {"--profile="},
        {"--view=0"},
    };
    for (const Args& args : bad) {
        const SCommandLine line = ParseCommandLine(args);
        // The message gives the first argument and the argument count, as many rows start with the
        // same option. front() needs a non-empty row; an empty line would not belong here anyway,
        // because it parses without error.
        EXPECT_NE(line.strError, "") << args.front() << " " << args.size();
    }
}

// "--option=VALUE" reads as "--option VALUE", and "--" ends the options, as GNU programs
// take them.
TEST(CommandLineTest, JoinedValuesAndTheEndOfOptions) {
    // The same command line in two spellings, which must parse to the same result.
    struct SCase {
        Args joined;
        Args separate;
    };
    const std::vector<SCase> cases = {
        {{"--profile=2", "--check"}, {"--profile", "2", "--check"}},
        {{"--view=3", "--verbose"}, {"--view", "3", "--verbose"}},
        {{"--delete=1", "--yes"}, {"--delete", "1", "--yes"}},
        {{"--config=get", "POP", "Port"}, {"--config", "get", "POP", "Port"}},
        // The value may hold another "=".
        {{"--config=set", "POP", "Server Name", "a=b"},
         {"--config", "set", "POP", "Server Name", "a=b"}},
        // After "--" an argument is no option: a classic switch still counts.
        {{"--check", "--", "/S4"}, {"--check", "/S4"}},
        // "--" before an operand lets the operand begin with a dash.
        {{"--config", "set", "POP", "Server Name", "--", "-odd"},
         {"--config", "set", "POP", "Server Name", "-odd"}},
        {{"--check", "--"}, {"--check"}},
    };
    // The results are compared with each other, not with literal values, so a new row needs only
    // its two spellings. The error is checked on the joined form.
    for (const SCase& c : cases) {
        const SCommandLine joined = ParseCommandLine(c.joined);
        const SCommandLine separate = ParseCommandLine(c.separate);
        EXPECT_EQ(joined.strError, "") << c.joined.front();
        EXPECT_EQ(joined.command, separate.command) << c.joined.front();
        EXPECT_EQ(joined.nProfile, separate.nProfile) << c.joined.front();
        EXPECT_EQ(joined.nRow, separate.nRow) << c.joined.front();
        EXPECT_EQ(joined.arOperands, separate.arOperands) << c.joined.front();
        EXPECT_EQ(joined.bYes, separate.bYes) << c.joined.front();
        EXPECT_EQ(joined.bVerbose, separate.bVerbose) << c.joined.front();
    }
    // Qt's -reverse (right to left) is the window's, with one dash or two.
    EXPECT_TRUE(ParseCommandLine({"-reverse"}).bReverse);
    EXPECT_TRUE(ParseCommandLine({"--reverse", "/S2"}).bReverse);
    // An exception to the single-dash rule, under which a whole word such as -help is refused.
    EXPECT_EQ(ParseCommandLine({"-reverse"}).strError, "");
    // After "--" an option-looking argument is not read as one.
    EXPECT_EQ(ParseCommandLine({"--", "--check"}).command, ECommand::Window);
}

}  // namespace
