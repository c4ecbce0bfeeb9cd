// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include <QtGlobal>

#include "res/translation.h"

namespace {

// Turns the program's arguments into one SCommandLine, and supplies the help text and the lenient
// number reader behind "/S". Read walks the arguments once, left to right, sending each to the
// classic, long or short branch; a branch that needs an operand pulls it from the same cursor
// through NextOperand. Commands pass through SetCommand, which admits one per line, while modifier
// flags are noted and judged by CheckModifiers at the end. Fail records the first error in the
// result, which stops the walk, so a caller has to look at strError before using the other fields.
constexpr int MAX_CLASSIC_TOKENS = 20;

// Splits one argument at runs of spaces, as the Windows command line was split.
std::vector<std::string> SpaceTokens(const std::string& argument) {
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos < argument.size()) {
        const std::size_t start = argument.find_first_not_of(' ', pos);
        if (start == std::string::npos) {
            break;
        }
        // At the last token `end` is npos and `end - start` is a huge count, which substr cuts to
        // the end of the text. "/H  /S3 " gives "/H" and "/S3".
        const std::size_t end = argument.find(' ', start);
        tokens.push_back(argument.substr(start, end - start));
        pos = end == std::string::npos ? argument.size() : end;
    }
    return tokens;
}

// A profile number given as --profile N: a whole decimal number that fits 32 bits, either
// signed or unsigned (4294967295 and -1 name the same profile).
std::optional<std::int32_t> StrictProfileNumber(const std::string& text) {
    // Read into 64 bits so that both 32-bit ranges can be tested afterwards. from_chars takes no
    // leading space or plus sign, and `end != last` turns away a tail, so " 2", "+2" and "2x" are
    // refused.
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    // Going through the unsigned type folds the upper half onto the negative numbers: 4294967295
    // becomes -1 and 2147483648 becomes -2147483648, while -1 stays -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A row number given as --view N or --delete N: a whole decimal number from 1 on.
std::optional<int> StrictRowNumber(const std::string& text) {
    int value = 0;
    const char* last = text.data() + text.size();
    // A number too large for int comes back as an error, so it is refused like "0", "-2" or "3x"
    // and not wrapped.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Reads one argument list once. It keeps a reference to the list, which must outlive it, and Read
// moves the result out, so a reader cannot be used a second time. m_nNext is the cursor that Read
// and NextOperand share: the next argument not yet taken.
class CCommandLineReader {
public:
    explicit CCommandLineReader(const std::vector<std::string>& arguments)
        : m_arArguments(arguments) {}

    SCommandLine Read();

private:
    void ReadClassic(const std::string& argument);
    void ReadLongWithValue(const std::string& argument);
    void ReadLong(const std::string& option);
    void ReadShort(const std::string& option);
    void ReadConfig();
    void ReadRowCommand(ECommand command, const std::string& option);
    void CheckModifiers();
    void SetCommand(ECommand command, const std::string& option);
    std::optional<std::string> NextOperand(const std::string& option);
    void Fail(const std::string& message);

    const std::vector<std::string>& m_arArguments;
    std::size_t m_nNext = 0;
    // Counts over the whole line, not per argument, and includes tokens that match no switch.
    int m_nClassicTokens = 0;
    bool m_bCommandSet = false;
    bool m_bOptionsEnded = false;              // "--" was read: no more options
    std::optional<std::string> m_inlineValue;  // VALUE of --option=VALUE, not yet taken
    SCommandLine m_result;
};

SCommandLine CCommandLineReader::Read() {
    while (m_nNext < m_arArguments.size() && m_result.strError.empty()) {
        // The cursor moves on before the branch runs, so that NextOperand starts at the argument
        // after the option.
        const std::string& argument = m_arArguments[m_nNext++];
        if (m_bOptionsEnded) {
            ReadClassic(argument);
        } else if (argument == "--") {
            // The bare "--" has to be tested before the prefix test below, which it would pass as
            // well.
            m_bOptionsEnded = true;
        } else if (argument.rfind("--", 0) == 0) {
            ReadLongWithValue(argument);
        } else if (argument.rfind('-', 0) == 0) {
            ReadShort(argument);
        } else {
            ReadClassic(argument);
        }
    }
    // Waits for the end of the line because a modifier may stand before its command, as in "--json
    // --check". After an earlier failure it changes nothing, since Fail keeps the first message.
    CheckModifiers();
    return std::move(m_result);
}

// Words that match no switch are passed over without an error. The match on two characters lets
// "/Hx" count as "/H".
void CCommandLineReader::ReadClassic(const std::string& argument) {
    for (const std::string& token : SpaceTokens(argument)) {
        // The post-increment lets tokens 1 to 20 through and drops the rest. The return leaves
        // just this argument, but the counter stays above the limit, so later arguments end at
        // their first token.
        if (m_nClassicTokens++ >= MAX_CLASSIC_TOKENS) {
            return;
        }
        const std::string_view head = std::string_view(token).substr(0, 2);
        if (head == "/H" || head == "/h") {
            m_result.bStartMinimized = true;
        } else if (head == "/S" || head == "/s") {
            // The head matched two characters, so substr(2) is in range. A bare "/S" gives profile
            // 0 and "/S12x" gives 12, where --profile would refuse the text.
            m_result.nProfile = LeadingDecimal(token.substr(2));
        }
    }
}

// "--option=VALUE" is "--option VALUE", as GNU programs take it; an option that takes no
// operand refuses a value instead of ignoring it.
void CCommandLineReader::ReadLongWithValue(const std::string& argument) {
    // The first equals sign splits, so a value may contain more of them. "--profile=2" becomes the
    // option "--profile" and the value "2".
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        ReadLong(argument);
        return;
    }
    const std::string option = argument.substr(0, equals);
    // NextOperand hands this out ahead of the arguments that follow. An empty value, as in
    // "--view=", still counts as a value and then fails the number check.
    m_inlineValue = argument.substr(equals + 1);
    ReadLong(option);
    // A value still here was not asked for by the option. For an unknown option such as "--foo=1"
    // ReadLong has already failed, and its message is the one kept.
    if (m_inlineValue) {
        Fail(TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "%1 takes no value"),
                           {option}));
    }
    m_inlineValue.reset();
}

