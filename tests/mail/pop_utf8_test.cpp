// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 mode (RFC 6856): a server that offers UTF8 gets the command before the login, and
// its raw UTF-8 headers are read as such; one that does not offer it sees no change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mail/header_fields.h"
#include "mail/mail_entry.h"
#include "pop_session_fixture.h"

namespace {

using testing::IsEmpty;

// Message 1 with raw 8-bit header fields, and what Courier serves in its place to a client
// that has not asked for UTF-8.
constexpr const char* RAW_UTF8_TOP =
    "+OK\r\nFrom: J\xC3\xB6rg <joerg@example.de>\r\nSubject: Gr\xC3\xBC\xC3\x9F"
    "e aus K\xC3\xB6ln\r\n"
    "Date: Tue, 4 Feb 2025 08:00:00 +0100\r\n\r\nHallo\r\n.\r\n";
constexpr const char* SUBSTITUTE_TOP =
    "+OK\r\nFrom: \"Mail Delivery Subsystem\" <MAILER-DAEMON@mail.example.org>\r\n"
    "Subject: Cannot display Unicode content\r\nDate: Tue, 4 Feb 2025 08:00:01 +0100\r\n\r\n"
    "This message contains Unicode content that your mail client cannot display.\r\n.\r\n";

struct SServerCase {
    const char* what;
    bool bOffers;   // CAPA lists UTF8
    bool bAccepts;  // the UTF8 command is accepted
    const char* from;
    const char* subject;
    bool bUtf8Mode;
};

// A server in the manner of Courier's: CAPA lists UTF8 when it `bOffers`, the command is
// answered as `bAccepts` says, and message 1's raw header goes to a client in UTF-8 mode
// only; a client that offered-to did not get into that mode gets the substitute. A server
// that offers nothing of the kind sends its raw header to everyone, as Dovecot does.
std::vector<SPeerStep> ServerScript(const SServerCase& c) {
    std::vector<SPeerStep> capa = {
        ClientSends("CAPA"),
        ServerSays(std::string("+OK Here's what I can do:\r\nTOP\r\nUSER\r\nUIDL\r\n") +
                   (c.bOffers ? "UTF8 USER\r\n" : "") +
                   "IMPLEMENTATION Courier Mail Server\r\n.\r\n"),
    };
    if (c.bOffers) {
        capa.push_back(ClientSends("UTF8"));
        capa.push_back(ServerSays(c.bAccepts ? "+OK UTF8 enabled\r\n" : "-ERR not now\r\n"));
    }
    const bool bInUtf8Mode = c.bOffers && c.bAccepts;
    return std::vector{ServerSays("+OK Hello there.\r\n")} + LoginScript("+OK 1 320\r\n", capa) +
           std::vector{ClientSends("TOP 1 5"),
                       ServerSays(bInUtf8Mode || !c.bOffers ? RAW_UTF8_TOP : SUBSTITUTE_TOP)} +
           QuitScript();
}

const SServerCase SERVER_CASES[] = {
    {"Courier, UTF8 offered and accepted", true, true, "J\xC3\xB6rg",
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     true},
    {"UTF8 offered, the command refused: the substitute", true, false, "Mail Delivery Subsystem",
     "Cannot display Unicode content", false},
    {"a server without UTF8: no command, its raw header as ever", false, false, "J\xC3\xB6rg",
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     false},
};

TEST_F(PopSessionTest, Utf8ModeWhereTheServerOffersIt) {
    for (const SServerCase& c : SERVER_CASES) {
        CScriptedPopPeer peer(ServerScript(c));
        UsePeer(peer);
        CMailEntry entry;
        bool bUtf8Mode = false;
        EXPECT_EQ(Conversation([&] {
                      bUtf8Mode = m_pSession->IsUtf8Mode();
                      return m_pSession->GetHeader(1, entry);
                  }),
                  1)
            << c.what;
        EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
        EXPECT_EQ(bUtf8Mode, c.bUtf8Mode) << c.what;
        EXPECT_EQ(SenderDisplayName(entry.m_strFrom), c.from) << c.what;
        EXPECT_EQ(entry.m_strSubject, c.subject) << c.what;
    }
}

}  // namespace
