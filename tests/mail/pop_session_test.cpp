// SPDX-License-Identifier: GPL-3.0-or-later
// Conversations of Connect, Login, the reply readers and Disconnect with the scripted peer.
#include "mail/pop_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "pop_session_fixture.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Joins two lists of expected events. `first` is taken by value, so the result can grow in that
// copy and a chain such as `once + once + once` leaves `once` unchanged; with {a, b} it gives a,
// b, a, b, a, b.
std::vector<std::string> operator+(std::vector<std::string> first,
                                   const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The whole successful transcript. The STAT reply "+OK 3 4213" makes Connect return 3, and
// Disconnect passes that on as FinishTransfer(0,3): outcome 0, three messages.
TEST_F(PopSessionTest, ConnectLogsInCountsAndQuits) {
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + LoginScript("+OK 3 4213\r\n") +
                          std::vector{ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);

    // The operation does nothing, so a 0 here means that Connect succeeded; had it failed,
    // Conversation would have returned Connect's -1 instead.
    EXPECT_EQ(Conversation([] { return 0; }), 0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    // Log lines show a CR LF as two spaces, so "+OK ready\r\n" is expected as "+OK ready  ". The
    // password is masked, while the user name is logged as sent.
    EXPECT_THAT(LogTexts(),
                ElementsAre("Trying to connect", "+OK ready  ", "CAPA", "-ERR unknown command  ",
                            "USER bob  ", "+OK  ", "PASS ********", "+OK logged in  ", "STAT",
                            "+OK 3 4213  ", "QUIT"));
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,3)"));
}

// A stream socket may deliver a reply in any number of parts, even with CR and LF in separate
// ones. Here four of the five replies come one byte at a time, so a reader that took one receive
// for one reply would judge the greeting by its "+" alone.
TEST_F(PopSessionTest, RepliesSplitAtEveryByteAreReadWhole) {
    CScriptedPopPeer peer({
        ServerSaysInPieces("+OK ready\r\n", 1),
        ClientSends("CAPA"),
        ServerSays("-ERR unknown command\r\n"),
        ClientSends("USER bob"),
        ServerSaysInPieces("+OK\r\n", 1),
        ClientSends(std::string("PASS ") + TEST_PASSWORD),
        ServerSaysInPieces("+OK\r\n", 1),
        ClientSends("STAT"),
        ServerSaysInPieces("+OK 12 999\r\n", 1),
        ClientSends("QUIT"),
        ClientCloses(),
    });
    UsePeer(peer);

    // Calls Connect and Disconnect directly because the count itself is checked, which
    // Conversation would replace with the operation's result. A read that stopped after "+OK 1"
    // would give 1 instead of 12.
    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  m_pSession->Disconnect(count);
                  return count;
              }),
              12);
    EXPECT_THAT(peer.Finish(), IsEmpty());
}

