// SPDX-License-Identifier: GPL-3.0-or-later
// The document's list, selection, title and view updates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mailbox_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Writes down each update: "full", "select <row>", "title <text>".
class CRecordingView : public IEmailView {
public:
    // A null hint is written down as a full update and its number is ignored; otherwise the number
    // is the row counted from 0, one less than GetSelectedNumber gives.
    void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) override {
        m_updates.push_back(pHint == nullptr ? "full" : "select " + std::to_string(nHint));
    }
    void OnTitleChanged(const std::string& title) override {
        m_updates.push_back("title " + title);
    }
    std::vector<std::string> m_updates;
};

class EmailDocTest : public MailboxTest {
protected:
    EmailDocTest() { m_pDoc->AddView(m_view); }
    // m_view is destroyed before the base fixture, so it is taken off the document here, while
    // both still exist.
    ~EmailDocTest() override { m_pDoc->RemoveView(m_view); }
    // "down", "up" or "set <index>".
    void Apply(const std::string& op) {
        if (op == "down") {
            m_pDoc->MoveSelection(true);
        } else if (op == "up") {
            m_pDoc->MoveSelection(false);
        } else {
            // Skips the four characters of "set ", so "set -1" gives -1.
            m_pDoc->SetSelection(std::stoi(op.substr(4)));
        }
    }
    CRecordingView m_view;
};

TEST_F(EmailDocTest, StartsEmptyWithNothingSelectedAndNotCheckedYet) {
    EXPECT_EQ(m_pDoc->GetMailCount(), 0);
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0);
    EXPECT_EQ(m_pDoc->GetTitle(), "Mail not checked yet");
    EXPECT_FALSE(m_pDoc->IsFirstTransferDone());
}

TEST_F(EmailDocTest, SelectionStaysInsideTheListAndUpdatesOnlyOnChange) {
    for (const char* op : {"down", "up", "set 0"}) {
        Apply(op);
        EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0) << op;
    }
    EXPECT_THAT(m_view.m_updates, IsEmpty());

    struct SStep {
        const char* op;
        int nSelectedNumber;
        const char* update;  // "" when none
    };

    ASSERT_EQ(CheckServer(Mails("ABC")), 3);
    // The steps build on each other: each starts from the selection the one before left. With
    // three rows, "down" from nothing selects row 0, number 1; "set 3" and "set -1" lie outside 0
    // to 2, so number 3 stays and no update is sent.
    const SStep steps[] = {
        {"up", 0, ""},           {"down", 1, "select 0"},
        {"down", 2, "select 1"}, {"down", 3, "select 2"},
        {"down", 3, ""},         {"set 3", 3, ""},
        {"set -1", 3, ""},       {"set 0", 1, "select 0"},
        {"up", 1, ""},           {"set 1", 2, "select 1"},
        {"up", 1, "select 0"},
    };
    for (const SStep& step : steps) {
        // Cleared per step, so the check below sees this step's updates alone.
        m_view.m_updates.clear();
        const std::string op = step.op;
        Apply(op);
        EXPECT_EQ(m_pDoc->GetSelectedNumber(), step.nSelectedNumber) << op;
        if (*step.update == '\0') {
            EXPECT_THAT(m_view.m_updates, IsEmpty()) << op;
        } else {
            EXPECT_THAT(m_view.m_updates, ElementsAre(step.update)) << op;
        }
    }
}

TEST_F(EmailDocTest, FieldsOfARowOrNothingOutsideTheList) {
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    const STestMail b = Mail('B');
    // Marker values: reading "fsd7" back proves that a row outside the list leaves all four
    // arguments unwritten.
    std::string from = "f";
    std::string subject = "s";
    std::string date = "d";
    std::uint32_t size = 7;

    // With two rows, 2 is the first index past the end.
    for (const int outside : {2, 3, -1}) {
        m_pDoc->GetMailFields(outside, from, subject, date, size);
        EXPECT_EQ(from + subject + date + std::to_string(size), "fsd7") << outside;
    }
    m_pDoc->GetMailFields(1, from, subject, date, size);
    EXPECT_EQ(from, b.strFrom);
    EXPECT_EQ(subject, b.strSubject);
    EXPECT_EQ(date, b.strDate);
    EXPECT_EQ(size, b.dwSize);

    // A copy: changing it leaves the document alone.
    CMailArray copy = m_pDoc->GetMails();
    copy.RemoveAll();
    EXPECT_EQ(m_pDoc->GetMailCount(), 2);
}

TEST_F(EmailDocTest, ANewDocumentEmptiesTheListAndRedrawsEverything) {
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    m_pDoc->SetSelection(1);
    // Title, list and selection are all moved off their initial values, so that the reset is
    // visible in each.
    m_pDoc->SetTitle("2 Messages in Box");
    m_view.m_updates.clear();

    EXPECT_TRUE(m_pDoc->OnNewDocument());

    EXPECT_EQ(m_pDoc->GetMailCount(), 0);
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0);
    EXPECT_EQ(m_pDoc->GetTitle(), LoadString(IDS_MAIL_NOT_CHECKED));
    // The lost selection gets no update of its own: the full redraw covers it, and the title
    // follows.
    EXPECT_THAT(m_view.m_updates, ElementsAre("full", "title Mail not checked yet"));
}

}  // namespace
