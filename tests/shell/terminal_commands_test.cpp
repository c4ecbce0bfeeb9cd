// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "mail/host_lookup.h"
#include "settings/settings.h"
#include "shell/config_command.h"
#include "support/temp_dir.h"

namespace {

// One run of the program's terminal commands on a settings file of the test's own.
class TerminalCommandsTest : public testing::Test {
protected:
    // What one run leaves behind. The two streams are kept apart so that a test can demand text on
    // one and silence on the other.
    struct SRun {
        int status;
        std::string out;
        std::string err;
    };

    // Parses the arguments and runs the command with string streams in place of the terminal, so
    // whatever the command would read from a person has to come in `input`. The call hands over
    // nothing but the parsed line, the two paths and the streams; what one run is to tell a later
    // one has to go through the files in m_dir. A parse error fails the test here but does not
    // stop the run.
    SRun Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        const SCommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.strError, "");
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunTerminalCommand(line, SettingsFile(), KeyFile(), {in, out, err});
        return {status, out.str(), err.str()};
    }

    // Only a path: the file is missing until a command or Stored() makes it, and several tests
    // depend on that first state.
    std::string SettingsFile() const { return (m_dir / "Larkbell.conf").string(); }
    std::string KeyFile() const { return (m_dir / "Larkbell.key").string(); }

    std::string SettingsText() const { return ReadFile(SettingsFile()); }

    // The names in the test's folder.
    std::set<std::string> Entries() const {
        // A directory is iterated in no particular order; the set sorts the names, so that two
        // snapshots can be compared with ==.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Copies the bytes unchanged, NUL and CR included. A file that is missing reads as "", just
    // like an empty one, so a test that cares about the difference has to ask exists() as well.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Replaces the whole file and hands the text back, so that a test can compose it in the call
    // and compare against it later. The temporary stream is closed at the end of its statement,
    // which puts the text in the file before the function returns.
    std::string Stored(const std::string& text) const {
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << text;
        return text;
    }

    // Sets the mode explicitly, because a file made under a common umask would be 0644, and a key
    // file with that mode gets tightened with a message on standard error, which would disturb
    // tests that look at that stream.
    void WriteKeyFile(const std::string& text) const {
        std::ofstream(KeyFile(), std::ios::binary | std::ios::trunc) << text;
        ::chmod(KeyFile().c_str(), 0600);
    }

    // GoogleTest makes a new fixture object for each test, so the folder is not carried over from
    // one test to the next.
    CTempDir m_dir;
};

// The modification time to the nanosecond, -1 when the file is missing.
std::pair<long, long> MTimeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {-1, -1};
    }
    // Seconds alone would miss a rewrite within the same second, which is likely in a test this
    // quick.
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a regular
// file with st_mode 0100600 gives 0600. A path that cannot be examined gives -1, which no real
// mode equals.
int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Profile 0 as the program wrote it before it wrote only what changed, with "old secret" as
// the POP3 password under OLD_PHRASE (an empty dial-up password).
const char* const OLD_PHRASE = "an old installation's key phrase";
// A constant of its own, so that tests can search the settings file for exactly this line and so
// tell whether a write left the stored password alone. Each "\\n" is a backslash and an n in the
// file; only the final "\n" ends the line.
const char* const OLD_PASSWORD_LINE =
    "POP\\Password=\"OGrYHHHLq4Ph83fOslhqN/+tZbisq0cRWGkOR9Tmml4=\\n=hMZq\\n\"\n";