// One -ERR to USER is not final: the same line goes out again, and a +OK to the second attempt
// lets the login continue. The case "UserRefusedTwice" below holds the other half of the rule.
TEST_F(PopSessionTest, UserRefusedOnceIsSentAgainWithoutBeingLogged) {
    CScriptedPopPeer peer({
        ServerSays("+OK ready\r\n"),
        ClientSends("CAPA"),
        ServerSays("-ERR unknown command\r\n"),
        ClientSends("USER bob"),
        ServerSays("-ERR try again\r\n"),
        ClientSends("USER bob"),
        ServerSays("+OK\r\n"),
        ClientSends(std::string("PASS ") + TEST_PASSWORD),
        ServerSays("+OK\r\n"),
        ClientSends("STAT"),
        ServerSays("+OK\r\n"),
        ClientSends("QUIT"),
        ClientCloses(),
    });
    UsePeer(peer);

    // STAT is answered here by a bare "+OK" with no numbers, and Connect still counts as
    // successful.
    EXPECT_EQ(Conversation([] { return 0; }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    // Must be an ASSERT: the iterators and indexes below reach entry 7, which a shorter log would
    // not have.
    ASSERT_GE(log.size(), 8u);
    // Entries 0 to 2 are "Trying to connect", the greeting and CAPA, so this range covers 3, 4 and
    // 5. A logged second USER would sit at 6, where the +OK to it is expected instead.
    EXPECT_THAT(std::vector(log.begin() + 3, log.begin() + 6),
                ElementsAre("-ERR unknown command  ", "USER bob  ", "-ERR try again  "));
    EXPECT_EQ(log[6], "+OK  ");
    EXPECT_EQ(log[7], "PASS ********");
}

// One row of the refusal table, filled by position, so the order of the members matters. `script`
// includes the refusal itself, and `logged` ends in two spaces because the reply's CR LF is logged
// that way.
struct SRefusalCase {
    const char* name;
    std::vector<SPeerStep> script;  // the server's side up to the refusal
    UINT id;                        // the error shown
    std::string logged;             // the last log line before QUIT
};

// Test names carry the case's name; gtest need not print the bytes.
void PrintTo(const SRefusalCase& param, std::ostream* out) {
    *out << param.name;
}

class PopSessionRefusalTest : public PopSessionTest,
                              public testing::WithParamInterface<SRefusalCase> {};

// Each refusal is reported once: the hang-up question, the log, FinishTransfer and the
// status, then Disconnect still says QUIT and finishes with the error.
TEST_P(PopSessionRefusalTest, IsReportedAndTheConversationEnds) {
    const SRefusalCase& refusal = GetParam();
    // The closing steps are the same for every row and are added here: a refusal leaves the
    // connection usable, so the client is still expected to say QUIT before it closes.
    CScriptedPopPeer peer(refusal.script + std::vector{ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);

    // Connect fails, so the operation is not run and Disconnect gets -1.
    EXPECT_EQ(Conversation([] { return 0; }), -1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    // size() is unsigned: with fewer than two lines, `size() - 2` would wrap round and index far
    // outside the log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], refusal.logged);
    EXPECT_EQ(log.back(), "QUIT");
    // The first three events come from the failure inside Connect, the last FinishTransfer from
    // Disconnect(-1). Tests that call Connect alone expect just the first three.
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(refusal.id), "FinishTransfer(1,0)"));
}

// Comes before LoginScript or CapaRefused in the scripts below. The rows about the greeting itself
// leave it out and start with their own first line.
const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n")};

// The rows follow the order of the login. "+ok" shows that the greeting is compared with regard to
// case. USER needs two refusals before it fails, PASS and STAT one each. The last argument turns
// `name` into the test's name, so names must be unique and hold nothing but letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, PopSessionRefusalTest,
    testing::Values(
        SRefusalCase{
            "GreetingInLowerCase", {ServerSays("+ok ready\r\n")}, IDS_ERR_CONNECT, "+ok ready  "},
        SRefusalCase{
            "GreetingErr", {ServerSays("-ERR go away\r\n")}, IDS_ERR_CONNECT, "-ERR go away  "},
        SRefusalCase{"UserRefusedTwice",
                     GREETING + CapaRefused() +
                         std::vector{ClientSends("USER bob"), ServerSays("-ERR no\r\n"),
                                     ClientSends("USER bob"), ServerSays("-ERR never\r\n")},
                     IDS_ERR_USER_REFUSED, "-ERR never  "},
        SRefusalCase{"PassRefused",
                     GREETING + CapaRefused() +
                         std::vector{ClientSends("USER bob"), ServerSays("+OK\r\n"),
                                     ClientSends(std::string("PASS ") + TEST_PASSWORD),
                                     ServerSays("-ERR wrong password\r\n")},
                     IDS_ERR_PASS_REFUSED, "-ERR wrong password  "},
        SRefusalCase{"StatRefused", GREETING + LoginScript("-ERR mailbox locked\r\n"),
                     IDS_ERR_STAT_REFUSED, "-ERR mailbox locked  "}),
    [](const testing::TestParamInfo<SRefusalCase>& param) { return param.param.name; });

// One point at which the server goes away. `script` may be empty, which means a close before the
// first byte.
struct SClosedCase {
    const char* name;
    std::vector<SPeerStep> script;
    UINT id;
};

// Test names carry the case's name; gtest need not print the bytes.
void PrintTo(const SClosedCase& param, std::ostream* out) {
    *out << param.name;
}

class PopSessionClosedTest : public PopSessionTest,
                             public testing::WithParamInterface<SClosedCase> {};

// A close in the middle of a reply ends the read at once as a failed receive.
TEST_P(PopSessionClosedTest, EndsAsAFailedReceive) {
    // The server closes first here, so the script ends with that step and expects no QUIT from the
    // client.
    CScriptedPopPeer peer(GetParam().script + std::vector{ServerCloses()});
    UsePeer(peer);

    EXPECT_EQ(Conversation([] { return 0; }), -1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    // The receive error stands next to last because ending the conversation adds one more line,
    // which is not checked here.
    EXPECT_EQ(log[log.size() - 2], REPLY_TEXT_RECEIVE_ERROR);
    // The frame sees the same sequence as after an -ERR; the log text is what tells a lost
    // connection from a refusal.
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(GetParam().id), "FinishTransfer(1,0)"));
}

