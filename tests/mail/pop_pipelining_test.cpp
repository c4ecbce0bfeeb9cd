// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 2449 pipelining of the listing: CAPA, commands sent in windows, replies read in order
// whatever pieces they arrive in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "loopback_peer.h"
#include "mail/pop_capabilities.h"
#include "mail/pop_reply.h"
#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n")};
const std::vector<SPeerStep> QUIT{ClientSends("QUIT"), ClientCloses()};

// The stuffed line stands between Subject and Date. It puts a dot right behind a CRLF, so a search
// for the terminator has to look at what follows the dot, and the Date behind it shows that
// parsing goes on past it. The number in each field tells which reply an entry came from.
std::string TopReply(int n) {
    const std::string k = std::to_string(n);
    return "+OK\r\nFrom: sender" + k + "@example.org\r\nSubject: Subject " + k +
           "\r\n.. stuffed\r\nDate: Day " + k + "\r\n\r\nbody\r\n.\r\n";
}

// Message n has the size 100 * n, so a size shows which message it was read for: three messages
// give 100, 200 and 300.
std::string ListReply(int count) {
    std::string reply = "+OK " + std::to_string(count) + " messages\r\n";
    for (int n = 1; n <= count; ++n) {
        reply += std::to_string(n) + " " + std::to_string(100 * n) + "\r\n";
    }
    return reply + ".\r\n";
}

// The listing with every TOP and the LIST sent before any reply, then every reply in one
// stream in pieces of `pieceSize` bytes (0: all at once).
std::vector<SPeerStep> PipelinedListing(int count, std::size_t pieceSize) {
    // All commands stand before the single reply step, so a client that waited for a reply before
    // its next command would get no further. The replies keep the order of the commands, because
    // POP3 has nothing else to match them by.
    std::vector<SPeerStep> script;
    std::string replies;
    for (int n = 1; n <= count; ++n) {
        script.push_back(ClientSends("TOP " + std::to_string(n) + " 5"));
        replies += TopReply(n);
    }
    script.push_back(ClientSends("LIST"));
    replies += ListReply(count);
    script.push_back(pieceSize == 0 ? ServerSays(replies) : ServerSaysInPieces(replies, pieceSize));
    return script;
}

class PopPipeliningTest : public PopSessionTest {
protected:
    // Within one conversation: CAPA, the headers of 1..count, then the sizes.
    int Listing(int count, std::vector<CMailEntry>& entries, std::vector<std::uint32_t>& sizes,
                int& pipelining) {
        return Conversation([&] {
            // This has to be read inside the conversation, as it is false again afterwards. The
            // callers start with -2, which is neither answer, so a conversation that never got
            // here can be told from one without pipelining.
            pipelining = m_pSession->IsPipelining() ? 1 : 0;
            std::vector<int> numbers(static_cast<std::size_t>(count));
            std::iota(numbers.begin(), numbers.end(), 1);
            // The last argument hands over the LIST command, so with pipelining it goes out behind
            // the last TOP before any header has been read. GetSizes then takes the reply to that
            // LIST; the scripts expect the command just once.
            const int listed = m_pSession->GetHeaders(
                numbers, [](int) {},
                [&entries](int, const CMailEntry& entry) { entries.push_back(entry); },
                {CPopSession::SizeListing()});
            // GetSizes fills the slots it is given, so the vector needs its length first. If the
            // headers failed it is not called, and the sizes stay 0.
            sizes.assign(static_cast<std::size_t>(count), 0);
            return listed == 1 ? m_pSession->GetSizes(sizes) : -1;
        });
    }

    // Runs a listing of `count` against `peer` that must fail after `listed` headers, with
    // `shown` among the statuses and the peer's script played to its end.
    void ExpectFailedListing(CScriptedPopPeer& peer, int count, std::size_t listed,
                             const std::string& shown) {
        UsePeer(peer);
        std::vector<CMailEntry> entries;
        std::vector<std::uint32_t> sizes;
        int pipelining = -2;
        EXPECT_EQ(Listing(count, entries, sizes, pipelining), -1);
        EXPECT_THAT(peer.Finish(), IsEmpty());
        // Entries are handed out one by one as their replies are read, so those before the failure
        // have already been delivered and must be exactly this many.
        EXPECT_EQ(entries.size(), listed);
        const std::vector<std::string> events = m_events.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), shown), events.end());
    }
};

