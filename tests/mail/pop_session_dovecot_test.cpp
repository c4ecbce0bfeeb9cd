// Whole conversations with a real POP3 server: the listing of messages the test wrote, a
// view of a real message, and a deletion that QUIT commits and a cancelled conversation
// does not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mail/pop_reply.h"
#include "mail/pop_session.h"
#include "pop_session_fixture.h"
#include "support/dovecot_server.h"

namespace {

using testing::ElementsAre;

const std::string FIRST =
    "From: Ann <ann@example.org>\nSubject: one\nDate: Mon, 1 Jan 2024\n\nhi\n";
const std::string SECOND =
    "From: bob@example.org\nSubject: =?UTF-8?Q?zw=C3=B6lf?=\n\t(folded)\nDate: Tue\n\n"
    ".starts with a dot\nbody\n";
const std::string THIRD = "Subject: no sender\n\nthird\n";

// The size a server gives for a message stored with LF line ends: CR LF on the wire.
std::uint32_t WireSize(const std::string& text) {
    std::uint32_t size = 0;
    for (const char c : text) {
        size += c == '\n' ? 2u : 1u;
    }
    return size;
}

class PopSessionDovecotTest : public PopSessionTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (CDovecotServer::Binary().empty()) {
            GTEST_SKIP() << "dovecot is not installed (scripts/deps.sh installs it)";
        }
        m_pServer = std::make_unique<CDovecotServer>();
        for (const std::string* text : {&FIRST, &SECOND, &THIRD}) {
            m_pServer->AddMessage(*text);
        }
        std::string error;
        ASSERT_TRUE(m_pServer->Start(error)) << error;
        UseServer(SECURITY_NONE);
    }

    void UseServer(int security) {
        m_pSettings->m_nSecurity = security;
        m_pSettings->m_nPort =
            security == SECURITY_TLS ? m_pServer->TlsPort() : m_pServer->PlainPort();
        m_pSettings->m_strUserName = m_pServer->User();
        m_pSettings->m_strPassword = m_pServer->Password();
        m_pSettings->m_strCaFile = m_pServer->CaFile().string();
    }

    // A fresh conversation's message count.
    int CountNow() {
        return OnWorker([this] {
            m_pSession->m_bCancel = false;
            const int count = m_pSession->Connect();
            m_pSession->Disconnect(count);
            return count;
        });
    }

    // The server commits a deletion when it reads QUIT, after the client has gone: wait for
    // the file to go (bounded, so a deletion that never comes fails instead of hanging).
    bool WaitForFileCount(std::size_t count) {
        for (int i = 0; i < 2000 && m_pServer->MessageFileCount() != count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_pServer->MessageFileCount() == count;
    }

    std::unique_ptr<CDovecotServer> m_pServer;
};

TEST_P(PopSessionDovecotTest, ListsTheMessagesOfTheMailbox) {
    UseServer(GetParam());
    std::vector<CMailEntry> entries(3);
    std::vector<std::uint32_t> sizes(3);
    const int count = OnWorker([&] {
        const int n = m_pSession->Connect();
        for (int i = 1; i <= n && i <= 3; ++i) {
            EXPECT_EQ(m_pSession->GetHeader(i, entries[static_cast<std::size_t>(i - 1)]), 1);
        }
        EXPECT_EQ(m_pSession->GetSizes(sizes), 1);
        m_pSession->Disconnect(n);
        return n;
    });

    ASSERT_EQ(count, 3);
    EXPECT_EQ(entries[0].m_strFrom, "Ann <ann@example.org>");
    EXPECT_EQ(entries[0].m_strSubject, "one");
    EXPECT_EQ(entries[0].m_strDate, "Mon, 1 Jan 2024");
    EXPECT_EQ(entries[1].m_strSubject, "=?UTF-8?Q?zw=C3=B6lf?=");
    EXPECT_EQ(entries[2].m_strFrom, POP_NO_AUTHOR);
    EXPECT_EQ(entries[2].m_strDate, POP_NO_DATE);
    EXPECT_THAT(sizes, ElementsAre(WireSize(FIRST), WireSize(SECOND), WireSize(THIRD)));
    EXPECT_THAT(m_events.Events(), ElementsAre("FinishTransfer(0,3)"));
}

INSTANTIATE_TEST_SUITE_P(Security, PopSessionDovecotTest,
                         testing::Values(SECURITY_NONE, SECURITY_STLS, SECURITY_TLS));

TEST_F(PopSessionDovecotTest, ViewsARealMessageAsSent) {
    std::string text;
    EXPECT_EQ(Conversation([&] { return m_pSession->FetchMessage(2, text, WireSize(SECOND)); }), 1);
    EXPECT_EQ(text.rfind("+OK", 0), 0u);
    EXPECT_NE(text.find("\r\n\t(folded)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n..starts with a dot\r\nbody\r\n.\r\n"), std::string::npos);
}

TEST_F(PopSessionDovecotTest, DeletionIsCommittedByQuit) {
    EXPECT_EQ(Conversation([this] { return m_pSession->DeleteMessage(1); }), 1);
    EXPECT_TRUE(WaitForFileCount(2));
    EXPECT_EQ(CountNow(), 2);
}

TEST_F(PopSessionDovecotTest, CancelledConversationDeletesNothing) {
    EXPECT_EQ(OnWorker([this] {
                  const int count = m_pSession->Connect();
                  const int deleted = m_pSession->DeleteMessage(1);
                  m_pSession->Cancel();  // Stop pressed before the conversation ends
                  m_pSession->Disconnect(count);
                  return deleted;
              }),
              1);
    EXPECT_EQ(CountNow(), 3);
    EXPECT_EQ(m_pServer->MessageFileCount(), 3u);
}

}  // namespace