// Both partial replies begin like good ones. "+OK rea" must not pass as a greeting, nor "+OK 3" as
// a count of 3, because neither has its line end: the number might have gone on, as in "+OK 35
// ...".
INSTANTIATE_TEST_SUITE_P(
    Replies, PopSessionClosedTest,
    testing::Values(SClosedCase{"InTheGreeting", {ServerSays("+OK rea")}, IDS_ERR_CONNECT},
                    SClosedCase{"BeforeTheGreeting", {}, IDS_ERR_CONNECT},
                    SClosedCase{"InTheStatReply", GREETING + LoginScript("+OK 3"),
                                IDS_ERR_STAT_REFUSED}),
    [](const testing::TestParamInfo<SClosedCase>& param) { return param.param.name; });

TEST_F(PopSessionTest, EmptyRequiredSettingStopsBeforeAnyNetworkActivity) {
    // Pointers to members let one loop blank the three settings in turn. One is empty at a time
    // and is put back afterwards, so the failure can be traced to that field.
    std::string CSettings::*const fields[] = {&CSettings::m_strServerName,
                                              &CSettings::m_strUserName, &CSettings::m_strPassword};
    for (std::string CSettings::*field : fields) {
        // A copy, not a reference: the field is overwritten on the next line, and the old value
        // has to survive for the restore.
        const std::string kept = (*m_pSettings).*field;
        (*m_pSettings).*field = "";
        // Connect alone, without Disconnect, so a round leaves three events and not the four of a
        // whole conversation.
        EXPECT_EQ(OnWorker([this] { return m_pSession->Connect(); }), -1);
        (*m_pSettings).*field = kept;
    }
    // No peer exists: any connection attempt would have logged "Trying to connect".
    const std::string text = LoadString(IDS_ERR_CONFIG_EMPTY);
    EXPECT_THAT(LogTexts(), ElementsAre(text, text, text));
    const std::vector<std::string> once{"AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                        ShownError(IDS_ERR_CONFIG_EMPTY)};
    // Three fields with three events each: exactly nine, in order, so a problem reported twice
    // would fail as well.
    EXPECT_EQ(m_events.Events(), once + once + once);
}

// POP3 ends a command at the line break. Sent as it stands, the user name "alice\r\nDELE 1" would
// reach the server as two commands, "USER alice" and "DELE 1", so such values have to be turned
// down before they are put into a line.
TEST_F(PopSessionTest, ALineBreakOrNulInANameOrThePasswordStopsBeforeAnyNetworkActivity) {
    // As a hand-edited settings file could hold them.
    std::string CSettings::*const fields[] = {&CSettings::m_strServerName,
                                              &CSettings::m_strUserName, &CSettings::m_strPassword};
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone, it
    // would end at the NUL and be just "a".
    const std::string values[] = {"alice\r\nDELE 1", "alice\nDELE 1", std::string("a\0b", 3)};
    std::vector<std::string> expected;
    for (std::string CSettings::*field : fields) {
        // Three fields times three values make nine calls of Connect, each with one bad field, and
        // nine equal log lines.
        for (const std::string& value : values) {
            const std::string kept = (*m_pSettings).*field;
            (*m_pSettings).*field = value;
            EXPECT_EQ(OnWorker([this] { return m_pSession->Connect(); }), -1);
            (*m_pSettings).*field = kept;
            expected.push_back(LoadString(IDS_ERR_LINE_BREAK));
        }
    }
    // No peer exists: any connection attempt would have logged "Trying to connect".
    EXPECT_EQ(LogTexts(), expected);
    EXPECT_EQ(m_events.Events().back(), ShownError(IDS_ERR_LINE_BREAK));
}

TEST_F(PopSessionTest, ConnectionRefusedIsReported) {
    // A port that nothing listens on: bound, then closed again.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind lets the system choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reads back the port that the system chose. After the close below nothing listens there, so a
    // connection attempt is refused at once instead of timing out.
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    // The socket address holds the port in network byte order, the setting in host order.
    m_pSettings->m_nPort = ntohs(address.sin_port);

    EXPECT_EQ(Conversation([] { return 0; }), -1);
    // Nothing could be sent, so no QUIT is logged as sent.
    EXPECT_THAT(LogTexts(), ElementsAre("Trying to connect", LoadString(IDS_ERR_CONNECT)));
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(IDS_ERR_CONNECT), "FinishTransfer(1,0)"));
}