TEST(CompleteReplyLengthTest, EveryPrefixIsIncompleteUntilTheWholeReply) {
    const std::string top = TopReply(7);
    // A refusal and a further reply follow the first one. They must not change the answer, which
    // is the length of the first complete reply alone.
    const std::string stream = top + "-ERR no such message\r\n" + TopReply(8);
    for (std::size_t length = 0; length <= stream.size(); ++length) {
        const std::string_view prefix(stream.data(), length);
        // Resumed after any shorter prefix that was still incomplete, the answer is the same.
        const std::size_t expected = length < top.size() ? 0 : top.size();
        // This is the longest prefix known to hold no whole reply. Given as the third argument, it
        // lets the search go on from there instead of from the start. At top.size() - 1 only the
        // final LF is missing, so the search must still recognise a terminator that began before
        // that point. The half of it stands for a caller that stopped much earlier.
        const std::size_t lastIncomplete = std::min(length, top.size() - 1);
        EXPECT_EQ(CompleteReplyLength(prefix, true), expected) << length;
        EXPECT_EQ(CompleteReplyLength(prefix, true, lastIncomplete / 2), expected) << length;
        EXPECT_EQ(CompleteReplyLength(prefix, true, lastIncomplete), expected) << length;
    }
    // A refusal is a single line even where a list is expected: 20 characters and CRLF make 22,
    // and the "+OK" behind it belongs to the next reply.
    EXPECT_EQ(CompleteReplyLength("-ERR no such message\r\n+OK\r\n", true), 22u);
    // The terminator may follow the status line directly, as in an empty list: 5 + 3 = 8 bytes.
    EXPECT_EQ(CompleteReplyLength("+OK\r\n.\r\n+OK", true), 8u);
    // With false only the first line counts, 14 characters and CRLF, whatever lines come after it.
    EXPECT_EQ(CompleteReplyLength("+OK 3 messages\r\n1 2\r\n", false), 16u);
    // Two dots are a stuffed line and not the terminator, so the reply is still incomplete and the
    // answer is 0.
    EXPECT_EQ(CompleteReplyLength("+OK\r\n..\r\n", true), 0u);
}

TEST(PopCapabilitiesTest, NamesWithTheirArgumentsInAnyCase) {
    // Only the first word of a line is a name. The status line, the arguments and whatever follows
    // the terminator therefore offer nothing, which "Capability", "PIPELININGX" and "AFTER" check.
    // A stuffed dot is removed before the name is taken, so "..odd" offers ".odd", and arguments
    // may be parted by several blanks or a tab.
    const CPopCapabilities listed = CPopCapabilities::FromReply(
        "+OK Capability list follows\r\nTOP\r\npipelining\r\nSASL  PLAIN\tLOGIN\r\n"
        "..odd\r\nX PIPELININGX\r\n.\r\nAFTER\r\n");
    EXPECT_TRUE(listed.IsKnown());
    EXPECT_TRUE(listed.Offers("PIPELINING"));
    EXPECT_TRUE(listed.Offers("top"));
    EXPECT_TRUE(listed.Offers(".odd"));
    EXPECT_FALSE(listed.Offers("PIPELININGX"));
    EXPECT_FALSE(listed.Offers("Capability"));
    EXPECT_FALSE(listed.Offers("AFTER"));
    EXPECT_THAT(listed.Arguments("SASL"), ElementsAre("PLAIN", "LOGIN"));
    EXPECT_THAT(listed.Arguments("TOP"), IsEmpty());
    // A name that is not listed gives the same empty arguments as one listed without any; Offers
    // tells the two apart.
    EXPECT_THAT(listed.Arguments("UIDL"), IsEmpty());
    EXPECT_FALSE(listed.MayChangeAfterLogin());
    EXPECT_FALSE(CPopCapabilities().IsKnown());
    EXPECT_FALSE(CPopCapabilities().Offers("TOP"));
}

TEST(PopCapabilitiesTest, AValueGivenPerUserMayChangeAfterLogin) {
    // In EXPIRE and LOGIN-DELAY the argument USER says that the value depends on who logs in. It
    // is recognised in either case of letters.
    EXPECT_TRUE(
        CPopCapabilities::FromReply("+OK\r\nEXPIRE 30 USER\r\n.\r\n").MayChangeAfterLogin());
    EXPECT_TRUE(
        CPopCapabilities::FromReply("+OK\r\nLOGIN-DELAY 900 user\r\n.\r\n").MayChangeAfterLogin());
    // The USER command offered is not such a value.
    EXPECT_FALSE(
        CPopCapabilities::FromReply("+OK\r\nUSER\r\nEXPIRE NEVER\r\n.\r\n").MayChangeAfterLogin());
    // Behind another name, such as UTF8, the same argument does not count.
    EXPECT_FALSE(CPopCapabilities::FromReply("+OK\r\nUTF8 USER\r\n.\r\n").MayChangeAfterLogin());
}

