// SPDX-License-Identifier: GPL-3.0-or-later
// What a check that finds new mail does: the wave, the beep, the spawned program with its
// first-transfer rule, the desktop notification and the message box, in that order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "mailbox/data_files.h"
#include "mailbox/spawn_command.h"
#include "mailbox_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Sets or clears an environment variable for one test.
class CScopedEnv {
public:
    // The old value is copied before the change, as the pointer from getenv may not outlast a
    // setenv. A null value removes the variable for the lifetime of the object.
    CScopedEnv(const char* name, const char* value) : m_strName(name) {
        if (const char* old = std::getenv(name)) {
            m_strOld = old;
            m_bHadOld = true;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~CScopedEnv() {
        if (m_bHadOld) {
            setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        } else {
            unsetenv(m_strName.c_str());
        }
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    // Tells a variable that was not set from one set to an empty text: the first has to be removed
    // again, not set to "".
    bool m_bHadOld = false;
};

class NotifyTest : public MailboxTest {
protected:
    // Spawning itself stays off until SpawnOn is called, so a test can choose which announcement
    // is the first to meet it.
    NotifyTest() {
        m_pSettings->m_strSpawnProgramFilename = "notify %n new";
        m_pSettings->m_bSpawnNotOnFirstTransfer = true;
    }
    void SpawnOn() { m_pSettings->m_bSpawnProgram = true; }
};

TEST_F(NotifyTest, NoProgramAtTheFirstAnnouncementThenAtEveryLaterOneAndAgainAfterAClear) {
    SpawnOn();
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    EXPECT_THAT(m_starter.CommandLines(), IsEmpty());
    EXPECT_TRUE(m_pDoc->IsFirstTransferDone());

    // The count handed to the program includes the mails of the earlier check: A and B plus the
    // new C make 3, not 1.
    ASSERT_EQ(CheckServer(Mails("ABC")), 3);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("notify 3 new"));

    // "Clear Mail Window": the next announcement is the first again.
    m_pDoc->OnNewDocument();
    EXPECT_FALSE(m_pDoc->IsFirstTransferDone());
    // The command lines add up over the test, so an unchanged list means that this check started
    // nothing. After the clear the same three mails count as new again.
    ASSERT_EQ(CheckServer(Mails("ABC")), 3);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("notify 3 new"));

    ASSERT_EQ(CheckServer(Mails("ABCD")), 4);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("notify 3 new", "notify 4 new"));
}

TEST_F(NotifyTest, WithoutTheFirstTransferRuleEveryAnnouncementStartsTheProgram) {
    SpawnOn();
    m_pSettings->m_bSpawnNotOnFirstTransfer = false;
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("notify 2 new"));
    // The flag only moves when nothing is started.
    EXPECT_FALSE(m_pDoc->IsFirstTransferDone());
}

TEST_F(NotifyTest, SpawningSwitchedOnLaterStartsAtTheVeryNextAnnouncement) {
    // Nothing is started while spawning is off, but this check uses up the first announcement, so
    // the rule does not hold back the next one.
    ASSERT_EQ(CheckServer(Mails("A")), 1);
    EXPECT_TRUE(m_pDoc->IsFirstTransferDone());
    SpawnOn();
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("notify 2 new"));
}

TEST_F(NotifyTest, AFailedStartIsShownOnlyWithErrorBoxesAndLeavesTheFlag) {
    SpawnOn();
    // With the rule on, the first check would not try a start, and there would be no failure to
    // keep quiet about.
    m_pSettings->m_bSpawnNotOnFirstTransfer = false;
    m_starter.SetResult(ENOENT);

    m_pSettings->m_bMessageBoxOnErrors = false;
    ASSERT_EQ(CheckServer(Mails("A")), 1);
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());

    m_pSettings->m_bMessageBoxOnErrors = true;
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    const std::vector<SMessageBoxCall> boxes = m_ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strText, LoadString(IDS_ERR_SPAWN));
    // Failed starts are recorded too: two tries, but one box, from the second check.
    EXPECT_EQ(m_starter.CommandLines().size(), 2u);
    EXPECT_FALSE(m_pDoc->IsFirstTransferDone());
}

TEST_F(NotifyTest, EveryWayInItsOrderBeforeTheCheckEnds) {
    const std::filesystem::path sounds = m_dir / "sounds";
    std::filesystem::create_directories(sounds);
    // Four bytes make no playable sound, but the test needs no more than a file that can be found,
    // as the wave is recorded by its path.
    std::ofstream(sounds / "chime.wav") << "RIFF";
    CScopedEnv dataDir("LARKBELL_DATA_DIR", sounds.c_str());
    m_pSettings->m_bPlayWave = true;
    m_pSettings->m_strWaveFilename = "chime.wav";
    m_pSettings->m_bSpeakerBeep = true;
    SpawnOn();
    m_pSettings->m_bSpawnNotOnFirstTransfer = false;
    m_pSettings->m_bDesktopNotification = true;
    m_pSettings->m_bMessageBox = true;
    std::size_t toldBeforeCompletion = 0;
    // Counts the entries at the moment the check completes. Five ways are switched on, so a number
    // below 5 would mean that one of them came after the end.
    m_frame.m_onCompletion = [&] { toldBeforeCompletion = m_journal.Entries().size(); };

    ASSERT_EQ(CheckServer(Mails("ABC")), 3);

    // The sounds, the starter, the desktop and the box write into one journal, which is what makes
    // the order between them visible.
    EXPECT_THAT(m_journal.Entries(),
                ElementsAre("wave:" + (sounds / "chime.wav").string(), "beep", "start:notify 3 new",
                            "desktop:You have New Mail: 3 new messages\n"
                            "A@example.org: Subject A\nB@example.org: Subject B\n"
                            "C@example.org: Subject C",
                            "box:You have New Mail"));
    EXPECT_EQ(toldBeforeCompletion, 5u);
    EXPECT_THAT(m_ui.Waves(), ElementsAre((sounds / "chime.wav").string()));  // not waited for
    const std::vector<SMessageBoxCall> boxes = m_ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].nStyle, MB_OK);
    EXPECT_EQ(boxes[0].nHelpContext, 1u);
}

