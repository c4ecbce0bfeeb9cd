// SPDX-License-Identifier: GPL-3.0-or-later
// Conversations of GetHeader and GetSizes with the scripted peer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Scripts are joined from step vectors with +. A test that leaves QUIT out and ends in a close
// expects the client to hang up without that command.
const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n")};
const std::vector<SPeerStep> QUIT{ClientSends("QUIT"), ClientCloses()};

// This reply sets three traps for the reader: an octet count in the status line, a Subject folded
// over two lines that must become one, and a body line with a stuffed dot that must not be taken
// for the terminator. It has no Status header, which matters for the size.
const std::string TOP_REPLY =
    "+OK 1532 octets\r\n"
    "Return-Path: <ann@example.org>\r\n"
    "From: Ann <ann@example.org>\r\n"
    "Subject: Plans for\r\n"
    " the weekend\r\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
    "\r\n"
    "..a stuffed line\r\n"
    ".\r\n";

class PopListingTest : public PopSessionTest {
protected:
    // Reads the header of message `n` inside a whole conversation.
    int Header(int n, CMailEntry& entry) {
        // Conversation hands back GetHeader's own result: 1 for a filled entry, -1 for a failure.
        return Conversation([&] { return m_pSession->GetHeader(n, entry); });
    }
};

TEST_F(PopListingTest, HeaderGivesTheEntryOfTheMessage) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 2 5"), ServerSays(TOP_REPLY)} + QUIT);
    UsePeer(peer);

    CMailEntry entry;
    EXPECT_EQ(Header(2, entry), 1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(entry.m_strFrom, "Ann <ann@example.org>");
    EXPECT_EQ(entry.m_strSubject, "Plans for the weekend");
    EXPECT_EQ(entry.m_strDate, "Mon, 1 Jan 2024 10:00:00 +0000");
    // The size is the number from the status line plus 10 when the reply has no Status header:
    // 1532 + 10 = 1542.
    EXPECT_EQ(entry.m_dwSize, 1542u);
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 3u);
    // The command's CR and LF are each logged as a blank, hence the two at the end. Behind it come
    // one line for the reply and one for QUIT.
    EXPECT_EQ(log[log.size() - 3], "TOP 2 5  ");
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,2)"));
}

// Every piece boundary falls somewhere, the terminator's included.
TEST_F(PopListingTest, HeaderSplitAtEveryByteIsReadToItsEnd) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 5"), ServerSaysInPieces(TOP_REPLY, 1)} +
                          QUIT);
    UsePeer(peer);

    CMailEntry entry;
    EXPECT_EQ(Header(1, entry), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(entry.m_strSubject, "Plans for the weekend");
    EXPECT_EQ(entry.m_dwSize, 1542u);
}

TEST_F(PopListingTest, HeaderWithTheTerminatorSplitAcrossReads) {
    // The first step stops after the terminator's CR, so the reply is complete only with the lone
    // LF of the next one. A reader that judged each receive by itself would find the terminator in
    // neither.
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 5"),
                                      ServerSays("+OK\r\nStatus: RO\r\nFrom: a\r\n\r\n.\r"),
                                      ServerSaysInPieces("\n", 1)} +
                          QUIT);
    UsePeer(peer);

    CMailEntry entry;
    EXPECT_EQ(Header(1, entry), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(entry.m_strFrom, "a");
    EXPECT_EQ(entry.m_strSubject, "No Subject");
    // A status line without a number counts as 0, and the Status header keeps the 10 bytes from
    // being added.
    EXPECT_EQ(entry.m_dwSize, 0u);
}

TEST_F(PopListingTest, HeaderRefusedLeavesTheEntryAndReports) {
    CScriptedPopPeer peer(
        GREETING + LoginScript() +
        std::vector{ClientSends("TOP 9 5"), ServerSays("-ERR no such message\r\n")} + QUIT);
    UsePeer(peer);

    CMailEntry entry;
    // These values occur nowhere in the reply, so an entry that was cleared or half filled on a
    // refusal would show.
    entry.Set("kept", "kept", "kept", 7);
    EXPECT_EQ(Header(9, entry), -1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(entry.m_strFrom, "kept");
    EXPECT_EQ(entry.m_dwSize, 7u);
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "-ERR no such message  ");
    // The refusal is reported at once with a FinishTransfer of its own; the last one belongs to
    // the end of the conversation, which had the result -1.
    EXPECT_THAT(m_events.Events(),
                ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                            ShownError(IDS_ERR_SERVER_PROBLEM), "FinishTransfer(1,0)"));
}

struct SBrokenCase {
    const char* name;
    std::vector<SPeerStep> reply;  // what the server does after "TOP 1 5"
    UINT id;
    bool bLogging = true;  // off where each of a million lines would be a log line
};

// Test names carry the case's name; gtest need not print the bytes.
void PrintTo(const SBrokenCase& param, std::ostream* out) {
    *out << param.name;
}