struct SCapaCase {
    const char* name;
    std::vector<SPeerStep> afterGreeting;  // to the end of the login
    // The value is 1 when the capabilities are known after the login, 0 when they are not, and -1
    // when the conversation failed.
    int connected;
    bool bPipelining;
};

// The login is spelled out here because the cases put a CAPA in front of it and, in one of them,
// another between PASS and STAT.
const std::vector<SPeerStep> USER_PASS{ClientSends("USER bob"), ServerSays("+OK\r\n"),
                                       ClientSends(std::string("PASS ") + TEST_PASSWORD),
                                       ServerSays("+OK\r\n")};
const std::vector<SPeerStep> STAT{ClientSends("STAT"), ServerSays("+OK 2 320\r\n")};

class CapaTest : public PopSessionTest, public testing::WithParamInterface<SCapaCase> {};

// CAPA comes right after the greeting; only a listed PIPELINING turns pipelining on, and only
// a list that says it depends on the user is asked for again after the login.
TEST_P(CapaTest, AskedAfterTheGreetingAndAgainOnlyWhenItMayChange) {
    CScriptedPopPeer peer(GREETING + GetParam().afterGreeting + QUIT);
    UsePeer(peer);
    bool bPipelining = false;
    EXPECT_EQ(Conversation([&] {
                  bPipelining = m_pSession->IsPipelining();
                  return m_pSession->Capabilities().IsKnown() ? 1 : 0;
              }),
              GetParam().connected);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(bPipelining, GetParam().bPipelining);
    // What was learned about the server lasts only as long as the connection, so the next
    // conversation has to ask again.
    EXPECT_FALSE(m_pSession->IsPipelining()) << "the conversation ended";
    EXPECT_FALSE(m_pSession->Capabilities().IsKnown());
}