TEST_F(NotifyTest, ControlCharactersInTheNewestSubjectAreShownEscaped) {
    m_pSettings->m_bDesktopNotification = true;
    std::vector<STestMail> mails = Mails("AB");
    // A NUL and an escape as an encoded word carries them: the header's decoding leaves no
    // NUL, and the notification shows the escape written out.
    mails[1].strSubject = "=?utf-8?q?Pay=00now_=1B[2J?=";

    ASSERT_EQ(CheckServer(mails), 2);

    // In the Q encoding an underscore is a space. The =00 ends up as a question mark and the =1B
    // as the four visible characters \x1b, while the rest of the subject is unchanged.
    EXPECT_THAT(m_journal.Entries(), ElementsAre("desktop:You have New Mail: 2 new messages\n"
                                                 "A@example.org: Subject A\n"
                                                 "B@example.org: Pay?now \\x1b[2J"));
}

TEST_F(NotifyTest, WithEverythingOffNothingIsToldButTheFirstTransferCounts) {
    // The flag follows the announcement and not the ways of telling: two new mails are enough to
    // set it.
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    EXPECT_THAT(m_journal.Entries(), IsEmpty());
    EXPECT_TRUE(m_pDoc->IsFirstTransferDone());
}

TEST_F(NotifyTest, AWaveThatIsNotThereIsSkippedSilently) {
    CScopedEnv dataDir("LARKBELL_DATA_DIR", m_dir.Path().c_str());
    m_pSettings->m_bPlayWave = true;
    m_pSettings->m_strWaveFilename = "no-such-sound.wav";
    m_pSettings->m_bSpeakerBeep = true;

    ASSERT_EQ(CheckServer(Mails("A")), 1);

    // The beep still comes and no box is recorded, so a missing wave neither stops the ways after
    // it nor counts as an error to show.
    EXPECT_THAT(m_journal.Entries(), ElementsAre("beep"));
}

TEST_F(NotifyTest, TheDefaultWaveIsTheBundledChime) {
    // With the variable removed, a data folder set in the environment of the test run cannot take
    // the place of the bundled one.
    CScopedEnv dataDir("LARKBELL_DATA_DIR", nullptr);
    m_pSettings->m_bPlayWave = true;

    ASSERT_EQ(CheckServer(Mails("A")), 1);

    const std::vector<std::string> waves = m_ui.Waves();
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(std::filesystem::path(waves[0]).filename(), "newmail.wav");
    // A real wave: RIFF/WAVE, PCM, one channel of 8-bit samples.
    std::ifstream file(waves[0], std::ios::binary);
    // The 36 bytes reach to the end of the bits per sample, at 34 and 35. WAVE stores its numbers
    // low byte first, so the small values checked below sit in the first byte of their fields.
    std::string header(36, '\0');
    ASSERT_TRUE(file.read(header.data(), 36));
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(header[20], 1);  // PCM
    EXPECT_EQ(header[22], 1);  // mono
    EXPECT_EQ(header[34], 8);  // bits per sample
}

TEST(DataFilesTest, LookedUpInTheDataFolderOnlyForRelativeNames) {
    CTempDir dir;
    std::ofstream(dir / "ring.wav") << "x";
    CScopedEnv dataDir("LARKBELL_DATA_DIR", dir.Path().c_str());

    EXPECT_EQ(FindDataFile("ring.wav"), dir / "ring.wav");
    EXPECT_EQ(FindDataFile("absent.wav"), std::nullopt);
    EXPECT_EQ(FindDataFile(""), std::nullopt);
    // The file exists, but FindDataFile turns down an absolute name. ResolveWaveFile below accepts
    // the same name, and still gives nothing when the file is absent.
    EXPECT_EQ(FindDataFile((dir / "ring.wav").string()), std::nullopt);

    EXPECT_EQ(ResolveWaveFile((dir / "ring.wav").string()), dir / "ring.wav");
    EXPECT_EQ(ResolveWaveFile((dir / "absent.wav").string()), std::nullopt);
    EXPECT_EQ(ResolveWaveFile("ring.wav"), dir / "ring.wav");
    EXPECT_EQ(ResolveWaveFile(""), std::nullopt);
}

TEST(SpawnCommandTest, ExpandsTheTemplate) {
    struct SCase {
        const char* templ;
        std::uint32_t count;
        const char* expected;
    };
    // Read from the left, a percent sign and the character after it are one unit: %n is the count,
    // %% a percent sign, and %x or %N vanish whole. So "%%n" gives "%n", as the pair is used up
    // and the n is plain text. A percent sign at the end has no partner and disappears. The
    // largest count has to be written as unsigned; as a signed 32-bit number it would read -1.
    const SCase cases[] = {
        {"notify.exe %n new", 3, "notify.exe 3 new"},
        {"page %n%n", 12, "page 1212"},
        {"ends in %", 1, "ends in "},
        {"50%% done", 1, "50% done"},
        {"a%xb", 1, "ab"},
        {"capital %N stays out", 1, "capital  stays out"},
        {"%%n", 7, "%n"},
        {"%", 1, ""},
        {"", 1, ""},
        {"count %n", 0, "count 0"},
        {"big %n", 4294967295u, "big 4294967295"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ExpandSpawnTemplate(c.templ, c.count), c.expected) << c.templ;
    }
}

}  // namespace
