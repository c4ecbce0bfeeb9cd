// SPDX-License-Identifier: GPL-3.0-or-later
// The quick view and the delete of the selected row, run by the worker against the scripted
// POP3 server: finding the message again, what the user sees, and the list afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "mailbox/fetched_text.h"
#include "mailbox_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Fixture for flows that start from a checked list: helpers to select a row and to read back what
// the frame and the message boxes received.
class MailFlowsTest : public MailboxTest {
protected:
    // The list after a check of `letters`, with row `selected` selected.
    void ListAndSelect(const std::string& letters, int selected) {
        ASSERT_EQ(CheckServer(Mails(letters)), static_cast<int>(letters.size()));
        m_pDoc->SetSelection(selected);
        // GetSelectedNumber counts from 1 and gives 0 for no selection, so row 2 reads back as 3.
        ASSERT_EQ(m_pDoc->GetSelectedNumber(), selected + 1);
        // Drops what the check posted; the tests look at the messages of the flow alone.
        m_frame.Clear();
    }

    std::vector<std::string> Progress() const {
        std::vector<std::string> progress;
        for (const std::string& m : m_frame.Messages()) {
            if (m.rfind("Progress(", 0) == 0) {
                progress.push_back(m);
            }
        }
        return progress;
    }

    // Compares whole messages, arguments included, so a status with another text or number is not
    // counted.
    int Count(const std::string& message) const {
        const std::vector<std::string> messages = m_frame.Messages();
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const SMessageBoxCall& box : m_ui.MessageBoxes()) {
            texts.push_back(box.strText);
        }
        return texts;
    }
};

class DeclinedDeleteTest : public MailFlowsTest, public testing::WithParamInterface<int> {};

// No scripted server is set up, and DeleteDone(0) is the one message allowed, so even a connecting
// progress would fail the test. The dialog must have shown the fields of row 1, which is B.
TEST_P(DeclinedDeleteTest, MakesNoConnectionAndSetsTheCancelFlag) {
    ListAndSelect("ABC", 1);
    m_ui.QueueDeleteDialogAnswer(GetParam());

    EXPECT_EQ(Delete(), 0);

    EXPECT_TRUE(m_pSession->IsCancelled());
    EXPECT_THAT(m_frame.Messages(), ElementsAre("DeleteDone(0)"));
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("ABC"))));
    const std::vector<SDeleteDialogFields> dialogs = m_ui.DeleteDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const STestMail b = Mail('B');
    EXPECT_EQ(dialogs[0].strFrom, b.strFrom);
    EXPECT_EQ(dialogs[0].strSubject, b.strSubject);
    EXPECT_EQ(dialogs[0].strDate, b.strDate);
    EXPECT_EQ(dialogs[0].dwSize, b.dwSize);
    EXPECT_THAT(BoxTexts(), IsEmpty());
}

// "Cancel", and the dialog closed another way.
INSTANTIATE_TEST_SUITE_P(Answers, DeclinedDeleteTest, testing::Values(IDNO, IDCANCEL),
                         [](const auto& caseInfo) {
                             return caseInfo.param == IDNO ? "No" : "Cancel";
                         });

TEST_F(MailFlowsTest, DeleteFindsAMessageRenumberedByAnotherClient) {
    // Message 3 of 5 selected; message 1 has gone and one more arrived since: C is now 2.
    ListAndSelect("ABCDE", 2);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    const std::vector<STestMail> server = Mails("BCDEF");
    // The search starts at the old number, 3, where the server now has D, and steps down to 2,
    // where it finds C. DELE must carry the number found, not the one from the list.
    CScriptedPopPeer peer(OpeningScript(5) +
                          std::vector{ClientSends("TOP 3 5"), ServerSays(TopReply(server[2])),
                                      ClientSends("TOP 2 5"), ServerSays(TopReply(server[1])),
                                      ClientSends("DELE 2"), ServerSays("+OK marked\r\n")} +
                          AnsweredQuitScript());
    UsePeer(peer);

    EXPECT_EQ(Delete(), 1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("ABDE"))));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 3);  // now D, the row after the deleted one
    // One searching step for each of the two TOPs, then deleting and disconnecting.
    EXPECT_THAT(
        Progress(),
        ElementsAre("Progress(IDS_PROGRESS_CONNECTING,0)", "Progress(IDS_PROGRESS_SEARCHING,50)",
                    "Progress(IDS_PROGRESS_SEARCHING,30)", "Progress(IDS_PROGRESS_DELETING,90)",
                    "Progress(IDS_PROGRESS_DISCONNECTING,95)"));
    EXPECT_EQ(m_frame.Messages().back(), "DeleteDone(1)");
    EXPECT_FALSE(m_pSession->IsCancelled());
}

