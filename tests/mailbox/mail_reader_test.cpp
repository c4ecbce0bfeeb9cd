// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the user's mail reader: the configured command line, or the desktop's default mail
// program as xdg-mime and the desktop entries name it.
#include "mailbox/mail_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "mailbox/desktop_entry.h"
#include "mailbox/program_output.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "support/missing_tool.h"
#include "support/recording_program_starter.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Points the XDG variables at folders of the test's own, and restores them afterwards.
class CXdgSandbox {
public:
    // The config and applications folders are created here because an ofstream opens no file in a
    // folder that does not exist. The "etc" folder named in XDG_CONFIG_DIRS is not created, so no
    // system-wide setting of the machine shows through.
    CXdgSandbox() {
        Set("HOME", m_dir.Path().string());
        Set("XDG_CONFIG_HOME", (m_dir / "config").string());
        Set("XDG_CONFIG_DIRS", (m_dir / "etc").string());
        Set("XDG_DATA_HOME", (m_dir / "data").string());
        Set("XDG_DATA_DIRS", (m_dir / "share").string());
        Set("XDG_CURRENT_DESKTOP", "X-Generic");
        std::filesystem::create_directories(m_dir / "config");
        std::filesystem::create_directories(m_dir / "data" / "applications");
        std::filesystem::create_directories(m_dir / "share" / "applications");
    }
    // Undoes the changes newest first, so that a variable set twice would end with its oldest
    // value. A variable that was absent before is removed again, which is not the same as leaving
    // it empty.
    ~CXdgSandbox() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    // Not copyable: two copies would each restore the same environment, at different times.
    CXdgSandbox(const CXdgSandbox&) = delete;
    CXdgSandbox& operator=(const CXdgSandbox&) = delete;

    // Makes `id` the default handler of mailto: links.
    void SetMailHandler(const std::string& id) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a child process reads it. Opening it truncates, so a second call replaces the
        // handler.
        std::ofstream(m_dir / "config" / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/mailto=" << id << "\n";
    }
    // Writes a desktop entry under `folder`/applications.
    void AddEntry(const std::string& folder, const std::string& relative, const std::string& text) {
        // `relative` may itself hold a subfolder, as in "vendor/mailer.desktop", so the parent is
        // created before the file.
        const std::filesystem::path file = m_dir / folder / "applications" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    const CTempDir& Dir() const { return m_dir; }

private:
    // Copies the old value before setenv, which may invalidate the pointer getenv returned. An
    // unset variable is kept as nullopt, apart from one set to an empty string.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    // Destroyed only after the destructor's body has run, so the variables no longer point into
    // this folder when it goes.
    CTempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The tests change m_settings and then call RunExternalMailReader, which is given no settings,
// only the starter and the UI. The registration therefore stays alive for the whole test.
class MailReaderTest : public testing::Test {
protected:
    // Members are built in the order of their declaration: the store and the cipher must stand
    // before the settings that take them, and the settings before their registration.
    MailReaderTest() : m_settings(m_store, m_cipher, 0), m_registration(m_settings) {}

    // "command -v" is built into the shell, hence the run through sh. It exits with an error when
    // the tool is not found, which RunAndCaptureOutput turns into nullopt.
    static bool HaveXdgMime() {
        return RunAndCaptureOutput({"sh", "-c", "command -v xdg-mime"}, 4096, 10000).has_value();
    }

    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"phrase for the reader tests"};
    CSettings m_settings;
    CSettingsRegistration m_registration;
    CScriptedUiServices m_ui;
    CRecordingProgramStarter m_starter;
};

// The quotes and the "%n" must come through as typed: field codes are dropped from desktop
// entries, not from the user's own setting.
TEST_F(MailReaderTest, TheConfiguredCommandLineIsStartedUnchanged) {
    m_settings.m_strExternalMailReader = "mutt -f '%n mail'";

    EXPECT_TRUE(RunExternalMailReader(m_starter, m_ui));

    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("mutt -f '%n mail'"));
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
}

// The box appears although m_bMessageBoxOnErrors is off. Any start result other than the starter's
// success, here ENOENT, has to give false.
TEST_F(MailReaderTest, AFailedStartIsAlwaysShown) {
    m_settings.m_strExternalMailReader = "no-such-reader";
    m_settings.m_bMessageBoxOnErrors = false;
    m_starter.SetResult(ENOENT);

    EXPECT_FALSE(RunExternalMailReader(m_starter, m_ui));

    const std::vector<SMessageBoxCall> boxes = m_ui.MessageBoxes();
    // ASSERT, since boxes[0] below would be out of range with no box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strText, LoadString(IDS_ERR_RUN_READER));
    EXPECT_EQ(boxes[0].nStyle, MB_OK);
}

