// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_ui_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/program_starter.h"
#include "settings/scoped_env.h"
#include "shell/terminal_io.h"
#include "support/private_system_bus.h"
#include "support/recording_program_starter.h"
#include "support/temp_dir.h"

namespace {

// The services reading typed lines from a pipe.
class TerminalUiTest : public testing::Test {
protected:
    // The write end is closed only if Type() has not done so. Closing the number twice could hit a
    // descriptor that something else has been given in the meantime.
    ~TerminalUiTest() override {
        close(m_fds[0]);
        if (m_fds[1] >= 0) {
            close(m_fds[1]);
        }
    }

    // The text goes into the pipe's buffer before anybody reads, so it has to be short enough to
    // fit. With bEnd the write end is closed and the reader meets the end of input after the text;
    // without it a read beyond the text waits. After an ending call nothing more can be typed.
    void Type(const std::string& text, bool bEnd = true) {
        EXPECT_EQ(write(m_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        if (bEnd) {
            close(m_fds[1]);
            m_fds[1] = -1;
        }
    }

    // Every object made here is given the same input, output and starter of the fixture, so what
    // one of them leaves unread is there for the next reader, and its output adds to what is
    // already in m_out and m_err.
    CTerminalUiServices Services(bool bInteractive, bool bConfirm = false, bool bSource = false) {
        STerminalUiOptions options;
        options.bInteractive = bInteractive;
        options.bConfirmDelete = bConfirm;
        options.bShowSource = bSource;
        return CTerminalUiServices(m_input, m_output, m_starter, options);
    }

    static int ReadEnd(int (&fds)[2]) {
        EXPECT_EQ(pipe(fds), 0);
        return fds[0];
    }

    // Has to stand before m_input: members are initialised in the order of their declaration, and
    // ReadEnd() fills this array while m_input is being built. The other way round, the -1 values
    // would overwrite the open descriptors.
    int m_fds[2] = {-1, -1};
    CTerminalInput m_input{ReadEnd(m_fds)};
    std::ostringstream m_out;
    std::ostringstream m_err;
    // Refers to the two streams above, which therefore have to be declared first.
    CTerminalOutput m_output{m_out, m_err};
    CRecordingProgramStarter m_starter;
};

// The box with only OK reads nothing, so the two typed lines answer the first two questions and
// the third meets the end of input, which counts as no. A prompt ends without a line break to
// leave the cursor beside it, hence the three prompts in a row in the expected text.
TEST_F(TerminalUiTest, BoxesGoToStandardErrorAndQuestionsReadAnAnswer) {
    Type("yes\nn\n");
    CTerminalUiServices ui = Services(true);
    EXPECT_EQ(ui.MessageBox("You have New Mail", MB_OK, 0), IDOK);
    EXPECT_EQ(ui.MessageBox("Exit?", MB_YESNO | MB_ICONQUESTION, 0), IDYES);
    EXPECT_EQ(ui.MessageBox("Exit?", MB_YESNO, 0), IDNO);
    EXPECT_EQ(ui.MessageBox("Exit?", MB_YESNO, 0), IDNO);  // the input has ended
    EXPECT_EQ(m_err.str(),
              "Larkbell: You have New Mail\n"
              "Larkbell: Exit? [y/N] Larkbell: Exit? [y/N] Larkbell: Exit? [y/N] ");
    EXPECT_EQ(m_out.str(), "");
}

// A "y" is waiting in the pipe, yet both questions get a no: when not interactive, typed text does
// not count as consent.
TEST_F(TerminalUiTest, WithoutAPersonEveryQuestionIsNo) {
    Type("y\n");
    CTerminalUiServices ui = Services(false);
    EXPECT_EQ(ui.MessageBox("Hang up?", MB_YESNO, 0), IDNO);
    EXPECT_EQ(ui.RunDeleteDialog({"a", "b", "c", 1}), IDNO);
}

// These fields come out of somebody's mail, so an ESC is shown as \x1b and a TAB as \t before they
// reach the terminal. A capital Y counts as yes.
TEST_F(TerminalUiTest, DeleteShowsTheFieldsHarmlesslyAndAsks) {
    Type("Y\n");
    CTerminalUiServices ui = Services(true);
    EXPECT_EQ(ui.RunDeleteDialog({"Eve \x1B[5m<eve@example.org>", "today", "Hi\tthere", 4242}),
              IDYES);
    EXPECT_EQ(m_err.str(),
              "Larkbell: The following mail will be permanently destroyed. Please confirm.\n"
              "  From: Eve \\x1b[5m<eve@example.org>\n"
              "  Date: today\n"
              "  Subject: Hi\\tthere\n"
              "  Size: 4242\n"
              "Delete Mail? [y/N] ");
}

TEST_F(TerminalUiTest, ConfirmedInAdvanceTheDeleteAsksNothing) {
    Type("n\n");
    CTerminalUiServices ui = Services(true, true);
    EXPECT_EQ(ui.RunDeleteDialog({"a", "b", "c", 1}), IDYES);
    std::string line;
    // The "n" typed beforehand is still there to be read, so the yes came from the option and no
    // line was used up.
    EXPECT_TRUE(m_input.ReadLine(line));  // the answer was not taken
    EXPECT_EQ(line, "n");
}

TEST_F(TerminalUiTest, QuickViewPrintsTheFieldsAnEmptyLineAndTheText) {
    const struct {
        const char* header;
        const char* text;
        const char* printed;
    } cases[] = {
        {"Subject: \x1B]2;x\x07hello\r\n", "line 1\r\n\tindented\r\n",
         "Subject: \\x1b]2;x\\x07hello\n\nline 1\n\tindented\n"},
        {"Subject: no body\r\n", "", "Subject: no body\n"},
        {"", "-ERR gone\r\n", "-ERR gone\n"},
    };
    for (const auto& c : cases) {
        // The cases share m_out, so it is emptied to compare each printout on its own.
        m_out.str("");
        CTerminalUiServices ui = Services(false);
        SQuickViewFields fields;
        fields.strReaderHeader = c.header;
        fields.strReaderText = c.text;
        // Source text that must not show up, as these services were made without bShowSource.
        fields.strHeader = "Subject: source\r\n\r\n";
        ui.RunQuickViewDialog(fields);
        // The empty line comes only between a header and a text that are both there: with no text,
        // or with no header, none is printed. CR LF turns into a plain line break and the TAB
        // stays, but an ESC is escaped.
        EXPECT_EQ(m_out.str(), c.printed) << c.header;
    }
}

// The source as the server sent it: its header's own empty line, and no line more.
TEST_F(TerminalUiTest, QuickViewOfTheSourcePrintsItExactly) {
    const struct {
        const char* header;
        const char* body;
        const char* printed;
    } cases[] = {
        {"Subject: \x1B]2;x\x07hello\r\n\r\n", "line 1\r\n\tindented\r\n",
         "Subject: \\x1b]2;x\\x07hello\n\nline 1\n\tindented\n"},
        {"Subject: no body\r\n\r\n", "", "Subject: no body\n\n"},
        {"", "Subject: no empty line\r\n", "Subject: no empty line\n"},
    };
    for (const auto& c : cases) {
        m_out.str("");
        // The third argument asks for the source, so strHeader and strBody are printed and the
        // reader's text "as read" must not appear.
        CTerminalUiServices ui = Services(false, false, true);
        SQuickViewFields fields;
        fields.strHeader = c.header;
        fields.strBody = c.body;
        fields.strReaderText = "as read";
        ui.RunQuickViewDialog(fields);
        // Here the empty line belongs to the header itself. It is therefore printed even when no
        // body follows, and it is missing when the header is empty.
        EXPECT_EQ(m_out.str(), c.printed) << c.header;
    }
}

// Only CR LF ends a header line. The lone LF before "From:" and the lone CR before "X" are printed
// as \n and \r, so both stay visible within the Subject line; as real line breaks they would show
// a From line that the message does not have.
TEST_F(TerminalUiTest, ABareLineBreakInAHeaderLineCannotFakeAHeaderLine) {
    CTerminalUiServices ui = Services(false, false, true);
    SQuickViewFields fields;
    fields.strHeader =
        "+OK\r\nSubject: hi\nFrom: boss@example.org\rX\r\nTo: Invoice \xE2\x80\xAEgpj.exe\r\n";
    fields.strBody = "body\r\n";
    ui.RunQuickViewDialog(fields);
    EXPECT_EQ(m_out.str(),
              "+OK\nSubject: hi\\nFrom: boss@example.org\\rX\nTo: Invoice \\u202egpj.exe\n"
              "body\n");
}

TEST_F(TerminalUiTest, PasswordIsOneLineCutAt250BytesAndEndOfInputIsCancel) {
    std::string typed(248, 'p');
    typed += "\xC3\xA9\xC3\xA9";  // the 250th byte falls inside the second character
    Type(typed + "\r\n");
    CTerminalUiServices ui = Services(false);
    const SPasswordAnswer answer = ui.AskPassword();
    EXPECT_TRUE(answer.ok);
    // The typed line has 248 + 4 = 252 bytes. The first "é" ends at byte 250 and is kept; the
    // second would need bytes 251 and 252 and is dropped whole, so no half character is left.
    EXPECT_EQ(answer.strPassword, std::string(248, 'p') + "\xC3\xA9");
    // The only line has been used, so the second call meets the end of input, which is reported as
    // cancelled and not as an empty password.
    EXPECT_FALSE(ui.AskPassword().ok);
    EXPECT_EQ(m_err.str(), "");
}

// The pipe stays open and the text has no line break, so nothing but Cancel() can end the read. It
// does not matter which thread gets there first: a cancel before the read has to end it too, and
// the last read shows that the cancel stays in force.
TEST_F(TerminalUiTest, CancelEndsAWaitingRead) {
    Type("partial", false);
    std::thread canceller([this] { m_input.Cancel(); });
    std::string line;
    EXPECT_FALSE(m_input.ReadLine(line));
    canceller.join();
    EXPECT_FALSE(m_input.ReadLine(line));
}

// A desktop session of the test's own: XDG_RUNTIME_DIR and PATH in a folder of its own, no
// session bus or sound server until the test makes their sockets (plain files will do).
class CSessionSandbox {
public:
    // Runs after the members below have been set up, so PATH names the folder bin a moment before
    // it exists.
    CSessionSandbox() { std::filesystem::create_directories(m_dir / "bin"); }

    // A bus socket, a sound server's socket: the file under XDG_RUNTIME_DIR.
    void Make(const std::string& relative) {
        // A name such as "pulse/native" needs its folder first, because a stream does not create
        // folders.
        std::filesystem::create_directories((m_dir / relative).parent_path());
        std::ofstream(m_dir / relative) << "";
    }
    // An installed program that does nothing.
    void Install(const std::string& program) {
        const std::filesystem::path file = m_dir / "bin" / program;
        std::ofstream(file) << "#!/bin/sh\n";
        // Without permission to execute, a search along PATH would pass the file over.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

private:
    // Declared first because the variables below take their values from its path while they are
    // being set up.
    CTempDir m_dir;
    CScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_dir.Path().c_str()};
    // PATH holds this one folder and nothing else, so players installed on the machine cannot
    // influence the result.
    CScopedEnv m_path{"PATH", (m_dir / "bin").c_str()};
    CScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", nullptr};
    CScopedEnv m_pulse{"PULSE_SERVER", nullptr};
};

TEST_F(TerminalUiTest, TheWaveIsPlayedByTheSoundServersPlayerAndOnlyWhereOneRuns) {
    CSessionSandbox session;
    CTerminalUiServices ui = Services(false);
    // A console: no sound server, or no player for the one that runs.
    EXPECT_FALSE(ui.PlayWave("/sounds/new mail.wav", false));
    session.Install("paplay");
    EXPECT_FALSE(ui.PlayWave("/sounds/new mail.wav", false));
    session.Make("pipewire-0");
    // The only server is now PipeWire's, and paplay does not count as a player for it.
    EXPECT_FALSE(ui.PlayWave("/sounds/new mail.wav", false));
    EXPECT_TRUE(m_starter.CommandLines().empty());

    session.Make("pulse/native");
    EXPECT_TRUE(ui.PlayWave("/sounds/new mail.wav", false));
    session.Install("pw-play");
    // Both servers and both players are there now, and pw-play is the one taken.
    EXPECT_TRUE(ui.PlayWave("/sounds/o'brien.wav", true));
    // The path is put in single quotes for the shell. An apostrophe in it ends the quoting,
    // follows as \' and opens it again, so o'brien becomes o'\''brien. The three refused calls
    // left nothing in this list.
    EXPECT_EQ(m_starter.CommandLines(),
              (std::vector<std::string>{"paplay '/sounds/new mail.wav'",
                                        "pw-play '/sounds/o'\\''brien.wav'"}));
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(TerminalUiTest, WithoutASessionBusNoNotificationIsTriedSoNoBusIsStarted) {
    CSessionSandbox session;
    // The sandbox has neither a bus address in the environment nor a bus socket in its runtime
    // folder.
    CTerminalUiServices ui = Services(false);
    EXPECT_FALSE(ui.ShowDesktopNotification("You have New Mail", "From: a"));
    EXPECT_TRUE(m_starter.CommandLines().empty());
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(TerminalUiTest, EachNotificationReplacesTheOneBeforeOnTheSessionBus) {
    CPrivateSystemBus bus;
    // Has to stop the test, because everything after it needs the service to answer.
    ASSERT_TRUE(
        bus.StartTemplate("notification_daemon", QStringLiteral("org.freedesktop.Notifications")));
    const CScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    CTerminalUiServices ui = Services(false);
    EXPECT_TRUE(ui.ShowDesktopNotification("You have New Mail", "From: <o'brien@x> & co"));
    EXPECT_TRUE(ui.ShowDesktopNotification("You have New Mail", "From: b"));
    EXPECT_TRUE(m_starter.CommandLines().empty());
    EXPECT_EQ(m_err.str(), "");

    const std::vector<QVariantList> calls = bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 2u);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    ASSERT_EQ(calls[0].size(), 8);
    EXPECT_EQ(calls[0].at(0).toString(), QStringLiteral("Larkbell"));
    // An id of 0 asks the service for a new notification that replaces none.
    EXPECT_EQ(calls[0].at(1).toUInt(), 0u);
    EXPECT_EQ(calls[0].at(3).toString(), QStringLiteral("You have New Mail"));
    // The body of a notification may contain markup, so <, >, & and the apostrophe are sent as
    // entities; otherwise part of the sender's address could be taken for a tag.
    EXPECT_EQ(calls[0].at(4).toString(), QStringLiteral("From: &lt;o&apos;brien@x&gt; &amp; co"));
    EXPECT_EQ(calls[0].at(6).toMap().value(QStringLiteral("category")).toString(),
              QStringLiteral("email.arrived"));
    // The first one's id, which the service gave it: the second one takes its place.
    ASSERT_EQ(calls[1].size(), 8);
    // The same services object made both calls and remembered the id from the first answer.
    EXPECT_NE(calls[1].at(1).toUInt(), 0u);
    EXPECT_EQ(calls[1].at(4).toString(), QStringLiteral("From: b"));
}

// Reads up to the first NUL, which for a text file means all of it at once, line breaks included.
// A missing file gives "".
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

// Each run is a process of its own; the next one's first notification takes the place of
// what the one before left, but only an id that the running server gave.
TEST_F(TerminalUiTest, TheNextRunReplacesTheNotificationTheRunBeforeLeft) {
    CPrivateSystemBus bus;
    ASSERT_TRUE(
        bus.StartTemplate("notification_daemon", QStringLiteral("org.freedesktop.Notifications")));
    const CScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    const CTempDir dir;
    // Neither of the two folder levels exists yet, so the services have to create them.
    const std::string state = (dir / "state" / "Larkbell").string();
    const std::filesystem::path kept = std::filesystem::path(state) / "last-notification";
    {
        // The block ends this object's life, as the end of a process would, so the second one can
        // learn the id only from the file.
        CTerminalUiServices first = Services(false);
        first.KeepNotificationsIn(state);
        EXPECT_TRUE(first.ShowDesktopNotification("You have New Mail", "1 new message"));
    }
    // Has the form "OWNER ID" and a line break; the pieces taken from it below serve to build
    // files that look almost right.
    const std::string firstKept = ReadFile(kept);
    EXPECT_EQ(std::filesystem::status(kept).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The folder is for the owner alone as well, not just the file in it.
    EXPECT_EQ(std::filesystem::status(state).permissions(), std::filesystem::perms::owner_all);
    {
        CTerminalUiServices second = Services(false);
        second.KeepNotificationsIn(state);
        EXPECT_TRUE(second.ShowDesktopNotification("You have New Mail", "2 new messages"));
    }
    // A file left by another server (or not in the form written) replaces nothing: also one
    // with the server's very bus name from another bus (each session's bus hands out the
    // same names again) or from a process that has gone since.
    const std::string owner = firstKept.substr(0, firstKept.find(' '));
    const std::string uniqueName = owner.substr(0, owner.find('@'));
    // Keeps the space in front and the line break behind, so it can be put straight after another
    // owner.
    const std::string keptId = firstKept.substr(firstKept.find(' '));
    EXPECT_NE(owner.find('@'), std::string::npos) << owner;
    // "NAME@BUS@PROCESS": the name with another bus's id, the same process.
    const std::size_t process = owner.find('@', owner.find('@') + 1);
    // The same name and process as the real owner, with only the bus id exchanged. substr(process)
    // starts at the second '@' and so brings the separator along.
    const std::string otherBus = uniqueName + "@00000000000000000000000000000000" +
                                 (process == std::string::npos ? "" : owner.substr(process));
    const std::vector<std::string> stales = {
        ":1.99999 1\n", "garbage\n", ":1.2 0\n", "", uniqueName + keptId, otherBus + keptId,
    };
    for (const std::string& stale : stales) {
        // Replaces whatever the round before kept, so each round starts from its own stale text.
        std::ofstream(kept) << stale;
        CTerminalUiServices later = Services(false);
        later.KeepNotificationsIn(state);
        EXPECT_TRUE(later.ShowDesktopNotification("You have New Mail", "3 new messages"));
    }
    // Without a state folder nothing is kept or taken.
    CTerminalUiServices none = Services(false);
    EXPECT_TRUE(none.ShowDesktopNotification("You have New Mail", "4 new messages"));

    const std::vector<QVariantList> calls = bus.NotifyCalls();
    // One call from the first run, one from the second, six with stale files and one without a
    // folder make 9.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].at(1).toUInt(), 0u);
    const std::string firstId = firstKept.substr(firstKept.find(' ') + 1);
    EXPECT_EQ(firstKept.substr(0, 1), ":");
    // The id in the file still has its line break, so one is added to the number from the call.
    EXPECT_EQ(std::to_string(calls[1].at(1).toUInt()) + "\n", firstId);
    EXPECT_NE(calls[1].at(1).toUInt(), 0u);
    // From the third call on nothing may be replaced, neither with the stale files nor without a
    // state folder.
    for (std::size_t i = 2; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].at(1).toUInt(), 0u) << i;
    }
}

// The whole answer is compared, without regard to case: a longer word that begins with "yes" or a
// space in front makes it a no. So does an empty answer, in keeping with the capital N in the
// [y/N] prompt.
TEST(TerminalIoTest, YesAnswers) {
    for (const char* yes : {"y", "Y", "yes", "YeS"}) {
        EXPECT_TRUE(IsYesAnswer(yes)) << yes;
    }
    for (const char* no : {"", "n", "no", "yess", " y", "ja"}) {
        EXPECT_FALSE(IsYesAnswer(no)) << no;
    }
}

}  // namespace
