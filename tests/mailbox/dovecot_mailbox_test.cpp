// SPDX-License-Identifier: GPL-3.0-or-later
// Checks, quick views and deletes run by the worker against a real Dovecot on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "mailbox_fixture.h"
#include "support/dovecot_server.h"
#include "support/missing_tool.h"

namespace {

using testing::ElementsAre;

// A message as the test writes it (LF line ends) and the size a POP3 server lists for it.
struct SStoredMail {
    std::string strText;
    std::filesystem::path file;
    std::uint32_t Size() const {
        const auto lines = std::count(strText.begin(), strText.end(), '\n');
        return static_cast<std::uint32_t>(strText.size() + static_cast<std::size_t>(lines));
    }
};

std::string MailText(const std::string& name) {
    return "From: " + name + "@example.org\nSubject: about " + name +
           "\nDate: Tue, 2 Jan 2024 09:00:00 +0000\n\nbody of " + name + "\n";
}

class DovecotMailboxTest : public MailboxTest {
protected:
    void SetUp() override {
        LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
        m_pServer = std::make_unique<CDovecotServer>();
        for (const char* name : {"one", "two", "three"}) {
            const std::string text = MailText(name);
            m_mails.push_back({text, m_pServer->AddMessage(text)});
        }
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
        m_pSettings->m_strUserName = m_pServer->User();
        m_pSettings->m_strPassword = m_pServer->Password();
        m_pSettings->m_nPort = m_pServer->PlainPort();
    }

    std::string ExpectedRow(std::size_t i) const {
        static const char* const NAMES[] = {"one", "two", "three"};
        const std::string name = NAMES[i];
        return name + "@example.org|about " + name + "|Tue, 2 Jan 2024 09:00:00 +0000|" +
               std::to_string(m_mails[i].Size());
    }

