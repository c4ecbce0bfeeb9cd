// SPDX-License-Identifier: GPL-3.0-or-later
// Conversations of Locate, FetchMessage and DeleteMessage with the scripted peer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "mail/locate.h"
#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n")};
const std::vector<SPeerStep> QUIT{ClientSends("QUIT"), ClientCloses()};

// Locate reads headers with TOP, so this is a complete TOP reply. Its Date is the same "Mon" that
// Entry() uses, which leaves sender and subject as the only differences between messages.
std::string Header(const std::string& from, const std::string& subject) {
    return "+OK\r\nFrom: " + from + "\r\nSubject: " + subject + "\r\nDate: Mon\r\n\r\n.\r\n";
}

CMailEntry Entry(const std::string& from, const std::string& subject) {
    CMailEntry entry;
    // The size 1234 appears in no reply of Header(), yet the search below still finds its message,
    // so the size takes no part in the comparison.
    entry.Set(from, subject, "Mon", 1234);
    return entry;
}

// A whole TOP reply of exactly `length` bytes.
std::string ReplyOfLength(std::size_t length) {
    const std::string head = "+OK\r\nSubject: x\r\n\r\n";
    const std::string end = "\r\n.\r\n";
    // The length must be at least 24, the 19 bytes of `head` plus the 5 of `end`; below that the
    // unsigned subtraction wraps round. A length of 256 gives a body of 232 bytes.
    return head + std::string(length - head.size() - end.size(), 'b') + end;
}

class PopMessageTest : public PopSessionTest {
protected:
    std::vector<int> DownloadProgress() const {
        std::vector<int> percents;
        for (const auto& [id, percent] : m_events.Progress()) {
            // A failed EXPECT in a helper marks the test as failed but does not end it, so the
            // percents are still collected and the caller's checks still run.
            EXPECT_EQ(id, IDS_PROGRESS_DOWNLOADING);
            percents.push_back(percent);
        }
        return percents;
    }
};

// The message at index 4 (number 5 then); another client deleted message 2 since and one
// new message arrived, so six are on the server and the message is number 4 now.
TEST_F(PopMessageTest, LocateSearchesDownFromTheOldPosition) {
    // The search starts at number index + 1, here 5, and goes down. Number 5 is another message
    // now and number 4 matches, so no TOP 3 follows. Number 6 is not asked for, because deletions
    // can only lower the number of a message.
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 6 9000\r\n") +
                          std::vector{ClientSends("TOP 5 5"), ServerSays(Header("new", "x")),
                                      ClientSends("TOP 4 5"), ServerSays(Header("ann", "plans"))} +
                          QUIT);
    UsePeer(peer);

    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  const int number = Locate(*m_pSession, Entry("ann", "plans"), 4, count);
                  m_pSession->Disconnect(count);
                  return number;
              }),
              4);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // Each header that is asked for reports one step, so two TOP commands give two entries.
    EXPECT_THAT(m_events.Progress(),
                ElementsAre(Pair(IDS_PROGRESS_SEARCHING, 63), Pair(IDS_PROGRESS_SEARCHING, 50)));
}

TEST_F(PopMessageTest, LocateReadsDownToOneAndFindsNothing) {
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 2 900\r\n") +
                          std::vector{ClientSends("TOP 2 5"), ServerSays(Header("b", "x")),
                                      ClientSends("TOP 1 5"), ServerSays(Header("a", "x"))} +
                          QUIT);
    UsePeer(peer);

    // Index 7 would be number 8, but the mailbox holds 2 messages, so the search starts at min(8,
    // 2) = 2. When number 1 does not match either, the result is 0, which is no message number
    // since these start at 1.
    EXPECT_EQ(Conversation([this] { return Locate(*m_pSession, Entry("ann", "plans"), 7, 2); }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(PopMessageTest, LocateInAnEmptyMailboxSendsNothing) {
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 0 0\r\n") + QUIT);
    UsePeer(peer);

    // The lambda connects by itself because Locate is to get the count the server gave. With a
    // count of 0 the start is min(1, 0) = 0, so there is no number to try and no progress to
    // report.
    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  const int number = Locate(*m_pSession, Entry("ann", "plans"), 0, count);
                  m_pSession->Disconnect(count);
                  return number;
              }),
              0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Progress(), IsEmpty());
}