// In these keys a backslash parts section from name and %20 stands for a space, so
// Checking\Auto%20Notify is what the commands call "Checking" "Auto Notify". The text ends inside
// [Settings], so lines that a test appends belong to that section until another header comes. The
// first literal is wrapped in std::string because a literal and a pointer cannot be added.
const std::string OLD_FILE = std::string(
                                 "[Settings]\n"
                                 "Checking\\Auto%20Notify=0\n"
                                 "Checking\\Check%20On%20Startup=0\n"
                                 "Checking\\Update%20Interval=300\n"
                                 "Logging\\Filename=request.log\n"
                                 "Logging\\Logging=0\n"
                                 "Logging\\Verbose=0\n"
                                 "Notify\\Desktop%20Notification=1\n"
                                 "Notify\\External%20Mail%20Reader=\n"
                                 "Notify\\Message%20Box=0\n"
                                 "Notify\\Play%20Wave=1\n"
                                 "Notify\\Spawn%20Not%20On%20First%20Transfer=0\n"
                                 "Notify\\Spawn%20Program=0\n"
                                 "Notify\\Spawn%20Program%20Filename=\n"
                                 "Notify\\Speaker%20Beep=0\n"
                                 "Notify\\Wave%20Filename=newmail.wav\n"
                                 "POP\\Always%20Ask%20Password=0\n"
                                 "POP\\Ask%20Password%20at%20Startup=0\n"
                                 "POP\\CA%20File=\n") +
                             OLD_PASSWORD_LINE +
                             "POP\\Port=0\n"
                             "POP\\Save%20Password=1\n"
                             "POP\\Security=2\n"
                             "POP\\Server%20Name=pop.example.org\n"
                             "POP\\User%20Name=alice\n"
                             "Remote%20Access\\Ask%20Disconnect=0\n"
                             "Remote%20Access\\Dial-In=0\n"
                             "Remote%20Access\\Dial-Up%20Interval=60\n"
                             "Remote%20Access\\Login=\n"
                             "Remote%20Access\\Monitor=0\n"
                             "Remote%20Access\\Password=\"JYqVCXqOCPkhNtSaeXLHp8KdxYwZ5LygJYsmaJ"
                             "f5cE0=\\n=E6IV\\n\"\n"
                             "Remote%20Access\\Service%20Name=\n"
                             "User%20Interface\\ListView%20Font=\"Arial,-12,0,400,0\"\n"
                             "User%20Interface\\ListView%20Position=\"116,77,205,81\"\n"
                             "User%20Interface\\Message%20Box%20On%20Errors=1\n"
                             "User%20Interface\\Start%20Hidden=0\n"
                             "User%20Interface\\Statusbar=1\n"
                             "User%20Interface\\Toolbar=1\n"
                             "User%20Interface\\Window%20Position=\"-5,-3,800,600\"\n";

// The two reads before any write pin the defaults: a text setting that was not set prints as an
// empty line, the interval as 300. The reads after the writes are runs of their own, so they can
// only succeed through the file.
TEST_F(TerminalCommandsTest, SetThenGetAcrossRuns) {
    EXPECT_EQ(Run({"--config", "get", "POP", "Server Name"}).out, "\n");
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "300\n");

    EXPECT_EQ(Run({"--config", "set", "POP", "Server Name", "pop.example.org"}).status, EXIT_DONE);
    EXPECT_EQ(Run({"--config", "set", "Checking", "Update Interval", "600"}).status, EXIT_DONE);
    // Section and name are found without regard to case: "pop" and "server name" reach what was
    // stored as "POP" and "Server Name".
    EXPECT_EQ(Run({"--config", "get", "pop", "server name"}).out, "pop.example.org\n");
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "600\n");
}

// Each value is written with one spelling of the profile option and read with the other (/S2 then
// --profile 2, --profile 7 then /S7), so both spellings have to lead to the same profile.
TEST_F(TerminalCommandsTest, ProfilesAreKeptApart) {
    Run({"/S2", "--config", "set", "POP", "User Name", "second"});
    Run({"--profile", "7", "--config", "set", "POP", "User Name", "seventh"});
    // Without a profile option the command uses a profile that neither write touched.
    EXPECT_EQ(Run({"--config", "get", "POP", "User Name"}).out, "\n");
    EXPECT_EQ(Run({"--profile", "2", "--config", "get", "POP", "User Name"}).out, "second\n");
    EXPECT_EQ(Run({"/S7", "--config", "get", "POP", "User Name"}).out, "seventh\n");
}