    // The files of the mailbox now; Dovecot moves new ones to cur/ and adds flags to the
    // name, so a message is known by the part before the ':'.
    std::vector<std::string> MessageNames() const {
        std::vector<std::string> names;
        for (const char* sub : {"new", "cur"}) {
            const std::filesystem::path folder = m_mails[0].file.parent_path().parent_path() / sub;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                names.push_back(name.substr(0, name.find(':')));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The client does not wait for the answer to QUIT, so Dovecot may still be expunging when
    // the command has ended: wait (for a bounded while) until the mailbox holds `count`.
    void WaitForMessageCount(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (MessageNames().size() != count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Removes the message's file wherever Dovecot has put it, as another mail program would
    // have it deleted.
    void DeleteBehindTheProgramsBack(std::size_t i) {
        const std::string base = m_mails[i].file.filename().string();
        for (const char* sub : {"new", "cur"}) {
            const std::filesystem::path folder = m_mails[i].file.parent_path().parent_path() / sub;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().filename().string().rfind(base, 0) == 0) {
                    std::filesystem::remove(entry.path());
                }
            }
        }
    }

    std::unique_ptr<CDovecotServer> m_pServer;
    std::vector<SStoredMail> m_mails;
};

TEST_F(DovecotMailboxTest, CheckOverImplicitTlsListsEveryMessageWithItsSize) {
    m_pSettings->m_nSecurity = SECURITY_TLS;
    m_pSettings->m_nPort = m_pServer->TlsPort();
    m_pSettings->m_strCaFile = m_pServer->CaFile().string();
    m_pSettings->m_bSpeakerBeep = true;

    EXPECT_EQ(Check(), 3) << m_pServer->Log();

    EXPECT_THAT(DocRows(), ElementsAre(ExpectedRow(0), ExpectedRow(1), ExpectedRow(2)));
    EXPECT_EQ(m_ui.Beeps(), 1);
}

TEST_F(DovecotMailboxTest, APipelinedCheckOfManyWindowsListsEveryMessageInOrder) {
    // Dovecot offers PIPELINING: the listing goes out in windows, the replies come back in
    // whatever pieces, and the rows are those of the files, in order.
    constexpr int COUNT = 300;
    for (int i = 4; i <= COUNT; ++i) {
        m_pServer->AddMessage(MailText("m" + std::to_string(i)));
    }
    EXPECT_EQ(Check(), COUNT) << m_pServer->Log();

    const std::vector<std::string> rows = DocRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(rows[0], ExpectedRow(0));
    EXPECT_EQ(rows[2], ExpectedRow(2));
    for (int i = 4; i <= COUNT; ++i) {
        const std::string name = "m" + std::to_string(i);
        const std::string text = MailText(name);
        const auto size =
            text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        EXPECT_EQ(rows[static_cast<std::size_t>(i - 1)], name + "@example.org|about " + name +
                                                             "|Tue, 2 Jan 2024 09:00:00 +0000|" +
                                                             std::to_string(size));
    }
    // The second command went out before the first reply came back.
    std::ifstream log(m_pSettings->m_strLogFilename);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line.substr(line.find(" : ") + 3));
    }
    const auto first = std::find(lines.begin(), lines.end(), "TOP 1 5  ");
    ASSERT_NE(first, lines.end());
    ASSERT_NE(first + 1, lines.end());
    EXPECT_EQ(*(first + 1), "TOP 2 5  ");
}

TEST_F(DovecotMailboxTest, DeleteRemovesTheRightFileAfterAnotherClientDeletedOne) {
    ASSERT_EQ(Check(), 3) << m_pServer->Log();
    const std::string kept = m_mails[1].file.filename().string();
    DeleteBehindTheProgramsBack(0);
    m_pDoc->SetSelection(2);
    m_ui.QueueDeleteDialogAnswer(IDYES);

    EXPECT_EQ(Delete(), 1) << m_pServer->Log();
    WaitForMessageCount(1);

    // Message three was number 2 by now: DELE 2 took it, and message two is still there.
    EXPECT_THAT(MessageNames(), ElementsAre(kept));
    EXPECT_THAT(DocRows(), ElementsAre(ExpectedRow(0), ExpectedRow(1)));

    // The next check finds the one message left, and nothing new.
    m_pSettings->m_bSpeakerBeep = true;
    EXPECT_EQ(Check(), 1);
    EXPECT_THAT(DocRows(), ElementsAre(ExpectedRow(1)));
    EXPECT_EQ(m_ui.Beeps(), 0);
}

TEST_F(DovecotMailboxTest, DeleteByIdRemovesTheRightOneOfTwoMessagesThatLookAlike) {
    // Sender, subject and date alike, bodies not: only the ids tell the two apart.
    const std::string twin =
        "From: twin@example.org\nSubject: the same\n"
        "Date: Wed, 3 Jan 2024 08:00:00 +0000\n\n";
    m_pServer->AddMessage(twin + "first twin\n");
    const std::filesystem::path second = m_pServer->AddMessage(twin + "second twin\n");
    m_pSettings->m_bRememberSeenMail = true;
    ASSERT_EQ(Check(), 5) << m_pServer->Log();
    // Another client deletes three messages: the first twin is message 1 now, and message 2
    // (where a search by content would start) is the second twin.
    for (std::size_t i = 0; i < 3; ++i) {
        DeleteBehindTheProgramsBack(i);
    }
    m_pDoc->SetSelection(3);
    m_ui.QueueDeleteDialogAnswer(IDYES);

    EXPECT_EQ(Delete(), 1) << m_pServer->Log();
    WaitForMessageCount(1);

    EXPECT_THAT(MessageNames(), ElementsAre(second.filename().string()));
    m_pSettings->m_bSpeakerBeep = true;
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(m_ui.Beeps(), 0);
}

TEST_F(DovecotMailboxTest, ViewOfAShortMessageShowsHeaderAndWholeBody) {
    ASSERT_EQ(Check(), 3) << m_pServer->Log();
    m_pDoc->SetSelection(1);

    EXPECT_EQ(View(), 1) << m_pServer->Log();

    const std::vector<SQuickViewFields> views = m_ui.QuickViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].strFrom, "two@example.org");
    EXPECT_EQ(views[0].dwSize, m_mails[1].Size());
    // The message without the protocol's status line and final dot.
    EXPECT_EQ(views[0].strHeader.find("+OK"), std::string::npos);
    EXPECT_NE(views[0].strHeader.find("\r\nSubject: about two\r\n"), std::string::npos);
    EXPECT_TRUE(views[0].strHeader.ends_with("\r\n\r\n"));
    EXPECT_EQ(views[0].strBody, "body of two\r\n");
    EXPECT_EQ(MessageNames().size(), 3u);
}

}  // namespace