TEST_F(PopMessageTest, LocateStopsAtAHeaderThatCannotBeRead) {
    // The script goes from the refusal of number 2 straight to QUIT, so number 1 is not tried. The
    // -1 tells a search that broke off from one that found nothing, which gives 0.
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 3 900\r\n") +
                          std::vector{ClientSends("TOP 2 5"), ServerSays("-ERR gone\r\n")} + QUIT);
    UsePeer(peer);

    EXPECT_EQ(Conversation([this] { return Locate(*m_pSession, Entry("a", "x"), 1, 3); }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
}

class PopFetchLengthTest : public PopMessageTest,
                           public testing::WithParamInterface<std::pair<std::size_t, std::size_t>> {
};

// Lengths around the 256-byte receive: a reply that ends exactly at a receive's end must
// still end there. Sent at once, or in pieces of the second value.
TEST_P(PopFetchLengthTest, FetchesTheWholeReply) {
    const auto [length, piece] = GetParam();
    const std::string reply = ReplyOfLength(length);
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 2 200"), ServerSaysInPieces(reply, piece)} +
                          QUIT);
    UsePeer(peer);

    std::string text;
    EXPECT_EQ(Conversation([&] {
                  return m_pSession->FetchMessage(2, text, static_cast<std::uint32_t>(length));
              }),
              1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The text is the raw reply, with the status line at its start and the dot line at its end.
    EXPECT_EQ(text, reply);
    const std::vector<int> progress = DownloadProgress();
    ASSERT_FALSE(progress.empty());
    // The download has the range from 30 to 95 of the progress bar and must not step back within
    // it.
    EXPECT_EQ(progress.front(), 30);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 95);
}

// 256 and 512 bytes fill one and two receives exactly, so no short receive hints at the end, while
// 300 and 5000 (19 * 256 + 136) end inside one. In the 260-byte reply the closing CRLF, dot, CRLF
// begins with byte 256, and pieces of one byte can part it at each place.
INSTANTIATE_TEST_SUITE_P(Lengths, PopFetchLengthTest,
                         testing::Values(std::pair{256, 0}, std::pair{512, 0}, std::pair{300, 0},
                                         std::pair{5000, 0}, std::pair{600, 7}, std::pair{260, 1}),
                         [](const auto& caseInfo) {
                             // A piece size of 0 stands for sending all at once. Test names may
                             // hold only letters, digits and underscores, so {600, 7} becomes
                             // "Bytes600InPiecesOf7".
                             const std::size_t piece = caseInfo.param.second;
                             return "Bytes" + std::to_string(caseInfo.param.first) +
                                    (piece == 0 ? std::string("AtOnce")
                                                : "InPiecesOf" + std::to_string(piece));
                         });

TEST_F(PopMessageTest, FetchWithAnUnknownSizeShowsTheFirstStep) {
    const std::string reply = ReplyOfLength(2000);
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 200"), ServerSaysInPieces(reply, 100)} +
                          QUIT);
    UsePeer(peer);

    std::string text;
    // An expected size of 0 leaves nothing to work a fraction out of, so the percent stays at 30
    // while all 2000 bytes arrive.
    EXPECT_EQ(Conversation([&] { return m_pSession->FetchMessage(1, text, 0); }), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(text, reply);
    EXPECT_THAT(DownloadProgress(), Each(30));
}

TEST_F(PopMessageTest, FetchLargerThanExpectedStaysWithinTheRange) {
    const std::string reply = ReplyOfLength(4000);
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 200"), ServerSaysInPieces(reply, 500)} +
                          QUIT);
    UsePeer(peer);

    std::string text;
    // The 4000 bytes that arrive are forty times the expected 100, so an unlimited percent would
    // run far past the end of the range.
    EXPECT_EQ(Conversation([&] { return m_pSession->FetchMessage(1, text, 100); }), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(DownloadProgress().back(), 95);
}

struct SFetchFailure {
    const char* name;
    std::vector<SPeerStep> reply;
    UINT id;
    std::string logged;  // the log line before QUIT
    std::string text;    // what the quick view gets to show
};

// Test names carry the case's name; gtest need not print the bytes.
void PrintTo(const SFetchFailure& param, std::ostream* out) {
    *out << param.name;
}

class PopFetchFailureTest : public PopMessageTest,
                            public testing::WithParamInterface<SFetchFailure> {};

TEST_P(PopFetchFailureTest, IsReportedAndGivesZero) {
    CScriptedPopPeer peer(GREETING + LoginScript() + std::vector{ClientSends("TOP 1 200")} +
                          GetParam().reply + QUIT);
    UsePeer(peer);

    // Each case replaces this text, so a failed fetch never leaves an earlier message to be shown.
    std::string text = "earlier";
    EXPECT_EQ(Conversation([&] { return m_pSession->FetchMessage(1, text, 300); }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(text, GetParam().text);
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], GetParam().logged);
    // A failed fetch gives 0 where a failed header gives -1, so the conversation itself still ends
    // with FinishTransfer(0,2).
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(GetParam().id), "FinishTransfer(0,2)"));
}

// The refusal is 5 + 249 + 2 bytes and fills a receive to its last byte. The client must see its
// end without another receive, since the server sends nothing more before QUIT.
const std::string LONG_REFUSAL = "-ERR " + std::string(249, 'n') + "\r\n";  // 256 bytes

