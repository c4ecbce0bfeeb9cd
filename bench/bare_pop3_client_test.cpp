// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's bare client against a real Dovecot on loopback: each way it talks ends
// with the whole conversation done, and a certificate it should not trust fails the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "sample_mailbox.h"
#include "support/dovecot_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace {

// More than two pipelining windows, so batches go out while replies are still coming.
constexpr int MESSAGE_COUNT = 150;

class BarePop3ClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (CDovecotServer::Binary().empty()) {
            return;
        }
        s_pServer = std::make_unique<CDovecotServer>();
        for (int i = 1; i <= MESSAGE_COUNT; ++i) {
            s_pServer->AddMessage(SampleMessage(i));
        }
        std::string error;
        if (!s_pServer->Start(error)) {
            s_strStartError = error.empty() ? "dovecot did not start" : error;
        }
    }
    static void TearDownTestSuite() { s_pServer.reset(); }

    void SetUp() override {
        if (CDovecotServer::Binary().empty()) {
            GTEST_SKIP() << "dovecot is not installed (scripts/deps.sh installs it)";
        }
        ASSERT_TRUE(s_strStartError.empty()) << s_strStartError;
    }

    // Runs the client against `server` (the suite's by default); its standard output, or
    // "exit N" when it failed.
    static std::string Run(bool bTls, const std::string& mode, const std::string& pipelining,
                           const std::string& caFile = "", const CDovecotServer* server = nullptr) {
        const CDovecotServer& target = server != nullptr ? *server : *s_pServer;
        const SChildResult child = RunChild(
            {LARKBELL_BARE_CLIENT, bTls ? "localhost" : "127.0.0.1",
             std::to_string(bTls ? target.TlsPort() : target.PlainPort()), bTls ? "2" : "0",
             caFile.empty() ? target.CaFile().string() : caFile, target.User(), mode, pipelining},
            target.Password() + "\n");
        if (!child.bStarted || child.nExitStatus != 0) {
            return "exit " + std::to_string(child.nExitStatus);
        }
        return child.strOutput;
    }

    static std::string Expected() { return "ok " + std::to_string(MESSAGE_COUNT) + "\n"; }

    static std::unique_ptr<CDovecotServer> s_pServer;
    static std::string s_strStartError;
};

std::unique_ptr<CDovecotServer> BarePop3ClientTest::s_pServer;
std::string BarePop3ClientTest::s_strStartError;

// One way of talking to the server: over TLS or not, full or unchanged, pipelined or not.
struct SConversationCase {
    const char* name;
    bool bTls;
    const char* mode;
    const char* pipelining;
};

class BarePop3ClientConversationTest : public BarePop3ClientTest,
                                       public testing::WithParamInterface<SConversationCase> {};

TEST_P(BarePop3ClientConversationTest, EndsWithTheWholeBoxListed) {
    const SConversationCase& one = GetParam();
    EXPECT_EQ(Run(one.bTls, one.mode, one.pipelining), Expected());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BarePop3ClientConversationTest,
    testing::Values(SConversationCase{"PlainFullOneCommandAtATime", false, "full", "serial"},
                    SConversationCase{"PlainFullPipelined", false, "full", "pipelined"},
                    SConversationCase{"PlainUnchanged", false, "unchanged", "serial"},
                    SConversationCase{"TlsFullOneCommandAtATime", true, "full", "serial"},
                    SConversationCase{"TlsFullPipelined", true, "full", "pipelined"},
                    SConversationCase{"TlsUnchanged", true, "unchanged", "serial"}),
    [](const testing::TestParamInfo<SConversationCase>& test) { return test.param.name; });

TEST_F(BarePop3ClientTest, TlsRefusesAStrangersCertificate) {
    CTempDir dir;
    CTestCertificateAuthority("Another Test CA").WriteCertificate(dir / "other-ca.pem");
    EXPECT_EQ(Run(true, "unchanged", "serial", (dir / "other-ca.pem").string()), "exit 1");
}

// LIST of an empty mailbox ends right after its status line: the end mark begins with the
// status line's own line end.
TEST_F(BarePop3ClientTest, EmptyMailboxFullCheck) {
    CDovecotServer empty;
    std::string error;
    ASSERT_TRUE(empty.Start(error)) << error;
    EXPECT_EQ(Run(false, "full", "serial", "", &empty), "ok 0\n");
    EXPECT_EQ(Run(false, "full", "pipelined", "", &empty), "ok 0\n");
}

}  // namespace