class PopListingBrokenTest : public PopListingTest,
                             public testing::WithParamInterface<SBrokenCase> {};

TEST_P(PopListingBrokenTest, HeaderReportsAFailedReceive) {
    m_pSettings->m_bLogging = GetParam().bLogging;
    CScriptedPopPeer peer(GREETING + LoginScript() + std::vector{ClientSends("TOP 1 5")} +
                          GetParam().reply);
    UsePeer(peer);

    CMailEntry entry;
    EXPECT_EQ(Header(1, entry), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(GetParam().id), "FinishTransfer(1,0)"));
}

// The error depends on how far the reply got. "+OK 12" without its CRLF is handled like a refused
// command, while anything that breaks after a complete "+OK" line is a failed receive.
INSTANTIATE_TEST_SUITE_P(
    Replies, PopListingBrokenTest,
    testing::Values(
        // The first part never completes: the refusal of the step, with the synthetic text.
        SBrokenCase{
            "ClosedInTheFirstLine", {ServerSays("+OK 12"), ServerCloses()}, IDS_ERR_SERVER_PROBLEM},
        SBrokenCase{"ClosedAfterTheFirstPart",
                    {ServerSays("+OK\r\n"), ServerSays("From: a\r\n"), ServerCloses()},
                    IDS_ERR_RECEIVE},
        // Lines that never end in the terminator stop at the size limit, not at memory's.
        SBrokenCase{"EndlessLines",
                    {ServerSays("+OK\r\n"), ServerFloods("line line\r\n")},
                    IDS_ERR_RECEIVE,
                    false}),
    [](const testing::TestParamInfo<SBrokenCase>& param) { return param.param.name; });

TEST_F(PopListingTest, SizesFromTheListing) {
    // STAT counts three messages while LIST names two, and pieces of three bytes cut the lines of
    // the listing in the middle.
    CScriptedPopPeer peer(
        GREETING + LoginScript("+OK 3 1600\r\n") +
        std::vector{ClientSends("LIST"),
                    ServerSaysInPieces("+OK 2 messages\r\n1 1200\r\n2 345\r\n.\r\n", 3)} +
        QUIT);
    UsePeer(peer);

    // The 99 shows what happens to each slot. Message n fills slot n - 1, and slot 2, for which
    // LIST has no line, becomes 0 instead of keeping its 99. After a refusal all slots keep it.
    std::vector<std::uint32_t> sizes(3, 99);
    EXPECT_EQ(Conversation([&] { return m_pSession->GetSizes(sizes); }), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(sizes, ElementsAre(1200u, 345u, 0u));
    EXPECT_THAT(LogTexts(), testing::Contains("LIST  "));
}

TEST_F(PopListingTest, SizesRefusedLeaveTheSlots) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("LIST"), ServerSays("-ERR busy\r\n")} + QUIT);
    UsePeer(peer);

    std::vector<std::uint32_t> sizes(2, 99);
    EXPECT_EQ(Conversation([&] { return m_pSession->GetSizes(sizes); }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(sizes, ElementsAre(99u, 99u));
    EXPECT_THAT(m_events.Events(),
                ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                            ShownError(IDS_ERR_SERVER_PROBLEM), "FinishTransfer(1,0)"));
}

TEST_F(PopListingTest, SizesWithoutAConnectionFailSilently) {
    std::vector<std::uint32_t> sizes(2, 99);
    // OnWorker runs the call without a Connect before it, so GetSizes has to give up with -1
    // before it logs a command or reports an error.
    EXPECT_EQ(OnWorker([&] { return m_pSession->GetSizes(sizes); }), -1);
    EXPECT_THAT(sizes, ElementsAre(99u, 99u));
    EXPECT_THAT(m_events.Events(), IsEmpty());
    EXPECT_THAT(LogTexts(), IsEmpty());
}

TEST_F(PopListingTest, CancelWhileTheHeaderArrivesShowsNothing) {
    // The pause holds the peer in the middle of the header, which gives the cancel a fixed point
    // to arrive at. After it the client only closes.
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{ClientSends("TOP 1 5"), ServerSays("+OK\r\nFrom: a\r\n"),
                                      PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);

    CMailEntry entry;
    EXPECT_EQ(OnWorkerCancelledInPause(peer,
                                       [&] {
                                           const int count = m_pSession->Connect();
                                           const int got = m_pSession->GetHeader(1, entry);
                                           // A header that was not read passes -1 on, which ends
                                           // in FinishTransfer(1,0). With the count the same
                                           // cancel would end in FinishTransfer(0,2).
                                           m_pSession->Disconnect(got == 1 ? count : -1);
                                           return got;
                                       }),
              -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The From line had already arrived, but an entry is filled only from a whole reply.
    EXPECT_EQ(entry.m_strFrom, "");
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(1,0)"));
}

}  // namespace
