// SPDX-License-Identifier: GPL-3.0-or-later
// Whole conversations of the POP3 session with a real Dovecot when the server is named by its
// host name: the certificate is checked against the name (the other conversation tests name
// it by address), 8-bit header bytes arrive as stored, and a view stops after 200 lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mail/host_lookup.h"
#include "mail/pop_session.h"
#include "platform/messages.h"
#include "pop_session_fixture.h"
#include "support/dovecot_server.h"
#include "support/missing_tool.h"

namespace {

using testing::ElementsAre;

struct SMessage {
    const char* from;
    const char* subject;
    const char* date;
    std::string body;
};

std::string LongBody() {
    std::string body;
    for (int line = 1; line <= 300; ++line) {
        body += "line " + std::to_string(line) + "\n";
    }
    return body;
}

const std::vector<SMessage> MESSAGES = {
    {"Alice <alice@example.org>", "First note", "Mon, 1 Jan 2024 10:00:00 +0000", "Hello.\n"},
    // UTF-8 and a control character are kept as the server sends them; the tab is read as the
    // white space it is.
    {"b\xc3\xb6"
     "b@example.org",
     "Gr\xc3\xbc\xc3\x9f"
     "e \x01 tab\tend",
     "Tue, 2 Jan 2024 11:30:00 +0100", "Second body\n.with a leading dot\n"},
    {"carol@example.org", "Long one", "Wed, 3 Jan 2024 12:00:00 -0500", LongBody()},
};

std::string MessageText(const SMessage& message) {
    return std::string("From: ") + message.from +
           "\nTo: larkbell@localhost\nSubject: " + message.subject + "\nDate: " + message.date +
           "\n\n" + message.body;
}

// The size the server lists: its lines end in CR LF on the wire.
std::uint32_t WireSize(const SMessage& message) {
    const std::string text = MessageText(message);
    return static_cast<std::uint32_t>(
        text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

// Only the answers of the lookups it started.
class CLookupWindow final : public IWindowProc {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HOST_RESOLVED) {
            m_answers.emplace_back(wParam, HIWORD(static_cast<std::uintptr_t>(lParam)));
        }
        return 0;
    }
    std::vector<std::pair<WPARAM, int>> m_answers;
};

struct SMode {
    const char* name;
    int security;
    const char* server;
};

class DovecotSessionTest : public PopSessionTest {
protected:
    void SetUp() override {
        LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
        for (const SMessage& message : MESSAGES) {
            m_server.AddMessage(MessageText(message));
        }
        std::string error;
        ASSERT_TRUE(m_server.Start(error)) << error;
    }

    // Points the settings at the server with `security`, looking `server` up as the frame
    // would before a check.
    void UseServer(int security, const std::string& server) {
        m_pSettings->m_strUserName = m_server.User();
        m_pSettings->m_strPassword = m_server.Password();
        m_pSettings->m_strServerName = server;
        m_pSettings->m_nSecurity = security;
        m_pSettings->m_nPort = security == SECURITY_TLS ? m_server.TlsPort() : m_server.PlainPort();
        m_pSettings->m_strCaFile = m_server.CaFile().string();

        CLookupWindow lookups;
        const HWND window = m_loop.CreateWindow(lookups);
        const UINT_PTR handle = m_pSession->StartLookup(m_loop, window);
        ASSERT_NE(handle, 0u);
        m_loop.PumpUntil([&] { return !lookups.m_answers.empty(); });
        m_loop.DestroyWindow(window);
        ASSERT_THAT(lookups.m_answers, ElementsAre(std::pair<WPARAM, int>(handle, 0)));
    }

    // Nothing reached the status line as an error.
    void ExpectNoErrorShown() const {
        for (const std::string& event : m_events.Events()) {
            EXPECT_FALSE(event.rfind("Status(", 0) == 0 && event.ends_with(",2)")) << event;
        }
    }

    CDovecotServer m_server;
};

class DovecotSessionModeTest : public DovecotSessionTest,
                               public testing::WithParamInterface<SMode> {};

TEST_P(DovecotSessionModeTest, CheckListsTheMailbox) {
    UseServer(GetParam().security, GetParam().server);
    std::vector<CMailEntry> entries(MESSAGES.size());
    std::vector<std::uint32_t> sizes(MESSAGES.size(), 0);
    int count = -1;
    const int result = OnWorker([&] {
        count = m_pSession->Connect();
        int ok = count == static_cast<int>(MESSAGES.size()) ? 1 : -1;
        for (int n = 1; ok == 1 && n <= count; ++n) {
            ok = m_pSession->GetHeader(n, entries[static_cast<std::size_t>(n - 1)]);
        }
        if (ok == 1) {
            ok = m_pSession->GetSizes(sizes);
        }
        m_pSession->Disconnect(ok == 1 ? count : -1);
        return ok;
    });
    ASSERT_EQ(result, 1) << testing::PrintToString(m_events.Events());
    EXPECT_EQ(count, 3);
    for (std::size_t i = 0; i < MESSAGES.size(); ++i) {
        EXPECT_EQ(entries[i].m_strFrom, MESSAGES[i].from) << i;
        std::string subject = MESSAGES[i].subject;
        std::replace(subject.begin(), subject.end(), '\t', ' ');
        EXPECT_EQ(entries[i].m_strSubject, subject) << i;
        EXPECT_EQ(entries[i].m_strDate, MESSAGES[i].date) << i;
        EXPECT_EQ(sizes[i], WireSize(MESSAGES[i])) << i;
    }
    ExpectNoErrorShown();
    EXPECT_THAT(m_events.Events(), testing::Contains("FinishTransfer(0,3)"));
}

TEST_F(DovecotSessionTest, ViewFetchesTheHeaderAndTwoHundredLines) {
    UseServer(SECURITY_TLS, "127.0.0.1");
    std::string text;
    const int result = Conversation(
        [&] { return m_pSession->FetchMessage(3, text, WireSize(MESSAGES[2])) == 1 ? 1 : -1; });
    ASSERT_EQ(result, 1) << testing::PrintToString(m_events.Events());
    EXPECT_EQ(text.rfind("+OK", 0), 0u);
    EXPECT_NE(text.find("\r\nSubject: Long one\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nline 200\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\nline 201\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "\r\n.\r\n");
    ExpectNoErrorShown();
}

INSTANTIATE_TEST_SUITE_P(Modes, DovecotSessionModeTest,
                         testing::Values(SMode{"Stls", SECURITY_STLS, "127.0.0.1"},
                                         SMode{"Tls", SECURITY_TLS, "127.0.0.1"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
