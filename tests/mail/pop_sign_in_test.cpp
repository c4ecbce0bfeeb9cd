// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-in as transcripts with the scripted peer: what each response code of a refusal
// means and that the refused secret is not sent again; XOAUTH2 and OAUTHBEARER with the token
// of the password command, on the AUTH line and on a line of its own, accepted and refused; a
// challenge that cannot be answered; a password command that fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/pop_session.h"
#include "mail/sign_in_choice.h"
#include "pop_session_fixture.h"
#include "res/string_ids.h"
#include "support/case_names.h"

namespace {

using testing::Contains;
using testing::IsEmpty;

// A capability list is a reply of several lines that ends with a single dot. This one offers USER,
// so the client signs in with USER and PASS.
const std::string USER_PASS_CAPA = "+OK\r\nUSER\r\n.\r\n";

// Expects CAPA and answers with `list`, which has to be the complete reply, status line and
// closing dot included.
std::vector<SPeerStep> Capa(const std::string& list) {
    return {ClientSends("CAPA"), ServerSays(list)};
}

// The greeting and the capabilities, asked right after it.
const std::vector<SPeerStep> GREETING{ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                                      ServerSays("-ERR unknown command\r\n")};

// The end of a successful sign-in: an empty mailbox, then QUIT. The client asks for STAT only
// after it has been accepted, so reaching this step proves the sign-in.
std::vector<SPeerStep> Stat() {
    return {ClientSends("STAT"), ServerSays("+OK 0 0\r\n"), ClientSends("QUIT"), ClientCloses()};
}

// `reply` is stored without its line break, so the same text can serve in the script, where "\r\n"
// is added, and in the comparison with the recorded error.
struct SRefusalCase {
    const char* name;
    const char* reply;
    UINT id;
    ESignInRefusal refusal;
};

class PopSignInRefusalTest : public PopSessionTest,
                             public testing::WithParamInterface<SRefusalCase> {};

// The password goes once; the error carries the server's words and what they mean.
TEST_P(PopSignInRefusalTest, TellsWhatTheCodeMeansAndSendsNoSecondPassword) {
    const SRefusalCase& c = GetParam();
    // The script holds a single PASS followed by QUIT, so a second attempt with the password would
    // not match and Finish would report it.
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + Capa(USER_PASS_CAPA) +
                          std::vector{ClientSends(std::string("USER ") + TEST_USER),
                                      ServerSays("+OK\r\n"),
                                      ClientSends(std::string("PASS ") + TEST_PASSWORD),
                                      ServerSays(std::string(c.reply) + "\r\n"),
                                      ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), Contains(ShownError(c.id)));
    // Read after Disconnect: the detail of the failure is kept beyond the end of the conversation.
    const CPopSession::SErrorDetail detail = m_pSession->LastErrorDetail();
    EXPECT_EQ(detail.id, c.id);
    EXPECT_EQ(detail.strText, c.reply);
    EXPECT_EQ(detail.eRefusal, c.refusal);
    EXPECT_TRUE(detail.bShown);
}

// The code in brackets decides. IN-USE, LOGIN-DELAY and SYS/TEMP are worth another try later,
// SYS/PERM is not, and AUTH blames the password. A plain -ERR without a code is treated like AUTH,
// so "-ERR wrong password" also gives CREDENTIALS.
INSTANTIATE_TEST_SUITE_P(
    Codes, PopSignInRefusalTest,
    testing::Values(SRefusalCase{"InUse", "-ERR [IN-USE] Mailbox locked by another session",
                                 IDS_ERR_SIGN_IN_LATER, ESignInRefusal::TEMPORARY},
                    SRefusalCase{"LoginDelay", "-ERR [LOGIN-DELAY] Wait 900 seconds",
                                 IDS_ERR_SIGN_IN_LATER, ESignInRefusal::TEMPORARY},
                    SRefusalCase{"SysTemp", "-ERR [SYS/TEMP] Try later", IDS_ERR_SIGN_IN_LATER,
                                 ESignInRefusal::TEMPORARY},
                    SRefusalCase{"SysPerm", "-ERR [SYS/PERM] Account disabled",
                                 IDS_ERR_SIGN_IN_REFUSED, ESignInRefusal::PERMANENT},
                    SRefusalCase{"Auth", "-ERR [AUTH] Use OAuth 2.0", IDS_ERR_PASS_REFUSED,
                                 ESignInRefusal::CREDENTIALS},
                    SRefusalCase{"NoCode", "-ERR wrong password", IDS_ERR_PASS_REFUSED,
                                 ESignInRefusal::CREDENTIALS}),
    CaseName());