TEST_F(TerminalCommandsTest, RefusesUnknownNamesAndBadValues) {
    struct SCase {
        std::vector<std::string> arguments;
        const char* messagePart;
    };
    // The values sit close to acceptable ones: "10s" must not be read as 10 with the rest ignored,
    // 2 is one past the range of a switch, and 3 is one past the highest Security.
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
        // Index 3 is the setting's name in every case, for get and set alike, and labels the
        // failure.
        EXPECT_EQ(run.status, EXIT_USAGE) << c.arguments[3];
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
    }
    // Two of the refused commands aimed at this setting; the default still being there shows that
    // a refused value is not stored.
    EXPECT_EQ(Run({"--config", "get", "Checking", "Update Interval"}).out, "300\n");
}

// Arguments can be seen in process listings and stay in the shell's history, so both passwords are
// refused there and the message has to name the command that reads from standard input instead.
TEST_F(TerminalCommandsTest, PasswordsNeverTravelOnTheCommandLine) {
    for (const char* group : {"POP", "Remote Access"}) {
        const SRun run = Run({"--config", "set", group, "Password", "hunter2"});
        EXPECT_EQ(run.status, EXIT_USAGE);
        EXPECT_NE(run.err.find("--set-password"), std::string::npos);
    }
    // For a password, get prints only its state and not its text.
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
}

TEST_F(TerminalCommandsTest, SetPasswordStoresItEnciphered) {
    const SRun set = Run({"--set-password"}, "s3cret-Passw0rd\n");
    EXPECT_EQ(set.status, EXIT_DONE) << set.err;
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "set\n");
    // --set-password concerns the POP password alone; the dial-up one stays unset.
    EXPECT_EQ(Run({"--config", "get", "Remote Access", "Password"}).out, "not set\n");

    const std::string list = Run({"--config", "list"}).out;
    EXPECT_NE(list.find("Password = set"), std::string::npos) << list;
    EXPECT_EQ(list.find("s3cret"), std::string::npos);
    EXPECT_EQ(SettingsText().find("s3cret"), std::string::npos);
    // Guards the check before it: a missing or empty settings file would not contain the password
    // either.
    EXPECT_NE(SettingsText().find("Password"), std::string::npos);
}

TEST_F(TerminalCommandsTest, SetPasswordNeedsSavePasswordAndInput) {
    // Input that ends before any line was typed is a failure, not an empty password.
    EXPECT_EQ(Run({"--set-password"}, "").status, EXIT_FAILED);

    Run({"--config", "set", "POP", "Save Password", "0"});
    // The same kind of input succeeds while Save Password is on, so the refusal comes from the
    // setting, and the message has to name it.
    const SRun refused = Run({"--set-password"}, "secret\n");
    EXPECT_EQ(refused.status, EXIT_FAILED);
    EXPECT_NE(refused.err.find("Save Password"), std::string::npos);
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
}