// The log shows CR and LF as blanks, while the text keeps them. The two closed connections differ
// in where the bytes stop: "+OK\r\nFrom" ends inside a line, so the first part is unfinished and
// the synthetic text replaces it. "+OK\r\nFrom: a\r\n" ends with a line, so it stays in the text
// and the synthetic text is appended.
INSTANTIATE_TEST_SUITE_P(
    Replies, PopFetchFailureTest,
    testing::Values(SFetchFailure{"Refused",
                                  {ServerSays("-ERR no such message\r\n")},
                                  IDS_ERR_SERVER_PROBLEM,
                                  "-ERR no such message  ",
                                  "-ERR no such message\r\n"},
                    SFetchFailure{"RefusedInExactlyOneReceive",
                                  {ServerSays(LONG_REFUSAL)},
                                  IDS_ERR_SERVER_PROBLEM,
                                  LONG_REFUSAL.substr(0, 254) + "  ",
                                  LONG_REFUSAL},
                    SFetchFailure{"ClosedInTheFirstPart",
                                  {ServerSays("+OK\r\nFrom"), ServerCloses()},
                                  IDS_ERR_SERVER_PROBLEM,
                                  REPLY_TEXT_RECEIVE_ERROR,
                                  REPLY_TEXT_RECEIVE_ERROR},
                    SFetchFailure{"ClosedAfterTheFirstPart",
                                  {ServerSays("+OK\r\nFrom: a\r\n"), ServerCloses()},
                                  IDS_ERR_RECEIVE,
                                  LoadString(IDS_ERR_RECEIVE),
                                  std::string("+OK\r\nFrom: a\r\n") + REPLY_TEXT_RECEIVE_ERROR}),
    [](const testing::TestParamInfo<SFetchFailure>& param) { return param.param.name; });

// A first line that never ends: however the bytes are split, the read ends at the size
// limit as a failed receive of the first part.
TEST_F(PopMessageTest, EndlessFetchStopsAtTheSizeLimit) {
    m_pSettings->m_bLogging = false;
    CScriptedPopPeer peer(
        GREETING + LoginScript() +
        std::vector{ClientSends("TOP 1 200"), ServerSays("+OK "), ServerFloods("x")});
    UsePeer(peer);

    std::string text;
    EXPECT_EQ(Conversation([&] { return m_pSession->FetchMessage(1, text, 1000); }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The bytes read up to the limit are dropped; only the synthetic text is left to show.
    EXPECT_EQ(text, REPLY_TEXT_RECEIVE_ERROR);
    EXPECT_THAT(m_events.Events(),
                ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                            ShownError(IDS_ERR_SERVER_PROBLEM), "FinishTransfer(0,2)"));
    // Progress goes to the window only when it changes: a few steps up to 95 %, not one
    // message per receive of the 64 MiB.
    const std::vector<std::pair<UINT, int>> progress = m_events.Progress();
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
    // From 30 to 95 there are at most 66 different percents, which leaves room for four messages
    // from other steps.
    EXPECT_LE(progress.size(), 70u);
}

TEST_F(PopMessageTest, CancelDuringTheFetchShowsNothing) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 200"), ServerSays("+OK\r\nFrom: a\r\n"),
                                      PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);

    std::string text;
    EXPECT_EQ(OnWorkerCancelledInPause(peer,
                                       [&] {
                                           const int count = m_pSession->Connect();
                                           const int got = m_pSession->FetchMessage(1, text, 50);
                                           // The count is passed on although the fetch gave 0, so
                                           // the end is FinishTransfer(0,2). The cancel adds
                                           // neither an AskDisconnect nor an error.
                                           m_pSession->Disconnect(count);
                                           return got;
                                       }),
              0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,2)"));
}

TEST_F(PopMessageTest, DeleteIsSentAndQuitCommitsIt) {
    // In POP3, DELE only marks a message and the server removes it when QUIT ends the session, so
    // the QUIT step is part of the deletion.
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("DELE 2"), ServerSays("+OK marked\r\n")} + QUIT);
    UsePeer(peer);

    EXPECT_EQ(Conversation([this] { return m_pSession->DeleteMessage(2); }), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 3u);
    // The order shows that the reply was read before QUIT went out. QUIT is logged without the two
    // blanks that the other lines carry for their CRLF.
    EXPECT_THAT(std::vector(log.end() - 3, log.end()),
                ElementsAre("DELE 2  ", "+OK marked  ", "QUIT"));
}

TEST_F(PopMessageTest, DeleteRefusedGivesZero) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("DELE 2"), ServerSays("-ERR locked\r\n")} + QUIT);
    UsePeer(peer);

    EXPECT_EQ(Conversation([this] { return m_pSession->DeleteMessage(2); }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The error is shown, but a refused deletion gives 0 and not -1, so the last event is that of
    // a conversation that went through.
    EXPECT_THAT(m_events.Events(),
                ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                            ShownError(IDS_ERR_SERVER_PROBLEM), "FinishTransfer(0,2)"));
}

TEST_F(PopMessageTest, DeleteAfterCancelSendsNothing) {
    // The script has neither DELE nor QUIT after the login. Once MarkCancelled was called,
    // DeleteMessage returns 0 before it sends anything, and Disconnect only closes.
    CScriptedPopPeer peer(GREETING + LoginScript() + std::vector{ClientCloses()});
    UsePeer(peer);

    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  m_pSession->MarkCancelled();  // the user declined the confirmation
                  const int deleted = m_pSession->DeleteMessage(1);
                  m_pSession->Disconnect(count);
                  return deleted;
              }),
              0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,2)"));
}

}  // namespace