TEST_F(MailFlowsTest, DeletingTheLastRowLeavesNoRowSelected) {
    ListAndSelect("AB", 1);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    CScriptedPopPeer peer(OpeningScript(2) +
                          std::vector{ClientSends("TOP 2 5"), ServerSays(TopReply(Mail('B'))),
                                      ClientSends("DELE 2"), ServerSays("+OK\r\n")} +
                          AnsweredQuitScript());
    UsePeer(peer);

    EXPECT_EQ(Delete(), 1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("A"))));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 2);  // the row count + 1: no row
}

TEST_F(MailFlowsTest, DeleteOfAMessageGoneElsewhereReadsDownToOneAndDropsTheRow) {
    ListAndSelect("ABC", 2);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    // Row 2 was message 3, but the mailbox holds two, so the search starts at 2 and not at 3. B
    // and A both differ from C; after number 1 there is nothing left to read and no DELE is sent.
    CScriptedPopPeer peer(OpeningScript(2) +
                          std::vector{ClientSends("TOP 2 5"), ServerSays(TopReply(Mail('B'))),
                                      ClientSends("TOP 1 5"), ServerSays(TopReply(Mail('A')))} +
                          QuitScript());
    UsePeer(peer);

    EXPECT_EQ(Delete(), 0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(BoxTexts(), ElementsAre(LoadString(IDS_ERR_NOT_FOUND)));
    // Gone from the server, so gone from the list; the row after it is selected now.
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 3);
    // Clear, so that the frame adds "mail delete failed".
    EXPECT_FALSE(m_pSession->IsCancelled());
    EXPECT_EQ(Count("FinishTransfer(1,0)"), 1);
}