// A POP3 command ends at a line break, so a user name of "alice\r\nDELE 1" would put a second
// command on the connection, one that deletes message 1. CR LF, LF alone and CR alone are each
// tried.
TEST_F(TerminalCommandsTest, LineBreaksCannotGetIntoNamesOrThePassword) {
    for (const char* name : {"User Name", "Server Name"}) {
        for (const char* value : {"alice\r\nDELE 1", "alice\nDELE 1", "alice\rDELE 1"}) {
            const SRun run = Run({"--config", "set", "POP", name, value});
            EXPECT_EQ(run.status, EXIT_USAGE) << name;
            EXPECT_NE(run.err.find("line break"), std::string::npos) << run.err;
        }
        // Three refused values later the setting is still empty.
        EXPECT_EQ(Run({"--config", "get", "POP", name}).out, "\n");
    }
    // Any other control character too: the stored text would not read back as a password.
    for (const std::string& typed : {std::string("pass\rDELE 1\n"), std::string("pa\0ss\n", 6),
                                     std::string("pa\x1bss\n"), std::string("pa\x7fss\n")}) {
        // The explicit length 6 in the second case keeps the bytes after the NUL; built from the
        // bare literal, the string would end at "pa". The first case has its CR in the middle of
        // the line, where it is not part of the line end. The status is EXIT_FAILED and not
        // EXIT_USAGE here, as it is the input that is refused and not the arguments.
        const SRun run = Run({"--set-password"}, typed);
        EXPECT_EQ(run.status, EXIT_FAILED);
        EXPECT_NE(run.err.find("cannot hold"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "not set\n");
    // A line end of CR LF is still just a line end; a TAB is text.
    EXPECT_EQ(Run({"--set-password"}, "secret\r\n").status, EXIT_DONE);
    EXPECT_EQ(Run({"--set-password"}, "sec\tret\n").status, EXIT_DONE);
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "set\n");
}

// The words are taken in any case, and "STARTTLS" and "stls" both store 1. After a change the
// command prints the number together with its name, so the user sees what the word became.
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
    // Still 2 from "Tls", the last word accepted: "ssl" changed nothing.
    EXPECT_EQ(Run({"--config", "get", "POP", "Security"}).out, "2\n");  // plain for scripts

    const std::string list = Run({"--config", "list"}).out;
    // The line break at the front ties the match to the start of a line, and the one at the end
    // shows that nothing follows the note.
    EXPECT_NE(list.find("\nSecurity = 2 (TLS)\n"), std::string::npos) << list;
    // Port 0 stands for the default port of the chosen security, which is TLS at this point. The
    // expected number is taken from ServerPort, so it follows the program's own rule.
    EXPECT_NE(
        list.find("\nPort = 0 (default: " + std::to_string(ServerPort(SECURITY_TLS, 0)) + ")\n"),
        std::string::npos)
        << list;
    EXPECT_NE(list.find("\nUpdate Interval = 300 (seconds)\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nDial-Up Interval = 60 (minutes)\n"), std::string::npos) << list;
    // With a port other than 0 the note about the default has to go, which is why the match ends
    // right after 1995.
    Run({"--config", "set", "POP", "Port", "1995"});
    EXPECT_NE(Run({"--config", "list"}).out.find("\nPort = 1995\n"), std::string::npos);
}

// No settings file has been written here, so the listing has to be complete from the defaults
// alone.
TEST_F(TerminalCommandsTest, ListShowsEverySection) {
    const std::string list = Run({"--config", "list"}).out;
    for (const char* section :
         {"[POP]", "[Checking]", "[Logging]", "[Notify]", "[User Interface]", "[Remote Access]"}) {
        EXPECT_NE(list.find(section), std::string::npos) << section;
    }
    // Listed without the quotes that a value with commas has in the file.
    EXPECT_NE(list.find("ListView Font = Arial,-12,0,400,0"), std::string::npos) << list;
}