class PopSignInTest : public PopSessionTest {
protected:
    // The token comes from the password command; the stored password is not needed.
    void UseTokenCommand(const std::string& mechanism, const std::string& token) {
        // The command runs `echo` with the token in single quotes, so a token must not contain
        // one. `echo` ends its output with a line break, which must not become part of the token:
        // the scripts expect responses built from the bare token.
        m_pSettings->m_strAuthentication = mechanism;
        m_pSettings->m_strPassword.clear();
        m_pSettings->m_strPasswordCommand = "echo '" + token + "'";
        // Kept for ExpectTokenNotLogged, which has to know what to look for.
        m_strToken = token;
    }
    // Searches the raw log file for the token in plain form. ReadWholeFile gives an empty string
    // for a file it cannot read, so callers first check a line from LogTexts, which proves that
    // there is a log to search.
    void ExpectTokenNotLogged() const {
        EXPECT_EQ(ReadWholeFile(m_pSettings->m_strLogFilename).find(m_strToken), std::string::npos);
    }
    std::string m_strToken;
};

// A short token goes out as the initial response on the AUTH line itself, saving a round trip; the
// next test has one that is too long for that.
TEST_F(PopSignInTest, Xoauth2SendsTheTokenOnTheAuthLine) {
    UseTokenCommand("xoauth2", "ya29.short-token");
    CScriptedPopPeer peer(
        GREETING +
        std::vector{ClientSends("AUTH XOAUTH2 " +
                                Base64Encode(Xoauth2Response(TEST_USER, "ya29.short-token"))),
                    ServerSays("+OK signed in\r\n")} +
        Stat());
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The response is Base64 and holds the token, so searching for the plain token would miss it;
    // this line shows that the encoded form is masked too.
    EXPECT_THAT(LogTexts(), Contains("AUTH XOAUTH2 ********"));
    ExpectTokenNotLogged();
}

TEST_F(PopSignInTest, OauthBearerOnItsOwnLineAndARefusedToken) {
    // 1502 characters, long enough that the client sends AUTH alone, waits for the empty "+ "
    // challenge and puts the response on a line of its own.
    const std::string token = "ey" + std::string(1500, 'x');
    UseTokenCommand("oauthbearer", token);
    // The port has to be known before the script is written, because the OAUTHBEARER response
    // contains it. It is therefore obtained first and then given to the peer.
    CPeerPort port;
    const std::string response =
        Base64Encode(OauthBearerResponse(TEST_USER, "127.0.0.1", port.Port(), token));
    // The error challenge of RFC 7628 is answered with 0x01; the refusal follows.
    CScriptedPopPeer peer(
        GREETING +
            std::vector{ClientSends("AUTH OAUTHBEARER"), ServerSays("+ \r\n"),
                        ClientSends(response),
                        ServerSays("+ " + Base64Encode("{\"status\":\"invalid_token\"}") + "\r\n"),
                        ClientSends("AQ=="), ServerSays("-ERR [AUTH] Invalid token\r\n"),
                        ClientSends("QUIT"), ClientCloses()},
        port);
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The code is [AUTH], as for a refused password, but with a token the error shown is a
    // different one.
    EXPECT_THAT(m_events.Events(), Contains(ShownError(IDS_ERR_TOKEN_REFUSED)));
    EXPECT_EQ(m_pSession->LastErrorDetail().eRefusal, ESignInRefusal::CREDENTIALS);
    // Logged without a mask, since this line carries nothing but the mechanism's name.
    EXPECT_THAT(LogTexts(), Contains("AUTH OAUTHBEARER"));
    ExpectTokenNotLogged();
}