TEST_F(MailFlowsTest, RefusedDeleteIsReportedAndKeepsTheRow) {
    ListAndSelect("AB", 0);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    // The message is found but the server refuses DELE, so it still exists there and its row
    // stays; the refusal is reported as a status once.
    CScriptedPopPeer peer(OpeningScript(2) +
                          std::vector{ClientSends("TOP 1 5"), ServerSays(TopReply(Mail('A'))),
                                      ClientSends("DELE 1"), ServerSays("-ERR locked\r\n")} +
                          QuitScript());
    UsePeer(peer);

    EXPECT_EQ(Delete(), 0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(Count("Status(IDS_ERR_SERVER_PROBLEM,2)"), 1);
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
}

// How a conversation that marked a message deleted can end without the server removing it.
struct SQuitEnding {
    const char* name;
    std::vector<SPeerStep> steps;
};

class UnconfirmedDeleteTest : public MailFlowsTest,
                              public testing::WithParamInterface<SQuitEnding> {};

// The server removes a marked message only while it answers QUIT: a refused or unanswered
// QUIT leaves the row, reports the server's words and claims no delete.
TEST_P(UnconfirmedDeleteTest, KeepsTheRowAndReportsTheFailure) {
    ListAndSelect("AB", 0);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    // DELE is answered +OK in both cases, so the failure can come only from how QUIT ends, which
    // the parameter supplies.
    CScriptedPopPeer peer(OpeningScript(2) +
                          std::vector{ClientSends("TOP 1 5"), ServerSays(TopReply(Mail('A'))),
                                      ClientSends("DELE 1"), ServerSays("+OK marked\r\n")} +
                          GetParam().steps);
    UsePeer(peer);

    EXPECT_EQ(Delete(), 0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(Count("Status(IDS_ERR_SERVER_PROBLEM,2)"), 1);
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
    // The frame is told of failure although DELE succeeded; the cancel flag stays clear because
    // nobody stopped the transfer.
    EXPECT_EQ(m_frame.Messages().back(), "DeleteDone(0)");
    EXPECT_FALSE(m_pSession->IsCancelled());
}

// In the first case the server answers -ERR and waits for the client to close; in the second it
// closes without a word.
INSTANTIATE_TEST_SUITE_P(
    Endings, UnconfirmedDeleteTest,
    testing::Values(SQuitEnding{"Refused",
                                {ClientSends("QUIT"),
                                 ServerSays("-ERR some deleted messages not removed\r\n"),
                                 ClientCloses()}},
                    SQuitEnding{"Unanswered", {ClientSends("QUIT"), ServerCloses()}}),
    [](const testing::TestParamInfo<SQuitEnding>& param) { return param.param.name; });

TEST_F(MailFlowsTest, AnEmptyMailboxIsNotSearched) {
    ListAndSelect("AB", 0);
    m_ui.QueueDeleteDialogAnswer(IDYES);
    {
        // With no messages the script goes from the opening straight to QUIT, so a TOP would not
        // match it. The delete drops A, which leaves B under the selection for the view below.
        CScriptedPopPeer peer(OpeningScript(0) + QuitScript());
        UsePeer(peer);
        EXPECT_EQ(Delete(), 0);
        EXPECT_THAT(peer.Finish(), IsEmpty());
    }
    {
        // A second connection needs its own peer; the first is gone with its block.
        CScriptedPopPeer peer(OpeningScript(0) + QuitScript());
        UsePeer(peer);
        EXPECT_EQ(View(), 0);
        EXPECT_THAT(peer.Finish(), IsEmpty());
    }
    EXPECT_THAT(BoxTexts(),
                ElementsAre(LoadString(IDS_ERR_NOT_FOUND), LoadString(IDS_ERR_NOT_FOUND)));
    EXPECT_THAT(m_ui.QuickViews(), IsEmpty());
    // Neither message is on the server any more, so neither stays in the list.
    EXPECT_THAT(DocRows(), IsEmpty());
}

TEST_F(MailFlowsTest, ViewOfAShortMessageShowsItWholeSplitAtTheEmptyLine) {
    ListAndSelect("AB", 1);
    const STestMail b = Mail('B');
    const std::string header = "From: " + b.strFrom + "\r\nSubject: " + b.strSubject +
                               "\r\nDate: " + b.strDate + "\r\n\r\n";
    // A body line that begins with a dot travels with a second dot in front of it, so "..stuffed"
    // has to come out as ".stuffed".
    const std::string body = "first line\r\n..stuffed\r\nlast line\r\n";
    // Two reads of the same message: one with five body lines to recognise it, then one with 200
    // for the view.
    CScriptedPopPeer peer(OpeningScript(2) +
                          std::vector{ClientSends("TOP 2 5"), ServerSays(TopReply(b)),
                                      ClientSends("TOP 2 200"),
                                      ServerSays("+OK 120 octets\r\n" + header + body + ".\r\n")} +
                          QuitScript());
    UsePeer(peer);

    EXPECT_EQ(View(), 1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<SQuickViewFields> views = m_ui.QuickViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].strFrom, b.strFrom);
    EXPECT_EQ(views[0].strSubject, b.strSubject);
    EXPECT_EQ(views[0].strDate, b.strDate);
    EXPECT_EQ(views[0].dwSize, b.dwSize);
    // The message, not the protocol: no status line, no final dot, no stuffing.
    EXPECT_EQ(views[0].strHeader, header);
    EXPECT_EQ(views[0].strBody, "first line\r\n.stuffed\r\nlast line\r\n");
    const std::vector<std::string> progress = Progress();
    // Guards the indexing below; progress[1] is left unchecked, as is the exact number of steps.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress.front(), "Progress(IDS_PROGRESS_CONNECTING,0)");
    EXPECT_EQ(progress[2], "Progress(IDS_PROGRESS_DOWNLOADING,30)");
    EXPECT_EQ(progress.back(), "Progress(IDS_PROGRESS_DISCONNECTING,95)");
    EXPECT_EQ(m_frame.Messages().back(), "ViewDone(1)");
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
}

TEST_F(MailFlowsTest, ARefusedFetchStillOpensTheViewWithWhatCame) {
    ListAndSelect("A", 0);
    // The message is recognised by its first TOP, and only the second is refused. The view opens
    // all the same, with an empty header and the server's line as body, while the result is 0.
    CScriptedPopPeer peer(OpeningScript(1) +
                          std::vector{ClientSends("TOP 1 5"), ServerSays(TopReply(Mail('A'))),
                                      ClientSends("TOP 1 200"), ServerSays("-ERR gone\r\n")} +
                          QuitScript());
    UsePeer(peer);

    EXPECT_EQ(View(), 0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(Count("Status(IDS_ERR_SERVER_PROBLEM,2)"), 1);
    const std::vector<SQuickViewFields> views = m_ui.QuickViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].strHeader, "");
    EXPECT_EQ(views[0].strBody, "-ERR gone\r\n");
    EXPECT_EQ(m_frame.Messages().back(), "ViewDone(0)");
}

// A Stop while the server is silent, in the view's fetch or the delete's search.
struct SStopFlowCase {
    const char* name;
    // True runs the delete, false the view; it also decides which completion is expected.
    bool bDelete;
    // The conversation up to the point where the server falls silent; the test adds the pause and
    // the client's close.
    std::vector<SPeerStep> script;
};

