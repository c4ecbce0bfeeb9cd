// SPDX-License-Identifier: GPL-3.0-or-later
// The conversations of the scripted POP3 peer that the mail, mailbox and frame tests share:
// the test user, test messages and the replies that list them, the login and a whole check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/scripted_pop_peer.h"

inline constexpr const char* TEST_USER = "bob";
inline constexpr const char* TEST_PASSWORD = "s3cret-Pa55";

// One message as the scripted server lists it.
struct STestMail {
    std::string strFrom;
    std::string strSubject;
    std::string strDate;
    std::uint32_t dwSize = 0;  // what LIST says
};

// Messages with distinct headers; the letter names them in the tests (sizes 1000, 1100, ...).
STestMail Mail(char letter);
std::vector<STestMail> Mails(const std::string& letters);
// `count` messages numbered from 1 ("sender1@example.org", "Subject 1"; sizes 1000, 1001, ...).
std::vector<STestMail> NumberedMails(int count);

// The reply to "TOP n 5" for `mail`: the header lines, an empty line, one body line.
std::string TopReply(const STestMail& mail);
// The reply to "LIST" for `mails`.
std::string ListReply(const std::vector<STestMail>& mails);

// Steps after each other.
std::vector<SPeerStep> operator+(std::vector<SPeerStep> first,
                                 const std::vector<SPeerStep>& second);

// CAPA refused, as by a server without RFC 2449: the check then lists as it always did.
std::vector<SPeerStep> CapaRefused();
// CAPA answered with a list that offers PIPELINING.
std::vector<SPeerStep> CapaWithPipelining();

// What follows the greeting: CAPA answered with `capa`, USER and PASS of the test user,
// accepted, then STAT answered with `stat`.
std::vector<SPeerStep> LoginScript(const std::string& stat = "+OK 2 320\r\n",
                                   const std::vector<SPeerStep>& capa = CapaRefused());
// A count is OpeningScript's (a 0 would otherwise become a null text).
std::vector<SPeerStep> LoginScript(int count) = delete;
// The greeting and a login (CAPA answered with `capa`) whose STAT counts `count` messages.
std::vector<SPeerStep> OpeningScript(std::size_t count,
                                     const std::vector<SPeerStep>& capa = CapaRefused());
// "QUIT", then the client goes.
std::vector<SPeerStep> QuitScript();
// "QUIT" answered, as a conversation that deleted a message waits for: then the client goes.
std::vector<SPeerStep> AnsweredQuitScript();
// A whole check of a server holding `mails`, a count that differs from the client's rows (an
// equal count reads nothing: OpeningScript + QuitScript): the opening (CAPA refused), TOP of
// each, LIST, QUIT.
std::vector<SPeerStep> CheckScript(const std::vector<STestMail>& mails);
// The same by a server that offers PIPELINING: every TOP and the LIST come before the
// replies, which follow in one piece.
std::vector<SPeerStep> PipelinedCheckScript(const std::vector<STestMail>& mails);
