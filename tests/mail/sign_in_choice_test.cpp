// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing how to sign in from what the server offers, the meaning of its response codes,
// and the texts that APOP, XOAUTH2 and OAUTHBEARER send.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/sign_in_choice.h"
#include "support/case_names.h"

namespace {

constexpr const char* GREETING_WITH_STAMP = "+OK POP3 ready <1896.697170952@dbc.mtview.ca.us>\r\n";

SSignInOffer Offer(const char* greeting, const char* capa) {
    return SignInOffer(greeting,
                       capa == nullptr ? CPopCapabilities() : CPopCapabilities::FromReply(capa));
}

struct SChoiceCase {
    const char* name;
    EAuthMechanism configured;
    const char* greeting;
    const char* capa;  // null: CAPA refused
    bool bTls;
    bool bPlainAllowed;
    bool bOAuth;
    std::optional<EAuthMechanism> expected;
};

class ChooseCase : public testing::TestWithParam<SChoiceCase> {};

TEST_P(ChooseCase, PicksTheStrongestThatFits) {
    const SChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseAuthMechanism(c.configured, Offer(c.greeting, c.capa),
                                  {c.bTls, c.bPlainAllowed, c.bOAuth, true}),
              c.expected);
}

using M = EAuthMechanism;
const char* const ALL =
    "+OK\r\nUSER\r\nSASL PLAIN LOGIN CRAM-MD5 SCRAM-SHA-1 SCRAM-SHA-256 "
    "XOAUTH2 OAUTHBEARER\r\n.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Offers, ChooseCase,
    testing::Values(
        SChoiceCase{"ScramFirst", M::AUTO, "+OK\r\n", ALL, true, false, false, M::SCRAM_SHA_256},
        SChoiceCase{"OAuthWhenSignedIn", M::AUTO, "+OK\r\n", ALL, true, false, true,
                    M::OAUTHBEARER},
        SChoiceCase{"Xoauth2WhenAlone", M::AUTO, "+OK\r\n", "+OK\r\nSASL PLAIN XOAUTH2\r\n.\r\n",
                    true, false, true, M::XOAUTH2},
        SChoiceCase{"NoOAuthOfferedTakesThePassword", M::AUTO, "+OK\r\n",
                    "+OK\r\nUSER\r\nSASL PLAIN\r\n.\r\n", true, false, true, M::USER},
        SChoiceCase{"Scram1", M::AUTO, "+OK\r\n", "+OK\r\nSASL PLAIN SCRAM-SHA-1\r\n.\r\n", true,
                    false, false, M::SCRAM_SHA_1},
        SChoiceCase{"CramBeforeApop", M::AUTO, GREETING_WITH_STAMP,
                    "+OK\r\nSASL CRAM-MD5 PLAIN\r\n.\r\n", true, false, false, M::CRAM_MD5},
        SChoiceCase{"ApopFromTheGreeting", M::AUTO, GREETING_WITH_STAMP, "+OK\r\nUSER\r\n.\r\n",
                    false, false, false, M::APOP},
        SChoiceCase{"ApopWithoutCapa", M::AUTO, GREETING_WITH_STAMP, nullptr, false, false, false,
                    M::APOP},
        SChoiceCase{"UserBeforePlainOverTls", M::AUTO, "+OK\r\n",
                    "+OK\r\nUSER\r\nSASL PLAIN LOGIN\r\n.\r\n", true, false, false, M::USER},
        SChoiceCase{"PlainWithoutUser", M::AUTO, "+OK\r\n", "+OK\r\nSASL LOGIN PLAIN\r\n.\r\n",
                    true, false, false, M::PLAIN},
        SChoiceCase{"LoginAlone", M::AUTO, "+OK\r\n", "+OK\r\nSASL LOGIN\r\n.\r\n", true, false,
                    false, M::LOGIN},
        SChoiceCase{"NothingReadableWithoutTls", M::AUTO, "+OK\r\n",
                    "+OK\r\nUSER\r\nSASL PLAIN\r\n.\r\n", false, false, false, std::nullopt},
        SChoiceCase{"ReadableWhenSecurityIsNone", M::AUTO, "+OK\r\n",
                    "+OK\r\nUSER\r\nSASL PLAIN\r\n.\r\n", false, true, false, M::USER},
        SChoiceCase{"NoCapaMeansUser", M::AUTO, "+OK\r\n", nullptr, true, false, false, M::USER},
        SChoiceCase{"LowerCaseNames", M::AUTO, "+OK\r\n", "+OK\r\nsasl scram-sha-256\r\n.\r\n",
                    true, false, false, M::SCRAM_SHA_256},
        SChoiceCase{"ConfiguredIsKept", M::CRAM_MD5, "+OK\r\n", "+OK\r\nUSER\r\n.\r\n", true, false,
                    false, M::CRAM_MD5}),
    CaseName());