// googletest finds this by argument-dependent lookup, so it stays in the namespace of the type;
// without it a failing case would be printed as raw bytes.
void PrintTo(const SStopFlowCase& c, std::ostream* os) {
    *os << c.name;
}

class StopFlowTest : public MailFlowsTest, public testing::WithParamInterface<SStopFlowCase> {};

TEST_P(StopFlowTest, GivesExactlyOneCompletionAndShowsNothing) {
    const SStopFlowCase& c = GetParam();
    ListAndSelect("AB", 1);
    // Queued in the view case too, where no dialog asks for it.
    m_ui.QueueDeleteDialogAnswer(IDYES);
    CScriptedPopPeer peer(c.script + std::vector{PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);

    // Requested and not run to the end, because the Stop has to arrive while the worker is still
    // waiting for the server.
    if (c.bDelete) {
        m_pDoc->RequestDelete();
    } else {
        m_pDoc->RequestView();
    }
    // The order matters: the server must have reached its pause before Cancel, or the Stop could
    // fall in an earlier phase than the case names.
    PumpUntilPaused(peer);
    m_pSession->Cancel();
    PumpUntilCompletions(2);
    // Delivers anything still queued, so that a second completion posted late would be counted
    // below.
    m_loop.DispatchPending();

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> messages = m_frame.Messages();
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.find("Done(") != std::string::npos; }),
        1);
    EXPECT_EQ(messages.back(), c.bDelete ? "DeleteDone(0)" : "ViewDone(0)");
    // A Stop is the user's own act and must not be reported as a server problem.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Status(", 0) == 0; }),
              0);
    EXPECT_THAT(BoxTexts(), IsEmpty());
    // The row stays even where DELE was already sent: its answer never came and no QUIT followed
    // to carry the delete out.
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
}

// The view stops with part of a reply received, the first delete before any reply to TOP, the
// second with B found and DELE unanswered.
INSTANTIATE_TEST_SUITE_P(
    Phases, StopFlowTest,
    testing::Values(SStopFlowCase{"ViewWhileFetching", false,
                                  OpeningScript(2) +
                                      std::vector{ClientSends("TOP 2 5"),
                                                  ServerSays(TopReply(Mail('B'))),
                                                  ClientSends("TOP 2 200"),
                                                  ServerSays("+OK\r\nFrom: B@example.org\r\n")}},
                    SStopFlowCase{"DeleteWhileSearching", true,
                                  OpeningScript(2) + std::vector{ClientSends("TOP 2 5")}},
                    SStopFlowCase{"DeleteWhileDeleting", true,
                                  OpeningScript(2) + std::vector{ClientSends("TOP 2 5"),
                                                                 ServerSays(TopReply(Mail('B'))),
                                                                 ClientSends("DELE 2")}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(FetchedTextTest, TheMessageOfTheReplySplitAtItsFirstEmptyLine) {
    struct SCase {
        const char* text;
        const char* header;
        const char* body;
    };
    // After +OK the status line goes, and the header keeps the empty line that closes it; later
    // empty lines belong to the body. One leading dot is taken off a line, so "...x" gives "..x"
    // and ".y" gives "y", while a lone dot ends the message. A reply cut short without that dot
    // keeps what came, with the error text at its end. A reply that starts with -ERR has no header
    // and becomes the body whole; with bare line feeds no empty CRLF line is found, so all after
    // the status line is body.
    const SCase cases[] = {
        {"+OK\r\nA: 1\r\n\r\nbody\r\n\r\nmore\r\n.\r\n", "A: 1\r\n\r\n", "body\r\n\r\nmore\r\n"},
        {"+OK 12 octets\r\nA: 1\r\n..B: 2\r\n\r\n..\r\n...x\r\n.y\r\n.\r\n",
         "A: 1\r\n.B: 2\r\n\r\n", ".\r\n..x\r\ny\r\n"},
        {"+OK\r\n.\r\n", "", ""},
        {"+OK\r\n", "", ""},
        {"+OK\r\nA: 1\r\n\r\n", "A: 1\r\n\r\n", ""},
        {"+OK\r\nA: 1\r\n\r\nhalf a li-ERR Socket Receiving error", "A: 1\r\n\r\n",
         "half a li-ERR Socket Receiving error"},
        {"-ERR no such message\r\n", "", "-ERR no such message\r\n"},
        {"", "", ""},
        {"+OK\n\nbare line feeds\n", "", "\nbare line feeds\n"},
    };
    for (const SCase& c : cases) {
        const SFetchedParts parts = SplitFetchedText(c.text);
        EXPECT_EQ(parts.strHeader, c.header) << c.text;
        EXPECT_EQ(parts.strBody, c.body) << c.text;
    }
}

}  // namespace
