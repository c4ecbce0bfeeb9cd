// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mail_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/scoped_env.h"
#include "settings/settings.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Tests the request log through a real file in a temporary folder. The fixture registers its own
// settings, and CMailLog::Write, which takes only the text, follows them; tests therefore steer it
// by changing m_settings between calls. Texts() reads the file back, checks each line's time stamp
// and returns the rest for comparison. Reset is given its path and a scripted user interface
// instead, so the message boxes it raises can be counted.
class MailLogTest : public testing::Test {
protected:
    MailLogTest() {
        m_settings.m_bLogging = true;
        m_settings.m_bVerbose = false;
        m_settings.m_strLogFilename = m_path.string();
    }

    // Every line of the file, split into stamp and text; the stamp checked for its shape.
    std::vector<std::string> Texts() const {
        std::ifstream file(m_path, std::ios::binary);
        std::vector<std::string> texts;
        std::string line;
        // Splits at line feeds only, so a line feed left inside a logged text would show up as an
        // extra, badly stamped line, and a carriage return would stay in the text.
        while (std::getline(file, line)) {
            constexpr std::string_view SHAPE = "99/99/99 99:99:99 : ";
            bool shaped = line.size() >= SHAPE.size();
            for (std::size_t i = 0; shaped && i < SHAPE.size(); ++i) {
                // A 9 in the shape stands for any digit; every other character must match exactly.
                shaped = SHAPE[i] == '9' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                         : line[i] == SHAPE[i];
            }
            EXPECT_TRUE(shaped) << line;
            // A line with a wrong stamp is kept whole, so the comparison that follows shows it as
            // it was written.
            texts.push_back(shaped ? line.substr(SHAPE.size()) : line);
        }
        return texts;
    }

    // Members are built in this order: the path needs the folder, the settings need the store and
    // cipher, and the registration needs the settings. It is destroyed first, before what it
    // refers to.
    CTempDir m_dir;
    std::filesystem::path m_path = m_dir / "request.log";
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"log test"};
    CSettings m_settings{m_store, m_cipher, 0};
    CSettingsRegistration m_registration{m_settings};
};

TEST_F(MailLogTest, LineTexts) {
    struct SCase {
        std::string text;
        bool verbose;
        std::string written;
    };
    const std::string long120(120, 'x');
    const SCase cases[] = {
        {"+OK ready\r\n", false, "+OK ready  "},
        {"two\r\nlines\r\n", false, "two  lines  "},
        {"lone\rcr and\nlf", false, "lone cr and lf"},
        {"", false, ""},
        {std::string(50, 'y'), false, std::string(50, 'y')},
        {long120, false, long120.substr(0, 50)},
        {long120, true, long120},
        {"8-bit \xe9\x01 kept", false, "8-bit \xe9\x01 kept"},
    };
    std::vector<std::string> expected;
    for (const SCase& c : cases) {
        // Changed between writes to the same file, so the setting has to be read anew at each
        // Write. With it off, 120 characters are cut to 50; with it on, all 120 stay. An empty
        // text still costs one stamped line.
        m_settings.m_bVerbose = c.verbose;
        CMailLog::Write(c.text);
        expected.push_back(c.written);
    }
    EXPECT_EQ(Texts(), expected);
}

TEST_F(MailLogTest, NothingAtAllWhenLoggingIsOff) {
    m_settings.m_bLogging = false;
    CMailLog::Write("STAT");
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(MailLogTest, LinesAreAppendedToWhatIsThere) {
    { std::ofstream(m_path) << "01/02/03 04:05:06 : earlier\n"; }
    // The stream above is a temporary, already closed here, so its line is in the file before this
    // one is appended.
    CMailLog::Write("QUIT");
    EXPECT_THAT(Texts(), ElementsAre("earlier", "QUIT"));
}

TEST_F(MailLogTest, MissingFolderCostsTheLineAndResetSaysSo) {
    const std::filesystem::path missing = m_dir / "no such folder" / "request.log";
    m_settings.m_strLogFilename = missing.string();
    CMailLog::Write("STAT");
    // The folder of an absolute name is not created for the log.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    CScriptedUiServices ui;
    EXPECT_FALSE(CMailLog::Reset(missing.string(), ui));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText, LoadString(IDS_ERR_OPEN_LOG));
}