// The pause comes before the greeting, so Connect is waiting for its first reply when Cancel
// arrives. The script has no other way out: without the cancel the client would keep waiting.
TEST_F(PopSessionTest, ServerThatNeverGreetsEndsOnCancelWithoutShowingAnError) {
    CScriptedPopPeer peer({PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);

    EXPECT_EQ(OnWorkerCancelledInPause(peer,
                                       [this] {
                                           // Both calls run in one worker call, so Disconnect
                                           // follows the cancelled Connect directly and must
                                           // itself stay silent on the wire.
                                           const int count = m_pSession->Connect();
                                           m_pSession->Disconnect(count);
                                           return count;
                                       }),
              -1);

    // The client went without a word: no QUIT after a cancel.
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(LogTexts(), ElementsAre("Trying to connect", REPLY_TEXT_CANCELLED));
    // No Status event: a cancel is not shown as an error, unlike a failed receive at the same
    // point.
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)"));
}

TEST_F(PopSessionTest, CancelDuringThePassReplyIsLoggedOnly) {
    CScriptedPopPeer peer({
        ServerSays("+OK ready\r\n"),
        ClientSends("CAPA"),
        ServerSays("-ERR unknown command\r\n"),
        ClientSends("USER bob"),
        ServerSays("+OK\r\n"),
        ClientSends(std::string("PASS ") + TEST_PASSWORD),
        PauseUntilReleased(),
        ClientCloses(),
    });
    UsePeer(peer);

    // Connect and Disconnect are separate worker calls here. The cancel has to outlast the call it
    // ended, because the script expects the later Disconnect to close without a QUIT.
    EXPECT_EQ(OnWorkerCancelledInPause(peer, [this] { return m_pSession->Connect(); }), -1);
    EXPECT_EQ(OnWorker([this] {
                  m_pSession->Disconnect(-1);
                  return 0;
              }),
              0);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "PASS ********");
    EXPECT_EQ(log.back(), REPLY_TEXT_CANCELLED);
    // Without a Status event the user is not told that the password was refused, although PASS
    // never got its +OK.
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)"));
}

TEST_F(PopSessionTest, CancelBetweenTwoCallsEndsTheNextReceiveAtOnce) {
    CScriptedPopPeer peer(GREETING + LoginScript() +
                          std::vector{PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);

    // LoginScript without an argument ends in a STAT reply that counts 2 messages.
    EXPECT_EQ(OnWorker([this] { return m_pSession->Connect(); }), 2);
    // No session call is running now, so the cancel has nothing to interrupt and must be
    // remembered until the next receive.
    m_pSession->Cancel();
    EXPECT_EQ(OnWorker([this] {
                  std::string reply;
                  // Starts as the opposite of the expected result, so the test cannot pass on a
                  // variable that ReadReply left untouched.
                  int status = REPLY_COMPLETE;
                  // The peer is paused and sends nothing, so this returns because of the earlier
                  // Cancel and not because of a reply.
                  m_pSession->ReadReply(reply, status);
                  EXPECT_EQ(reply, REPLY_TEXT_CANCELLED);
                  m_pSession->Disconnect(-1);
                  return status;
              }),
              REPLY_CANCELLED);
    EXPECT_THAT(peer.Finish(), IsEmpty());
}

// The peer compares whole lines, so a name or password cut short or split over two commands would
// break the script.
TEST_F(PopSessionTest, UserNameAndPasswordLongerThanAnyCommandBuffer) {
    const std::string user(20000, 'u');
    const std::string password(30000, 'p');
    m_pSettings->m_strUserName = user;
    m_pSettings->m_strPassword = password;
    CScriptedPopPeer peer({
        ServerSays("+OK ready\r\n"),
        ClientSends("CAPA"),
        ServerSays("-ERR unknown command\r\n"),
        ClientSends("USER " + user),
        ServerSays("+OK\r\n"),
        ClientSends("PASS " + password),
        ServerSays("+OK\r\n"),
        ClientSends("STAT"),
        ServerSays("+OK 1 10\r\n"),
        ClientSends("QUIT"),
        ClientCloses(),
    });
    UsePeer(peer);

    EXPECT_EQ(Conversation([] { return 0; }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,1)"));
}

TEST_F(PopSessionTest, EndlessGreetingEndsAsAFailedReceive) {
    m_pSettings->m_bLogging = false;
    // The flood holds no line break, so the greeting can never be complete. Connect has to give up
    // on its own once it has read too much; a reader without a limit would go on collecting.
    CScriptedPopPeer peer({ServerFloods(std::string(4096, 'x'))});
    UsePeer(peer);

    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  m_pSession->Disconnect(count);
                  return count;
              }),
              -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), ElementsAre("AskDisconnect(1,0)", "FinishTransfer(1,0)",
                                               ShownError(IDS_ERR_CONNECT), "FinishTransfer(1,0)"));
}

}  // namespace