// A refused CAPA does not stop the login; it leaves the capabilities unknown and pipelining off.
// In the per-user case the first list lacks PIPELINING and the second has it, so the result true
// shows that the second list replaced the first. A connection that closes inside the list fails
// before USER is sent.
INSTANTIATE_TEST_SUITE_P(
    Replies, CapaTest,
    testing::Values(
        SCapaCase{"Refused",
                  std::vector{ClientSends("CAPA"), ServerSays("-ERR what?\r\n")} + USER_PASS + STAT,
                  0, false},
        SCapaCase{
            "WithoutPipelining",
            std::vector{ClientSends("CAPA"), ServerSays("+OK\r\nTOP\r\nUIDL\r\nUSER\r\n.\r\n")} +
                USER_PASS + STAT,
            1, false},
        SCapaCase{"WithPipeliningInPieces",
                  std::vector{ClientSends("CAPA"),
                              ServerSaysInPieces("+OK list\r\nTOP\r\nPIPELINING\r\n.\r\n", 3)} +
                      USER_PASS + STAT,
                  1, true},
        SCapaCase{"PerUserValueAskedAgainAfterLogin",
                  std::vector{ClientSends("CAPA"),
                              ServerSays("+OK\r\nLOGIN-DELAY 900 USER\r\nUSER\r\n.\r\n")} +
                      USER_PASS +
                      std::vector{ClientSends("CAPA"),
                                  ServerSays("+OK\r\nLOGIN-DELAY 300\r\nPIPELINING\r\n.\r\n")} +
                      STAT,
                  1, true},
        SCapaCase{"ClosedInTheList",
                  {ClientSends("CAPA"), ServerSays("+OK\r\nTOP\r\n"), ServerCloses()},
                  -1,
                  false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PopPipeliningTest, EveryPieceSizeGivesTheSameEntriesAndSizes) {
    // The sizes cut the stream at different places: inside CRLF, inside the terminator, and, with
    // 64 and 200, in pieces that can hold the end of one reply and the start of the next. The peer
    // and its script are new for each size, while the fixture stays the same.
    for (const std::size_t pieceSize : {0u, 1u, 2u, 3u, 5u, 7u, 64u, 200u}) {
        SCOPED_TRACE(pieceSize);
        CScriptedPopPeer peer(GREETING + LoginScript("+OK 3 900\r\n", CapaWithPipelining()) +
                              PipelinedListing(3, pieceSize) + QUIT);
        UsePeer(peer);
        std::vector<CMailEntry> entries;
        std::vector<std::uint32_t> sizes;
        int pipelining = -2;
        EXPECT_EQ(Listing(3, entries, sizes, pipelining), 1);
        EXPECT_THAT(peer.Finish(), IsEmpty());
        EXPECT_EQ(pipelining, 1);
        ASSERT_EQ(entries.size(), 3u);
        for (int n = 1; n <= 3; ++n) {
            // Replies carry no message number of their own, so only their order links them to the
            // commands. One reply lost or read twice would shift all later entries.
            const CMailEntry& entry = entries[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(entry.m_strFrom, "sender" + std::to_string(n) + "@example.org");
            EXPECT_EQ(entry.m_strSubject, "Subject " + std::to_string(n));
            EXPECT_EQ(entry.m_strDate, "Day " + std::to_string(n));
            EXPECT_EQ(entry.m_dwSize, 10u);  // "+OK" alone, no status line
        }
        EXPECT_THAT(sizes, ElementsAre(100u, 200u, 300u));
    }
}

// A reply longer than one read from the connection, sent ahead among short ones: it is read
// whole in place, and the replies behind it are read as they come.
TEST_F(PopPipeliningTest, AReplyLongerThanOneReadIsReadWholeAmongTheOthers) {
    // The body is 40,960 bytes long and stands second of four replies, so short ones come both
    // before and behind it.
    const std::string longBody(40 * 1024, 'b');
    std::string replies = TopReply(1) + "+OK\r\nSubject: long\r\n\r\n" + longBody + "\r\n.\r\n" +
                          TopReply(3) + ListReply(3);
    for (const std::size_t pieceSize : {0u, 1000u, 4099u}) {
        SCOPED_TRACE(pieceSize);
        CScriptedPopPeer peer(GREETING + LoginScript("+OK 3 900\r\n", CapaWithPipelining()) +
                              std::vector{ClientSends("TOP 1 5"), ClientSends("TOP 2 5"),
                                          ClientSends("TOP 3 5"), ClientSends("LIST"),
                                          pieceSize == 0 ? ServerSays(replies)
                                                         : ServerSaysInPieces(replies, pieceSize)} +
                              QUIT);
        UsePeer(peer);
        std::vector<CMailEntry> entries;
        std::vector<std::uint32_t> sizes;
        int pipelining = -2;
        EXPECT_EQ(Listing(3, entries, sizes, pipelining), 1);
        EXPECT_THAT(peer.Finish(), IsEmpty());
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[1].m_strSubject, "long");
        // The third subject shows that the reader found the exact end of the long reply; a wrong
        // end would spoil this entry and the sizes after it.
        EXPECT_EQ(entries[2].m_strSubject, "Subject 3");
        EXPECT_THAT(sizes, ElementsAre(100u, 200u, 300u));
    }
}

// A server without pipelining sees every command only after the whole reply before it, in
// whatever pieces that reply came.
TEST_F(PopPipeliningTest, WithoutPipeliningEachCommandFollowsTheWholeReplyBeforeIt) {
    for (const std::size_t pieceSize : {0u, 1u, 2u, 3u, 7u, 64u}) {
        SCOPED_TRACE(pieceSize);
        // The default login script offers no pipelining, which the value 0 for `pipelining`
        // confirms below.
        std::vector<SPeerStep> script = GREETING + LoginScript("+OK 3 900\r\n");
        for (int n = 1; n <= 3; ++n) {
            // Each command stands behind the reply to the one before it, unlike in
            // PipelinedListing, where all commands come first.
            script.push_back(ClientSends("TOP " + std::to_string(n) + " 5"));
            script.push_back(pieceSize == 0 ? ServerSays(TopReply(n))
                                            : ServerSaysInPieces(TopReply(n), pieceSize));
        }
        CScriptedPopPeer peer(script + std::vector{ClientSends("LIST"), ServerSays(ListReply(3))} +
                              QUIT);
        UsePeer(peer);
        std::vector<CMailEntry> entries;
        std::vector<std::uint32_t> sizes;
        int pipelining = -2;
        EXPECT_EQ(Listing(3, entries, sizes, pipelining), 1);
        EXPECT_THAT(peer.Finish(), IsEmpty());
        EXPECT_EQ(pipelining, 0);
        ASSERT_EQ(entries.size(), 3u);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(entries[static_cast<std::size_t>(n - 1)].m_strSubject,
                      "Subject " + std::to_string(n));
        }
        EXPECT_THAT(sizes, ElementsAre(100u, 200u, 300u));
    }
}

// Without pipelining nothing follows a refusal but QUIT.
TEST_F(PopPipeliningTest, WithoutPipeliningARefusalSendsNoFurtherCommand) {
    // The mailbox has three messages, but neither TOP 3 nor LIST is in the script. Only the first
    // header is delivered.
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 3 900\r\n") +
                          std::vector{ClientSends("TOP 1 5"), ServerSays(TopReply(1)),
                                      ClientSends("TOP 2 5"),
                                      ServerSays("-ERR no such message\r\n")} +
                          QUIT);
    ExpectFailedListing(peer, 3, 1, "Status(IDS_ERR_SERVER_PROBLEM,2)");
}