TEST_F(TerminalCommandsTest, HelpAndVersionNeedNoSettings) {
    EXPECT_NE(Run({"--version"}).out.find("Larkbell 1.20"), std::string::npos);
    EXPECT_NE(Run({"--help"}).out.find("--set-password"), std::string::npos);
    // Neither command may create the settings file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(TerminalCommandsTest, AnOldSettingsFileReadsTheSame) {
    Stored(OLD_FILE);
    // The key file has to hold the phrase the old password was enciphered under; with another one
    // the list would call it unreadable instead of "set".
    WriteKeyFile(std::string(OLD_PHRASE) + "\n");
    const std::string list = Run({"--config", "list"}).out;
    for (const char* line :
         {"Server Name = pop.example.org\n", "User Name = alice\n", "Password = set\n",
          "Update Interval = 300 (seconds)\n", "Window Position = -5,-3,800,600\n",
          "ListView Position = 116,77,205,81\n", "ListView Font = Arial,-12,0,400,0\n"}) {
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
    }
    // After a write by today's program: everything else reads the same, the passwords are
    // left as they were.
    EXPECT_EQ(Run({"--config", "set", "Notify", "Speaker Beep", "1"}).status, EXIT_DONE);
    std::string expected = list;
    // "Speaker Beep = 0" is 16 characters long, so exactly this text is exchanged. The rest of the
    // expected list is the one printed before the write, which makes any other difference a
    // failure.
    expected.replace(expected.find("Speaker Beep = 0"), 16, "Speaker Beep = 1");
    EXPECT_EQ(Run({"--config", "list"}).out, expected);
    // The old cipher text must survive byte for byte; the same password enciphered anew would not
    // do.
    EXPECT_NE(SettingsText().find(OLD_PASSWORD_LINE), std::string::npos) << SettingsText();
}

// Works in two halves: with no files, the readers must not create any; with files, they must leave
// the content, the modification time and the folder's entries as they were.
TEST_F(TerminalCommandsTest, ReadingCommandsWriteNothing) {
    const std::vector<std::vector<std::string>> readers = {
        {"--config", "get", "POP", "Port"},
        {"--config", "get", "POP", "Password"},
        {"--config", "list"},
        {"--help"},
        {"--version"},
    };
    for (const auto& arguments : readers) {
        Run(arguments);
    }
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(std::filesystem::exists(KeyFile()));

    // The additions are what a program that wrote back its own idea of the settings would lose or
    // change: a comment, a second Port that is no number, an unknown name and a foreign section.
    const std::string text =
        Stored("; kept by hand\n" + OLD_FILE + "POP\\Port=abc\nPOP\\Unknown=1\n\n[Other]\nA=b\n");
    WriteKeyFile(std::string(OLD_PHRASE) + "\n");
    // Taken after both files are in place and before the first reader. The time reveals a rewrite
    // with identical bytes, and the entries reveal a file left beside the two.
    const auto mtime = MTimeOf(SettingsFile());
    const auto entries = Entries();
    for (const auto& arguments : readers) {
        EXPECT_EQ(Run(arguments).status, EXIT_DONE) << arguments[0];
        EXPECT_EQ(SettingsText(), text) << arguments[0];
        EXPECT_EQ(MTimeOf(SettingsFile()), mtime) << arguments[0];
        EXPECT_EQ(Entries(), entries) << arguments[0];
    }
}

// The number (from 1) of the line where `part` begins in `text`.
std::string LineNumberOf(const std::string& text, const std::string& part) {
    // Counts the line breaks before `part` and adds 1. In the hand-written file below, a comment
    // and the 39 lines of OLD_FILE come before "a line", so the result is 41. The part has to
    // occur in the text; otherwise all of the text's line breaks would be counted.
    const std::string before = text.substr(0, text.find(part));
    return std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
}

// The whole file is compared at the end, so the one changed value has to be put in place with
// everything around it untouched: comment, repeated names, a byte that is not UTF-8, a NUL and a
// foreign section. The NUL is added as a string of length 1, since inside a plain literal it would
// end the text.
TEST_F(TerminalCommandsTest, ConfigSetChangesOneLineOfAHandWrittenFile) {
    const std::string text = Stored(
        "; kept by hand\n" + OLD_FILE + "a line without equals\nPOP\\CA%20File=/home/j\xf6rg\n" +
        "Remote%20Access\\Login=a,b" + std::string(1, '\0') + "c\n\n[Other]\nA=b\n");
    ::chmod(SettingsFile().c_str(), 0600);
    const SRun set = Run({"--config", "set", "POP", "User Name", "bob"});
    EXPECT_EQ(set.status, EXIT_DONE) << set.err;
    // The line that cannot be read is named, once, with the file and its number.
    EXPECT_EQ(set.err,
              "larkbell: the settings file " + SettingsFile() +
                  " has a line that cannot be read (line " + LineNumberOf(text, "a line") +
                  "): neither a setting with \"=\", a [section] nor a ;comment; it is skipped and "
                  "kept as it is; correct or remove it in an editor\n");
    std::string expected = text;
    // "User%20Name=" has 12 characters, so `user` is the position of "alice"; the replacement
    // stops before the line break.
    const std::size_t user = expected.find("User%20Name=") + 12;
    expected.replace(user, expected.find('\n', user) - user, "bob");
    EXPECT_EQ(SettingsText(), expected);
}