// The id "vendor-mailer.desktop" leads to vendor/mailer.desktop. Dropping %u and %i leaves blanks
// after --compose, and the expected command has none, so they are trimmed too. The quoted "exit 0"
// keeps its quotes, and the Exec of the action group is not used. The program is sh because it has
// to be one that is installed.
TEST_F(MailReaderTest, EmptySettingStartsTheDesktopsDefaultMailProgram) {
    LARKBELL_NEEDS_TOOL(HaveXdgMime(), "xdg-mime", "xdg-utils");
    CXdgSandbox xdg;
    xdg.SetMailHandler("vendor-mailer.desktop");
    // In the vendor's subfolder, with field codes, a quoted argument and a group after it.
    xdg.AddEntry("share", "vendor/mailer.desktop",
                 "[Desktop Entry]\n# the mail program\nType=Application\nName=Mailer\n"
                 "Exec=sh -c \"exit 0\" --compose %u %i\n"
                 "[Desktop Action Compose]\nExec=sh --other %U\n");

    EXPECT_TRUE(RunExternalMailReader(m_starter, m_ui));

    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("sh -c \"exit 0\" --compose"));
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
}

TEST_F(MailReaderTest, AReaderForTheTerminalRunsInTheDesktopsTerminal) {
    if (!HaveXdgMime()) {
        GTEST_SKIP() << "xdg-mime is not installed (scripts/deps.sh installs xdg-utils)";
    }
    CXdgSandbox xdg;
    xdg.SetMailHandler("termmail.desktop");
    xdg.AddEntry("share", "termmail.desktop",
                 "[Desktop Entry]\nType=Application\nName=Term Mail\nExec=termmail %u\n"
                 "Terminal=true\n");
    // The reader (xdg-mime names only programs it finds) and the desktop's terminal
    // launcher, first on PATH.
    const std::filesystem::path bin = xdg.Dir() / "bin";
    std::filesystem::create_directories(bin);
    for (const char* name : {"termmail", "xdg-terminal-exec"}) {
        std::ofstream(bin / name) << "#!/bin/sh\n";
        // Without the execute permission a search along PATH would pass these files over.
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    const std::string saved = path != nullptr ? path : "";
    // The old PATH stays behind the new folder, as sh and xdg-mime must still be found.
    setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

    // The result is kept and PATH put back before anything is checked; the sandbox does not save
    // PATH.
    const bool bStarted = RunExternalMailReader(m_starter, m_ui);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(bStarted);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("xdg-terminal-exec termmail"));
}

TEST(TerminalCommandLineTest, XdgTerminalExecElseDebiansTerminalElseNone) {
    CTempDir dir;
    // Creates an executable stub and returns its folder, ready for use in a search path.
    const auto program = [&](const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(dir / folder);
        std::ofstream(dir / folder / name) << "#!/bin/sh\n";
        std::filesystem::permissions(dir / folder / name, std::filesystem::perms::owner_all);
        return (dir / folder).string();
    };
    const std::string both = program("both", "xdg-terminal-exec");
    program("both", "x-terminal-emulator");
    const std::string debian = program("debian", "x-terminal-emulator");
    // This folder is never created, so it also shows that a missing folder in the path is passed
    // over.
    const std::string none = (dir / "none").string();
    // Both launchers are present here and xdg-terminal-exec wins. It takes the command directly,
    // while x-terminal-emulator needs "-e" before it.
    EXPECT_EQ(TerminalCommandLine("mutt -y", both), "xdg-terminal-exec mutt -y");
    EXPECT_EQ(TerminalCommandLine("mutt -y", none + ":" + debian),
              "x-terminal-emulator -e mutt -y");
    EXPECT_EQ(TerminalCommandLine("mutt -y", none), std::nullopt);
}

// The sandbox has neither a handler nor an entry. Nothing reaches the starter, yet the user sees
// the same box as after a failed start.
TEST_F(MailReaderTest, NoDefaultMailProgramIsAFailedStart) {
    LARKBELL_NEEDS_TOOL(HaveXdgMime(), "xdg-mime", "xdg-utils");
    CXdgSandbox xdg;

    EXPECT_EQ(DefaultMailReaderCommand(), std::nullopt);
    EXPECT_FALSE(RunExternalMailReader(m_starter, m_ui));

    EXPECT_THAT(m_starter.CommandLines(), IsEmpty());
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText, LoadString(IDS_ERR_RUN_READER));
}