// Names must match whole; abbreviations are unknown options. Flags are set here without a look at
// the command, and --hidden, --profile and --reverse are not tied to one later either.
void CCommandLineReader::ReadLong(const std::string& option) {
    if (option == "--hidden") {
        m_result.bStartMinimized = true;
    } else if (option == "--profile") {
        const std::optional<std::string> operand = NextOperand(option);
        if (!operand) {
            return;
        }
        const std::optional<std::int32_t> profile = StrictProfileNumber(*operand);
        if (!profile) {
            Fail(TranslateWith(
                "Terminal",
                QT_TRANSLATE_NOOP("Terminal", "--profile needs a whole number, not \"%1\""),
                {*operand}));
            return;
        }
        m_result.nProfile = *profile;
    } else if (option == "--help") {
        SetCommand(ECommand::Help, option);
    } else if (option == "--version") {
        SetCommand(ECommand::Version, option);
    } else if (option == "--set-password") {
        SetCommand(ECommand::SetPassword, option);
    } else if (option == "--sign-in") {
        SetCommand(ECommand::SignIn, option);
    } else if (option == "--config") {
        ReadConfig();
    } else if (option == "--check") {
        SetCommand(ECommand::Check, option);
    } else if (option == "--watch") {
        SetCommand(ECommand::Watch, option);
    } else if (option == "--view") {
        ReadRowCommand(ECommand::View, option);
    } else if (option == "--delete") {
        ReadRowCommand(ECommand::Delete, option);
    } else if (option == "--json") {
        m_result.bJson = true;
    } else if (option == "--new") {
        m_result.bNewOnly = true;
    } else if (option == "--source") {
        m_result.bSource = true;
    } else if (option == "--verbose") {
        m_result.bVerbose = true;
    } else if (option == "--yes") {
        m_result.bYes = true;
    } else if (option == "--reverse") {
        m_result.bReverse = true;
    } else {
        Fail(TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "unknown option %1"),
                           {option}));
    }
}