TEST_F(TerminalCommandsTest, WhatIsNoSettingsFileRefusesTheCommand) {
    ::mkfifo(SettingsFile().c_str(), 0600);
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. The command has to notice the file type without getting stuck in such an open.
    const SRun get = Run({"--config", "get", "POP", "Port"});
    EXPECT_EQ(get.status, EXIT_FAILED);
    EXPECT_EQ(get.err, "larkbell: the settings file " + SettingsFile() +
                           " is not a regular file, so it is not used; put the right one there or "
                           "move what is there away\n");
}

TEST_F(TerminalCommandsTest, AStoredPasswordTheKeyFileCannotReadIsKeptAsItIs) {
    // There is a NUL in the middle, so the length has to come from sizeof, less 1 for the
    // terminator that the compiler adds.
    static constexpr char GARBLED[] = "\x01\xff\x7f garbage\0\x80\n";
    const struct {
        const char* pszCase;
        std::optional<std::string> key;  // nullopt: no key file at all
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"wrong", "a phrase of another installation\n"},
        {"garbled", std::string(GARBLED, sizeof(GARBLED) - 1)},
    };
    // The line as the list prints it. The get command prints the same without "Password = ", which
    // is put in front again for its comparison.
    const std::string unreadable =
        "Password = stored, but unreadable with this key file (" + KeyFile() + ")\n";
    for (const auto& testCase : cases) {
        Stored(OLD_FILE);
        // The round before ended by writing the right key file, so it has to go first. After that
        // nullopt leaves no file at all, while "" leaves an empty one.
        std::filesystem::remove(KeyFile());
        if (testCase.key) {
            WriteKeyFile(*testCase.key);
        }
        const SRun get = Run({"--config", "get", "POP", "Password"});
        EXPECT_EQ(get.status, EXIT_DONE) << testCase.pszCase << get.err;
        EXPECT_EQ("Password = " + get.out, unreadable) << testCase.pszCase;
        // The dial-up password (the stored form of the empty one) cannot be read either.
        const std::string list = Run({"--config", "list"}).out;
        const std::size_t first = list.find(unreadable);
        // Has to stop the test: with npos, first + 1 would wrap to 0 and the next search would
        // start from the beginning.
        ASSERT_NE(first, std::string::npos) << testCase.pszCase;
        EXPECT_NE(list.find(unreadable, first + 1), std::string::npos) << list;

        // Other changes leave the stored text alone, and make no key file.
        EXPECT_EQ(Run({"--config", "set", "POP", "User Name", "bob"}).status, EXIT_DONE);
        // Even switching Save Password off must not drop a stored password that this key file
        // cannot read.
        EXPECT_EQ(Run({"--config", "set", "POP", "Save Password", "0"}).status, EXIT_DONE);
        EXPECT_NE(SettingsText().find(OLD_PASSWORD_LINE), std::string::npos) << testCase.pszCase;
        // The key file exists afterwards exactly when the case itself made one.
        EXPECT_EQ(std::filesystem::exists(KeyFile()), testCase.key.has_value());

        // The right key file put back reads it again.
        WriteKeyFile(std::string(OLD_PHRASE) + "\n");
        // Succeeds only if the two writes above kept the cipher text intact.
        EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "set\n") << testCase.pszCase;
    }
}