// both.desktop exists in both places, and the one under XDG_DATA_HOME must win over the one under
// XDG_DATA_DIRS, although it was written later.
TEST(DesktopEntryTest, FoundByIdInTheDataFoldersInOrder) {
    CXdgSandbox xdg;
    xdg.AddEntry("share", "both.desktop", "[Desktop Entry]\nExec=system\n");
    xdg.AddEntry("data", "both.desktop", "[Desktop Entry]\nExec=user\n");
    xdg.AddEntry("share", "kde4/app.desktop", "[Desktop Entry]\nExec=kde\n");

    EXPECT_EQ(FindDesktopFile("both.desktop"), xdg.Dir() / "data/applications/both.desktop");
    // A dash in an id can stand for a folder: "kde4-app.desktop" is found as kde4/app.desktop.
    EXPECT_EQ(FindDesktopFile("kde4-app.desktop"),
              xdg.Dir() / "share/applications/kde4/app.desktop");
    // "kde4/app.desktop" does exist as a path below share/applications, but an id with a slash is
    // refused. The others have no file, no name before the suffix, or not the suffix at all.
    for (const char* bad :
         {"absent.desktop", "../both.desktop", "kde4/app.desktop", ".desktop", "both.txt", ""}) {
        EXPECT_EQ(FindDesktopFile(bad), std::nullopt) << bad;
    }
}

TEST(DesktopEntryTest, ExecOfTheDesktopEntryGroupWithEscapesUndone) {
    CTempDir dir;
    // Each call overwrites the same file, so no case sees the text of the one before.
    const auto exec = [&](const std::string& text) {
        std::ofstream(dir / "e.desktop") << text;
        return ReadDesktopExec(dir / "e.desktop");
    };
    // The file holds --a\sb and four backslashes between c and d. The escape \s becomes a space
    // and each pair of backslashes becomes one, leaving two inside the quotes. The blanks around
    // "=" and the carriage return are dropped.
    EXPECT_EQ(exec("[Desktop Entry]\nName=x\nExec = prog --a\\sb \"c\\\\\\\\d\"\r\n"),
              "prog --a b \"c\\\\d\"");
    // Neither the Exec of another group nor the localised Exec[de] may be taken, though both come
    // first.
    EXPECT_EQ(exec("[Other]\nExec=wrong\n[Desktop Entry]\nExec[de]=nein\nExec=right\n"), "right");
    EXPECT_EQ(exec("[Desktop Entry]\nName=no exec\n"), std::nullopt);
    EXPECT_EQ(ReadDesktopExec(dir / "missing.desktop"), std::nullopt);
}

// Only the codes go; the blanks between them stay, so six codes after "app " leave six blanks.
// "%%" becomes a single "%", and a lone "%" at the end is dropped.
TEST(DesktopEntryTest, FieldCodesAreDropped) {
    struct SCase {
        const char* exec;
        const char* expected;
    };
    const SCase cases[] = {
        {"thunderbird -compose %u", "thunderbird -compose "},
        {"app %f %F %U %i %c %k", "app      "},
        {"app --rate=100%%", "app --rate=100%"},
        {"app %", "app "},
        {"app \"%u\"", "app \"\""},
        {"plain", "plain"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(StripExecFieldCodes(c.exec), c.expected) << c.exec;
    }
}

// The second argument limits the output and the third the time. A failed exit, too much output, a
// program that cannot be started and an empty argument list all give nullopt, not a partial text.
TEST(ProgramOutputTest, OutputOfASuccessfulRunOnly) {
    EXPECT_EQ(RunAndCaptureOutput({"sh", "-c", "printf 'a\\nb'"}, 100, 10000), "a\nb");
    EXPECT_EQ(RunAndCaptureOutput({"sh", "-c", "echo partial; exit 3"}, 100, 10000), std::nullopt);
    // echo writes 11 bytes with its newline, over the limit of 5; the output is refused, not cut
    // short.
    EXPECT_EQ(RunAndCaptureOutput({"sh", "-c", "echo 0123456789"}, 5, 10000), std::nullopt);
    EXPECT_EQ(RunAndCaptureOutput({"no-such-program-here"}, 100, 10000), std::nullopt);
    EXPECT_EQ(RunAndCaptureOutput({}, 100, 10000), std::nullopt);
    // A helper that never ends is killed, not waited for.
    EXPECT_EQ(RunAndCaptureOutput({"sleep", "600"}, 100, 50), std::nullopt);
}

}  // namespace