TEST_F(PopPipeliningTest, ARefusalAmongTheRepliesIsReportedAndEndsTheListing) {
    // All four commands are already out when the refusal is read, so the replies to TOP 3 and LIST
    // arrive regardless. They yield no entry: one header is delivered, and the client goes on to
    // QUIT.
    CScriptedPopPeer peer(GREETING + LoginScript("+OK 3 900\r\n", CapaWithPipelining()) +
                          std::vector{ClientSends("TOP 1 5"), ClientSends("TOP 2 5"),
                                      ClientSends("TOP 3 5"), ClientSends("LIST"),
                                      ServerSays(TopReply(1) + "-ERR no such message\r\n" +
                                                 TopReply(3) + ListReply(3))} +
                          QUIT);
    ExpectFailedListing(peer, 3, 1, "Status(IDS_ERR_SERVER_PROBLEM,2)");
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "-ERR no such message  "), log.end());
}

TEST_F(PopPipeliningTest, AServerClosingInAReplyIsAReceiveFailure) {
    // The first reply is whole and gives its entry. The second has its status line but no
    // terminator when the connection closes, which makes it a failed receive and not a refusal.
    CScriptedPopPeer peer(
        GREETING + LoginScript("+OK 2 900\r\n", CapaWithPipelining()) +
        std::vector{ClientSends("TOP 1 5"), ClientSends("TOP 2 5"), ClientSends("LIST"),
                    ServerSays(TopReply(1) + "+OK\r\nFrom: x\r\n"), ServerCloses()});
    ExpectFailedListing(peer, 2, 1, "Status(IDS_ERR_RECEIVE,2)");
}

// A reply sent ahead that never ends: the read stops at the size limit, in time proportional
// to what arrived, as a failed receive (or, before its first line ended, as the refusal that
// the reader's text makes of it).
TEST_F(PopPipeliningTest, AnEndlessReplyStopsAtTheSizeLimit) {
    m_pSettings->m_bLogging = false;
    // The two starts differ only in the CRLF. With it the status line is complete and the flood
    // belongs to the list; without it the flood lengthens the first line, which never ends.
    const std::pair<const char*, const char*> cases[] = {
        {"+OK \r\n", "Status(IDS_ERR_RECEIVE,2)"}, {"+OK ", "Status(IDS_ERR_SERVER_PROBLEM,2)"}};
    for (const auto& [start, shown] : cases) {
        SCOPED_TRACE(start);
        CScriptedPopPeer peer(GREETING + LoginScript("+OK 1 900\r\n", CapaWithPipelining()) +
                              std::vector{ClientSends("TOP 1 5"), ClientSends("LIST"),
                                          ServerSays(start), ServerFloods("x")});
        ExpectFailedListing(peer, 1, 0, shown);
    }
}