TEST_F(TerminalCommandsTest, ANewPasswordReplacesOneThatCannotBeRead) {
    Stored(OLD_FILE);
    // There is no key file yet, so this command has to make one, readable by the owner alone, and
    // put the new cipher text in place of the old line.
    const SRun set = Run({"--set-password"}, "new secret\n");
    EXPECT_EQ(set.status, EXIT_DONE) << set.err;
    EXPECT_TRUE(std::filesystem::exists(KeyFile()));
    EXPECT_EQ(ModeOf(KeyFile()), 0600);
    EXPECT_EQ(Run({"--config", "get", "POP", "Password"}).out, "set\n");
    EXPECT_EQ(SettingsText().find(OLD_PASSWORD_LINE), std::string::npos);

    // A key file that holds no key is not replaced: the password is refused.
    WriteKeyFile("");
    const SRun refused = Run({"--set-password"}, "newer secret\n");
    EXPECT_EQ(refused.status, EXIT_FAILED);
    EXPECT_NE(refused.err.find(KeyFile()), std::string::npos) << refused.err;
    // Still empty: the refused command wrote no key of its own into the file.
    EXPECT_EQ(ReadFile(KeyFile()), "");
}

TEST_F(TerminalCommandsTest, AKeyFileThatHoldsNoKeyIsNamedWithItsCauseAndLeftAlone) {
    const struct {
        const char* pszCase;
        // Some of these lambdas capture the fixture and some capture nothing; std::function gives
        // them one type for the table.
        std::function<void(const std::string&)> make;
        const char* pszCause;
    } cases[] = {
        {"a folder", [](const std::string& path) { ::mkdir(path.c_str(), 0755); },
         "is not a regular file"},
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
         "is not a regular file"},
        {"too large", [this](const std::string&) { WriteKeyFile(std::string(5000, 'k') + "\n"); },
         "is larger than 4 KiB"},
        {"empty", [this](const std::string&) { WriteKeyFile("\n"); },
         "holds no key (its first line is empty)"},
    };
    for (const auto& keyCase : cases) {
        // remove_all instead of remove, so that whatever the round before put there goes, folder
        // or file; a path that is missing is no error.
        std::filesystem::remove_all(KeyFile());
        keyCase.make(KeyFile());
        const int mode = ModeOf(KeyFile());
        const SRun refused = Run({"--set-password"}, "secret\n");
        EXPECT_EQ(refused.status, EXIT_FAILED) << keyCase.pszCase;
        // The message has to give the path and the cause together. The large file is 5001 bytes
        // with its line break, over the 4096 allowed.
        EXPECT_NE(refused.err.find("the key file " + KeyFile() + " " + keyCase.pszCause),
                  std::string::npos)
            << keyCase.pszCase << ": " << refused.err;
        // The message must not suggest removing the file: without the key file, passwords
        // enciphered under it cannot be read.
        EXPECT_EQ(refused.err.find("remove"), std::string::npos) << refused.err;
        // A mode of -1 would mean that the command had taken the path away.
        EXPECT_EQ(ModeOf(KeyFile()), mode) << keyCase.pszCase;
    }
}

TEST_F(TerminalCommandsTest, FilesOthersCouldReadOrChangeAreTightened) {
    Stored(OLD_FILE);
    WriteKeyFile(std::string(OLD_PHRASE) + "\n");
    ::chmod(KeyFile().c_str(), 0644);
    ::chmod(SettingsFile().c_str(), 0664);
    ::chmod(m_dir.Path().c_str(), 0777);
    // One read command does all three repairs (0644 and 0664 to 0600, the folder's 0777 to 0700)
    // and still answers the question it was asked.
    const SRun run = Run({"--config", "get", "POP", "Password"});
    EXPECT_EQ(run.status, EXIT_DONE);
    EXPECT_EQ(run.out, "set\n");
    EXPECT_EQ(ModeOf(KeyFile()), 0600);
    EXPECT_EQ(ModeOf(SettingsFile()), 0600);
    EXPECT_EQ(ModeOf(m_dir.Path().string()), 0700);
    for (const std::string& name : {KeyFile(), SettingsFile(), m_dir.Path().string()}) {
        EXPECT_NE(run.err.find(name + " could be"), std::string::npos) << run.err;
    }
    // Nothing is left to tighten by now, so the next run has to be silent; the messages are for
    // the change and not for every run.
    EXPECT_EQ(Run({"--config", "list"}).err, "");
}