// Compared whole, so letters cannot be bundled: "-hV" is unknown, and so is a lone "-".
void CCommandLineReader::ReadShort(const std::string& option) {
    if (option == "-h") {
        SetCommand(ECommand::Help, option);
    } else if (option == "-V") {
        SetCommand(ECommand::Version, option);
    } else if (option == "-reverse") {
        // Qt's own option: the window's application object reads it from the arguments.
        m_result.bReverse = true;
    } else {
        Fail(TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "unknown option %1"),
                           {option}));
    }
}

// The action is itself an operand, so "--config=get POP Port" works too: the joined value is the
// action and the other two come from the arguments.
void CCommandLineReader::ReadConfig() {
    const std::optional<std::string> action = NextOperand("--config");
    if (!action) {
        return;
    }
    std::size_t operands = 0;
    if (*action == "get") {
        SetCommand(ECommand::ConfigGet, "--config get");
        operands = 2;
    } else if (*action == "set") {
        SetCommand(ECommand::ConfigSet, "--config set");
        operands = 3;
    } else if (*action == "list") {
        SetCommand(ECommand::ConfigList, "--config list");
    } else {
        Fail(TranslateWith(
            "Terminal",
            QT_TRANSLATE_NOOP("Terminal", "--config takes get, set or list, not \"%1\""),
            {*action}));
        return;
    }
    // For list the count is 0 and nothing is taken. "--config set POP Port 110" stores "POP",
    // "Port" and "110" in that order. The error test ends the loop when SetCommand refused the
    // command or an operand is missing, so without an error the number of operands fits the
    // command.
    for (std::size_t i = 0; i < operands && m_result.strError.empty(); ++i) {
        if (std::optional<std::string> operand = NextOperand("--config " + *action)) {
            m_result.arOperands.push_back(std::move(*operand));
        }
    }
}

void CCommandLineReader::ReadRowCommand(ECommand command, const std::string& option) {
    SetCommand(command, option);
    const std::optional<std::string> operand = NextOperand(option);
    // After a refused SetCommand the operand has been taken but is not checked. On each failing
    // path nRow keeps its 0, which is no valid row.
    if (!operand || !m_result.strError.empty()) {
        return;
    }
    const std::optional<int> row = StrictRowNumber(*operand);
    if (!row) {
        Fail(TranslateWith(
            "Terminal",
            QT_TRANSLATE_NOOP("Terminal", "%1 needs a row number from 1 on, not \"%2\""),
            {option, *operand}));
        return;
    }
    m_result.nRow = *row;
}

// Reports at most one misplaced modifier, the first in the order tested here. Without a command
// the value is ECommand::Window, so each of these modifiers is refused when it stands alone.
void CCommandLineReader::CheckModifiers() {
    const ECommand command = m_result.command;
    if (m_result.bJson && command != ECommand::Check) {
        Fail(Translate("Terminal", QT_TRANSLATE_NOOP("Terminal", "--json goes only with --check")));
    } else if (m_result.bNewOnly && command != ECommand::Check) {
        Fail(Translate("Terminal", QT_TRANSLATE_NOOP("Terminal", "--new goes only with --check")));
    } else if (m_result.bYes && command != ECommand::Delete) {
        Fail(Translate("Terminal", QT_TRANSLATE_NOOP("Terminal", "--yes goes only with --delete")));
    } else if (m_result.bSource && command != ECommand::View) {
        Fail(
            Translate("Terminal", QT_TRANSLATE_NOOP("Terminal", "--source goes only with --view")));
    } else if (m_result.bVerbose && command != ECommand::Check && command != ECommand::Watch &&
               command != ECommand::View && command != ECommand::Delete) {
        Fail(Translate(
            "Terminal",
            QT_TRANSLATE_NOOP("Terminal",
                              "--verbose goes only with --check, --watch, --view or --delete")));
    }
}

// The same command given twice counts as two: "--check --check" fails. The first command stays in
// the result and the message names the later option.
void CCommandLineReader::SetCommand(ECommand command, const std::string& option) {
    if (m_bCommandSet) {
        Fail(TranslateWith(
            "Terminal", QT_TRANSLATE_NOOP("Terminal", "%1 cannot be combined with another command"),
            {option}));
        return;
    }
    m_bCommandSet = true;
    m_result.command = command;
}