TEST_F(PopPipeliningTest, TheWholeListingIsInFlightBeforeAnyReply) {
    // Many batches of commands: the peer answers only once it has read every one of them.
    constexpr int COUNT = 2000;
    std::vector<SPeerStep> script =
        GREETING + LoginScript("+OK 2000 99999\r\n", CapaWithPipelining());
    std::string replies;
    for (int n = 1; n <= COUNT; ++n) {
        // The 2000 TOP commands come to 22,893 bytes, from 9 bytes for "TOP 1 5" with its CRLF to
        // 12 for "TOP 2000 5". None of them is answered before LIST has been read as well.
        script.push_back(ClientSends("TOP " + std::to_string(n) + " 5"));
        replies += TopReply(n);
    }
    script =
        script + std::vector{ClientSends("LIST"), ServerSays(replies + ListReply(COUNT))} + QUIT;
    CScriptedPopPeer peer(script);
    UsePeer(peer);
    std::vector<CMailEntry> entries;
    std::vector<std::uint32_t> sizes;
    int pipelining = -2;
    EXPECT_EQ(Listing(COUNT, entries, sizes, pipelining), 1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(entries.back().m_strSubject, "Subject " + std::to_string(COUNT));
    EXPECT_EQ(sizes.back(), 100u * COUNT);
}

// A server that reads a few bytes at a time and answers each command as it reads it, with
// replies far larger than the connection's buffers: the client must read while it writes.
void AnswerSlowly(int fd, int count, const std::string& padding) {
    // The limit of 20 seconds holds for each single recv and send. If the client gets stuck, the
    // call fails and the function returns, so the test ends instead of waiting for ever.
    timeval deadline{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &deadline, sizeof deadline);
    if (!SendAll(fd, "+OK ready\r\n")) {
        return;
    }
    std::string line;
    char piece[16];
    for (;;) {
        // At most 16 bytes are taken at a time, little more than one command, so commands pile up
        // on the client's side while replies go out.
        const ssize_t n = recv(fd, piece, sizeof piece, 0);
        // A closed connection, an error and an expired time limit all end the conversation here.
        if (n <= 0) {
            return;
        }
        line.append(piece, static_cast<std::size_t>(n));
        // One read can complete several commands or none. The rest of an unfinished command stays
        // in `line` until its CRLF has arrived.
        for (std::size_t end = line.find("\r\n"); end != std::string::npos;
             end = line.find("\r\n")) {
            const std::string command = line.substr(0, end);
            line.erase(0, end + 2);
            // This answer serves the commands not named below, such as USER and PASS.
            std::string answer = "+OK\r\n";
            if (command == "CAPA") {
                answer = "+OK\r\nPIPELINING\r\n.\r\n";
            } else if (command == "STAT") {
                answer = "+OK " + std::to_string(count) + " 99999\r\n";
            } else if (command.starts_with("TOP ")) {
                // The number begins behind the four characters of "TOP ", and atoi stops at the
                // blank after it: "TOP 12 5" gives 12.
                const int number = std::atoi(command.c_str() + 4);
                // The padding must end with CRLF, otherwise the dot would not stand at the start
                // of a line and would not end the reply.
                answer = "+OK\r\nSubject: Subject " + std::to_string(number) + "\r\n\r\n" +
                         padding + ".\r\n";
            } else if (command == "LIST") {
                answer = ListReply(count);
            } else if (command == "QUIT") {
                return;
            }
            if (!SendAll(fd, answer)) {
                return;
            }
        }
    }
}

TEST_F(PopPipeliningTest, ASlowReaderWithManyCommandsInFlightNeitherBlocksNorGrowsWhatWaits) {
    constexpr int COUNT = 5000;
    m_pSettings->m_bLogging = false;
    // Each reply carries 2000 bytes of padding, about 10 MB over 5000 messages. The lambda below
    // holds a reference to this string, so it must be declared before the peer that uses it.
    const std::string padding(2000, 'p');
    CLoopbackPeer peer(
        AF_INET, [&](int fd) { AnswerSlowly(fd, COUNT, padding + "\r\n"); }, 4096);
    ASSERT_TRUE(peer.Listening());
    // UsePeer takes the scripted peer, so the port is set by hand here. The socket address keeps
    // it in network byte order, hence ntohs.
    m_pSettings->m_nPort = ntohs(reinterpret_cast<const sockaddr_in*>(peer.Address())->sin_port);
    std::vector<CMailEntry> entries;
    std::vector<std::uint32_t> sizes;
    int pipelining = -2;
    EXPECT_EQ(Listing(COUNT, entries, sizes, pipelining), 1);
    // Join waits until the server's side has finished before the results are checked.
    peer.Join();
    EXPECT_EQ(pipelining, 1);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(entries.back().m_strSubject, "Subject " + std::to_string(COUNT));
    EXPECT_EQ(sizes.back(), 100u * COUNT);
    // What waited to be written never grew with the count.
    EXPECT_LE(m_pSession->PeakQueuedBytes(), PIPELINE_BATCH_BYTES + 16);
}

}  // namespace