TEST_F(MailLogTest, ResetEmptiesOrCreatesTheFile) {
    CMailLog::Write("STAT");
    CScriptedUiServices ui;
    EXPECT_TRUE(CMailLog::Reset(m_path.string(), ui));
    EXPECT_EQ(std::filesystem::file_size(m_path), 0u);

    const std::filesystem::path fresh = m_dir / "fresh.log";
    EXPECT_TRUE(CMailLog::Reset(fresh.string(), ui));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    // Covers both resets above: success raises no message box.
    EXPECT_THAT(ui.MessageBoxes(), IsEmpty());
}

// Uses lstat, so a link would be judged itself and not its target. The mask drops the file type
// and keeps the permission bits; -1 for a missing file equals no real mode.
int ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

TEST_F(MailLogTest, ANewLogIsReadableByItsOwnerAloneAndAnOldOneKeepsItsMode) {
    // With an empty umask, the 0600 below can only come from the log code. The umask belongs to
    // the whole process, so it is put back right after the write.
    const mode_t old = ::umask(0);
    CMailLog::Write("STAT");
    ::umask(old);
    EXPECT_EQ(ModeOf(m_path), 0600);

    const std::filesystem::path shared = m_dir / "shared.log";
    std::ofstream(shared) << "kept\n";
    ::chmod(shared.c_str(), 0640);
    m_settings.m_strLogFilename = shared.string();
    CMailLog::Write("STAT");
    EXPECT_EQ(ModeOf(shared), 0640);
    // The five bytes are "kept" and its line feed. Growth proves the line was written, so the mode
    // was not kept merely because the write failed.
    EXPECT_EQ(std::filesystem::file_size(shared) > 5, true);
}

TEST_F(MailLogTest, ARelativeNameIsInTheStateFolder) {
    const CScopedEnv state("XDG_STATE_HOME", (m_dir / "state").c_str());
    const std::filesystem::path expected = m_dir / "state/Rorivivaviz/Larkbell/request.log";
    EXPECT_EQ(CMailLog::PathOf("request.log"), expected.string());
    EXPECT_EQ(CMailLog::PathOf("/var/tmp/pop.log"), "/var/tmp/pop.log");
    m_settings.m_strLogFilename = "request.log";
    // The state folder does not exist yet, so this write has to create the folders as well as the
    // file.
    CMailLog::Write("STAT");
    EXPECT_EQ(ModeOf(expected), 0600);
    EXPECT_EQ(ModeOf(expected.parent_path()), 0700);
    CScriptedUiServices ui;
    EXPECT_TRUE(CMailLog::Reset("request.log", ui));
    EXPECT_EQ(std::filesystem::file_size(expected), 0u);
}

TEST_F(MailLogTest, APlantedLinkOrFifoIsNeverWrittenThrough) {
    const std::filesystem::path target = m_dir / "victim";
    std::ofstream(target) << "precious\n";
    std::filesystem::create_symlink(target, m_path);
    CMailLog::Write("STAT");
    CScriptedUiServices ui;
    EXPECT_FALSE(CMailLog::Reset(m_path.string(), ui));
    // Only Reset reports the refusal; the Write before it has no user interface to tell.
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious");
    // Nine bytes are "precious" and its line feed; the first line alone would not reveal something
    // appended after it.
    EXPECT_EQ(std::filesystem::file_size(target), 9u);

    // A FIFO without a reader would block the check that logs.
    const std::filesystem::path fifo = m_dir / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    m_settings.m_strLogFilename = fifo.string();
    // Opening a FIFO for writing normally waits for a reader, so a blocking open would hang the
    // test here instead of failing an expectation.
    CMailLog::Write("STAT");
    EXPECT_FALSE(CMailLog::Reset(fifo.string(), ui));
}

}  // namespace