// Takes the next argument even when it looks like an option: "--profile --json" uses "--json" as
// the operand, which the number check then refuses.
std::optional<std::string> CCommandLineReader::NextOperand(const std::string& option) {
    if (m_inlineValue) {
        std::optional<std::string> value = std::move(m_inlineValue);
        // Moving from an optional leaves it engaged, so without the reset ReadLongWithValue would
        // believe the value was not taken.
        m_inlineValue.reset();
        return value;
    }
    // "--" before an operand ends the options, so that an operand may begin with a dash.
    if (!m_bOptionsEnded && m_nNext < m_arArguments.size() && m_arArguments[m_nNext] == "--") {
        // The marker is swallowed, and it holds for the rest of the line: in "--view -- 3 --json"
        // the last word is a classic token. An operand that is itself "--" is therefore written
        // twice.
        m_bOptionsEnded = true;
        ++m_nNext;
    }
    if (m_nNext >= m_arArguments.size()) {
        Fail(TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "%1 is missing an operand"),
                           {option}));
        return std::nullopt;
    }
    return m_arArguments[m_nNext++];
}

// An empty message would count as no error, so callers must pass some text.
void CCommandLineReader::Fail(const std::string& message) {
    if (m_result.strError.empty()) {
        m_result.strError = message;
    }
}

}  // namespace

SCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    return CCommandLineReader(arguments).Read();
}

std::int32_t LeadingDecimal(const std::string& text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Accumulate towards the sign so that the most negative value fits.
    constexpr std::int64_t LIMIT = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Held at one above LIMIT after each digit, so the next step stays far inside 64 bits.
        // "99999999999" reaches 2147483648 at its tenth digit and remains there.
        if (value > LIMIT + 1) {
            value = LIMIT + 1;
        }
    }
    if (negative) {
        // One above LIMIT is just the magnitude of the lowest value, so "-3000000000" gives
        // -2147483648. Without the sign the same digits give 2147483647.
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(value > LIMIT ? LIMIT : value);
}

// The pieces join into a single source text for translation, so changing a word here calls for a
// new translation of the whole. Nothing ties the text to ReadLong or ReadConfig; a changed option
// has to be edited here by hand.
std::string UsageText() {
    return Translate(
        "CommandLine",
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "Usage: larkbell [/H | --hidden] [/S<n> | --profile N] [COMMAND]\n"
            "\n"
            "Without a command Larkbell opens its window and watches the POP3 mailbox of\n"
            "settings profile N (0 when none is given).\n"
            "Exit status: 0 done, 1 failed or stopped, 2 unusable command line (or no server\n"
            "or user name set). Ctrl+C or SIGTERM is the normal end of --watch: 0.\n"
            "\n"
            "Commands:\n"
            "  --check [--json] [--new]         check once; list the messages, one per line\n"
            "                                   (index, sender, subject, date, size, by tabs);\n"
            "                                   --new: only those never announced before\n"
            "  --watch                          check at once, then at the interval, until\n"
            "                                   Ctrl+C or SIGTERM\n"
            "  --view N [--source]              check, then show message N as it reads;\n"
            "                                   --source: exactly as the server sent it\n"
            "  --delete N [--yes]               check, then delete message N on the server\n"
            "  --verbose                        with the four above: print every step; without\n"
            "                                   it only results and errors are printed\n"
            "  --config get SECTION NAME        print one setting\n"
            "  --config set SECTION NAME VALUE  change one setting\n"
            "  --config list                    print every setting of the profile\n"
            "  --set-password                   read the POP3 password from standard input\n"
            "  --sign-in                        sign in to the provider (OAuth 2.0) in the\n"
            "                                   browser and keep the sign-in for the checks\n"
            "  -V, --version                    print the version\n"
            "  -h, --help                       print this text\n"
            "\n"
            "Sections: POP, Checking, Logging, Notify, \"User Interface\", \"Remote Access\",\n"
            "OAuth.\n"
            "Example: larkbell --config set POP \"Server Name\" pop.example.org\n"
            "\"Security\" takes none, starttls (or stls) or tls; \"Port\" 0 is the default\n"
            "port of the security (110, or 995 for tls).\n"
            "Passwords are never taken from the command line; use --set-password.\n"
            "An option's value may also be joined to it: --profile=2, --view=3. \"--\" ends\n"
            "the options.\n"));
}