TEST_F(TerminalCommandsTest, ASharedFolderIsRefusedAndLeftAsItIs) {
    const std::string shared = std::filesystem::temp_directory_path().string();
    struct stat before {};
    ASSERT_EQ(::stat(shared.c_str(), &before), 0);
    // 01000 is the sticky bit and 0002 is write permission for others; both have to be set. A
    // usual temporary folder with 01777 passes, an ordinary one with 0755 skips the test.
    if ((before.st_mode & 01002) != 01002) {
        GTEST_SKIP() << shared << " is not a shared (sticky, world-writable) folder here";
    }
    // Calls the command directly, because Run() would put the settings file into the test's own
    // folder.
    const SCommandLine line = ParseCommandLine({"--config", "list"});
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTerminalCommand(line, shared + "/larkbell-never.conf", KeyFile(), {in, out, err}),
              EXIT_FAILED);
    EXPECT_NE(err.str().find(shared), std::string::npos) << err.str();
    struct stat after {};
    ASSERT_EQ(::stat(shared.c_str(), &after), 0);
    // The folder belongs to the whole system, so it must not be tightened the way the test's own
    // folder is.
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(TerminalCommandsTest, FilesOfAnotherUserAreRefused) {
    // Only a privileged process can give a file away with chown, so for ordinary users the test is
    // skipped.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a file of another user needs root; this test runs as uid "
                     << ::geteuid();
    }
    constexpr uid_t NOBODY = 65534;
    const std::string folder = m_dir.Path().string();
    // The key file, the settings file and the folder are given away one at a time, so each has to
    // be enough for a refusal on its own. Both a reading and a writing command are tried on each.
    for (const std::string& planted : {KeyFile(), SettingsFile(), folder}) {
        Stored(OLD_FILE);
        WriteKeyFile(std::string(OLD_PHRASE) + "\n");
        ASSERT_EQ(::chown(planted.c_str(), NOBODY, NOBODY), 0) << planted;
        const std::string before = SettingsText();
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--config", "list"},
              std::vector<std::string>{"--config", "set", "POP", "User Name", "mallory"}}) {
            const SRun run = Run(arguments);
            EXPECT_EQ(run.status, EXIT_FAILED) << planted;
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(planted + " belongs to another user"), std::string::npos)
                << run.err;
        }
        EXPECT_EQ(SettingsText(), before);
        // Given back to root, so that the next round has just one path of another user.
        ASSERT_EQ(::chown(planted.c_str(), 0, 0), 0);
    }
}

TEST_F(TerminalCommandsTest, TextThatIsNotUtf8IsRefusedAtTheDoor) {
    // A lone 0xE9 is "é" in Latin-1, but in UTF-8 it announces two more bytes, which do not come.
    const SRun run = Run({"--config", "set", "POP", "Server Name", "caf\xe9"});
    EXPECT_EQ(run.status, EXIT_USAGE);
    EXPECT_NE(run.err.find("not valid UTF-8"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    // The same word in UTF-8, where "é" is C3 A9, is accepted and comes back byte for byte.
    EXPECT_EQ(Run({"--config", "set", "POP", "Server Name", "caf\xc3\xa9"}).status, EXIT_DONE);
    EXPECT_EQ(Run({"--config", "get", "POP", "Server Name"}).out, "caf\xc3\xa9\n");
}

}  // namespace