// For XOAUTH2 the client answers the error challenge with an empty line, where OAUTHBEARER sends
// 0x01. The server sends its -ERR only after that answer, so a client that skipped it would leave
// both sides waiting.
TEST_F(PopSignInTest, ARefusedXoauth2TokenEndsWithAnEmptyAnswer) {
    UseTokenCommand("xoauth2", "expired");
    CScriptedPopPeer peer(
        GREETING +
        std::vector{
            ClientSends("AUTH XOAUTH2 " + Base64Encode(Xoauth2Response(TEST_USER, "expired"))),
            ServerSays("+ " + Base64Encode("{\"status\":\"401\"}") + "\r\n"), ClientSends(""),
            ServerSays("-ERR Authentication failed\r\n"), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_pSession->LastErrorDetail().id, IDS_ERR_TOKEN_REFUSED);
    // The recorded text is the final -ERR line, not the JSON of the challenge before it.
    EXPECT_EQ(m_pSession->LastErrorDetail().strText, "-ERR Authentication failed");
}

// "*" is how a client cancels a SASL exchange. The server still answers it with -ERR, which must
// be read before QUIT, or the replies would be one step behind the commands.
TEST_F(PopSignInTest, AChallengeThatIsNotBase64EndsTheExchange) {
    m_pSettings->m_strAuthentication = "cram-md5";
    CScriptedPopPeer peer(GREETING + std::vector{ClientSends("AUTH CRAM-MD5"),
                                                 ServerSays("+ not base64!\r\n"), ClientSends("*"),
                                                 ServerSays("-ERR cancelled\r\n"),
                                                 ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The cause stays the unusable challenge; the later "-ERR cancelled" does not turn it into a
    // refused password.
    EXPECT_EQ(m_pSession->LastErrorDetail().id, IDS_ERR_SASL);
}

TEST_F(PopSignInTest, AFailedPasswordCommandIsShownWithWhatItSaid) {
    m_pSettings->m_strPassword.clear();
    // The message goes to standard error and the exit status is 1, so there is no secret on
    // standard output, and the text can reach the error detail only from standard error.
    m_pSettings->m_strPasswordCommand = "echo 'pass: store is locked' >&2; exit 1";
    // After CAPA comes QUIT: the command runs before USER is sent, so when it fails not even the
    // user name goes out.
    CScriptedPopPeer peer(std::vector{ServerSays("+OK ready\r\n")} + Capa(USER_PASS_CAPA) +
                          std::vector{ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(m_events.Events(), Contains(ShownError(IDS_ERR_SECRET)));
    // Exit status and message are joined into one line, without the line break that `echo` added.
    EXPECT_EQ(m_pSession->LastErrorDetail().strText,
              "the password command failed (exit status 1): pass: store is locked");
}

// With "xoauth2" an empty password does not stop Connect before the network, as it does in the
// plain session tests. The greeting and CAPA still take place; the missing token is noticed before
// any AUTH line.
TEST_F(PopSignInTest, NoTokenAtAllIsSaidBeforeAnythingIsSent) {
    m_pSettings->m_strAuthentication = "xoauth2";
    m_pSettings->m_strPassword.clear();
    CScriptedPopPeer peer(GREETING + std::vector{ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(m_pSession->LastErrorDetail().id, IDS_ERR_SECRET);
}

}  // namespace

namespace {

// A token source that has a sign-in and renews its token once the server refused it, as one
// with a refresh token does.
class CRenewingSource final : public CAccessTokenSource {
public:
    // `bRenews` changes nothing but the answer of RenewsAfterRefusal. The token moves on after a
    // refusal in both cases, so both runs can expect "token-2" in the second conversation.
    explicit CRenewingSource(bool bRenews) : m_bRenews(bRenews) {}
    bool HasSignIn(const CSettings&, const SSignInRequest& request) override {
        return request.bAccessToken;
    }
    // Gives the current token, "token-1" at first. A request that does not ask for an access token
    // gets an empty result, in line with HasSignIn.
    SAccessToken Fetch(const CSettings&, const SSignInRequest& request) override {
        if (!request.bAccessToken) {
            return {};
        }
        return {EAccessTokenStatus::OK, "token-" + std::to_string(m_nToken), {}};
    }
    // The session's notice that the server turned the token down. Counting up makes the next Fetch
    // return "token-2", which shows on the wire that the notice arrived.
    void Refused(const CSettings&, const SSignInRequest&) override { ++m_nToken; }
    bool RenewsAfterRefusal(const CSettings&, const SSignInRequest&) override { return m_bRenews; }

private:
    bool m_bRenews;
    int m_nToken = 1;
};

class PopSignInSourceTest : public PopSessionTest, public testing::WithParamInterface<bool> {};

// "auto" takes OAuth when a source has a sign-in; a refused token is handed back, and only a
// source that renews it lets automatic checks go on.
TEST_P(PopSignInSourceTest, ARefusedTokenGoesBackToItsSource) {
    std::vector<std::unique_ptr<CAccessTokenSource>> sources;
    sources.push_back(std::make_unique<CRenewingSource>(GetParam()));
    // The session takes over the sources and keeps them for both conversations; this is why the
    // counter is still there for the second one.
    m_pSession->SetAccessTokenSources(std::move(sources));
    // With no stored password, the token source is what the session can sign in with, although the
    // server offers PLAIN as well.
    m_pSettings->m_strPassword.clear();
    // Shared by both peers, so the settings made by UsePeer for the first one also lead to the
    // second.
    CPeerPort port;
    // Held by pointer so that it can be destroyed in the middle of the test, before another peer
    // takes over the port.
    auto first = std::make_unique<CScriptedPopPeer>(
        std::vector{
            ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
            ServerSays("+OK\r\nUSER\r\nSASL PLAIN XOAUTH2\r\n.\r\n"),
            ClientSends("AUTH XOAUTH2 " + Base64Encode(Xoauth2Response(TEST_USER, "token-1"))),
            ServerSays("-ERR [AUTH] expired\r\n"), ClientSends("QUIT"), ClientCloses()},
        port);
    UsePeer(*first);
    EXPECT_EQ(Conversation([] { return 0; }), -1);
    EXPECT_THAT(first->Finish(), IsEmpty());
    EXPECT_EQ(m_pSession->LastErrorDetail().id, IDS_ERR_TOKEN_REFUSED);
    // The server's reply is the same in both runs. A source that renews turns the refusal into a
    // temporary one, because the next attempt will carry another token; otherwise it counts as
    // wrong credentials.
    EXPECT_EQ(m_pSession->LastErrorDetail().eRefusal,
              GetParam() ? ESignInRefusal::TEMPORARY : ESignInRefusal::CREDENTIALS);
    // Frees the port: the second peer below is created on the same one.
    first.reset();
    // The next conversation sends the new token.
    CScriptedPopPeer second(
        std::vector{
            ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
            ServerSays("+OK\r\nSASL XOAUTH2\r\n.\r\n"),
            ClientSends("AUTH XOAUTH2 " + Base64Encode(Xoauth2Response(TEST_USER, "token-2"))),
            ServerSays("+OK\r\n"), ClientSends("STAT"), ServerSays("+OK 0 0\r\n"),
            ClientSends("QUIT"), ClientCloses()},
        port);
    // The same session object connects again after its failure, so nothing of the first
    // conversation may get in the way of the second.
    EXPECT_EQ(Conversation([] { return 0; }), 0);
    EXPECT_THAT(second.Finish(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, PopSignInSourceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& renews) {
                             // Names the two runs, which would otherwise carry just an index.
                             return renews.param ? "Renews" : "DoesNotRenew";
                         });

}  // namespace