TEST(ChooseAuthMechanismTest, WithoutTheSaslModuleTheOtherWaysAreTaken) {
    SSignInContext context{true, false, false};
    context.bSaslLibrary = false;
    EXPECT_EQ(ChooseAuthMechanism(M::AUTO, Offer(GREETING_WITH_STAMP, ALL), context), M::APOP);
    EXPECT_EQ(ChooseAuthMechanism(M::AUTO, Offer("+OK\r\n", ALL), context), M::USER);
    context.bOAuthSignIn = true;
    EXPECT_EQ(ChooseAuthMechanism(M::AUTO, Offer("+OK\r\n", ALL), context), M::OAUTHBEARER);
}

TEST(SignInOfferTest, TheApopTimestampIsAMessageIdOfTheGreeting) {
    EXPECT_EQ(Offer(GREETING_WITH_STAMP, nullptr).strApopTimestamp,
              "<1896.697170952@dbc.mtview.ca.us>");
    EXPECT_EQ(Offer("+OK ready <no-at-sign>\r\n", nullptr).strApopTimestamp, "");
    EXPECT_EQ(Offer("+OK ready <a b@c>\r\n", nullptr).strApopTimestamp, "");
    EXPECT_EQ(Offer("+OK ready <open@end\r\n", nullptr).strApopTimestamp, "");
}

TEST(SignInTextTest, ApopIsTheDigestOfTimestampAndPassword) {
    // The example of RFC 1939.
    EXPECT_EQ(ApopCommand("mrose", "<1896.697170952@dbc.mtview.ca.us>", "tanstaaf"),
              "APOP mrose c4c9334bac560ecc979e58001b3e22fb\r\n");
}

TEST(SignInTextTest, OAuthResponses) {
    EXPECT_EQ(Xoauth2Response("someuser@example.com", "ya29.vF9dft4"),
              "user=someuser@example.com\x01"
              "auth=Bearer ya29.vF9dft4\x01\x01");
    // RFC 7628 section 4.1, with an escaped name.
    EXPECT_EQ(OauthBearerResponse("user,x=y@example.com", "server.example.com", 143, "vF9dft4"),
              "n,a=user=2Cx=3Dy@example.com,\x01"
              "host=server.example.com\x01"
              "port=143\x01"
              "auth=Bearer vF9dft4\x01\x01");
    EXPECT_EQ(Base64Encode("user=a\x01"), "dXNlcj1hAQ==");
    EXPECT_EQ(Base64Decode("dXNlcj1hAQ=="), "user=a\x01");
    EXPECT_EQ(Base64Decode("not base64!"), std::nullopt);
}

struct SCodeCase {
    const char* name;
    const char* reply;
    EResponseCode code;
    ESignInRefusal refusal;
};

class ResponseCodeCase : public testing::TestWithParam<SCodeCase> {};

TEST_P(ResponseCodeCase, DecidesWhatTheRefusalMeans) {
    const SCodeCase& c = GetParam();
    EXPECT_EQ(ResponseCodeOf(c.reply), c.code);
    EXPECT_EQ(RefusalOf(c.reply), c.refusal);
}

using C = EResponseCode;
using R = ESignInRefusal;
INSTANTIATE_TEST_SUITE_P(
    Replies, ResponseCodeCase,
    testing::Values(
        SCodeCase{"InUse", "-ERR [IN-USE] Do you have another POP session running?\r\n", C::IN_USE,
                  R::TEMPORARY},
        SCodeCase{"LoginDelay", "-ERR [LOGIN-DELAY] wait 15 minutes\r\n", C::LOGIN_DELAY,
                  R::TEMPORARY},
        SCodeCase{"SysTemp", "-ERR [SYS/TEMP] Disk error\r\n", C::SYS_TEMP, R::TEMPORARY},
        SCodeCase{"SysPerm", "-ERR [SYS/PERM] Account closed\r\n", C::SYS_PERM, R::PERMANENT},
        SCodeCase{"Auth", "-ERR [AUTH] Authentication failed.\r\n", C::AUTH, R::CREDENTIALS},
        SCodeCase{"LowerCaseAndDeeper", "-ERR [sys/temp/disk] busy\r\n", C::SYS_TEMP, R::TEMPORARY},
        SCodeCase{"NoCode", "-ERR invalid password\r\n", C::NONE, R::CREDENTIALS},
        SCodeCase{"UnknownCode", "-ERR [XYZ] no\r\n", C::OTHER, R::CREDENTIALS},
        SCodeCase{"UnclosedBracket", "-ERR [IN-USE no\r\n", C::NONE, R::CREDENTIALS},
        SCodeCase{"PrefixIsNoCode", "-ERR [IN-USER] no\r\n", C::OTHER, R::CREDENTIALS},
        SCodeCase{"Accepted", "+OK [IN-USE]\r\n", C::NONE, R::NONE}),
    CaseName());

TEST(SignInSettingTest, NamesAndSettingValues) {
    EXPECT_EQ(AuthMechanismFromSetting("SCRAM-sha-256"), EAuthMechanism::SCRAM_SHA_256);
    EXPECT_EQ(AuthMechanismFromSetting("kerberos"), std::nullopt);
    EXPECT_STREQ(AuthMechanismName(EAuthMechanism::CRAM_MD5), "CRAM-MD5");
    EXPECT_EQ(ReplyLine("-ERR [AUTH] no\x01 way\r\nmore"), "-ERR [AUTH] no  way");
}

}  // namespace
