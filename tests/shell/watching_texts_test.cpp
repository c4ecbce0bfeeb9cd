// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says about its own watching and about a failed check: the interval in
// words, the notice of the first close to the tray, and an error with its detail and hint.
#include "shell/watching_texts.h"

#include <gtest/gtest.h>

#include "res/string_ids.h"
#include "shell/error_detail.h"
#include "shell/test_settings.h"

namespace {

TEST(WatchingTextsTest, TheIntervalInWords) {
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {{300, "5 minutes"},
                 {60, "1 minute"},
                 {45, "45 seconds"},
                 {1, "1 second"},
                 {150, "2 minutes 30 seconds"},
                 {61, "1 minute 1 second"}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntervalText(c.seconds), c.text) << c.seconds;
    }
}

TEST(WatchingTextsTest, TheTrayNoticeSaysWhatHappensNow) {
    CTestSettings settings;
    settings->m_bAutoNotify = true;
    settings->m_dwUpdateInterval = 300;
    EXPECT_EQ(TrayNoticeText(*settings),
              "Larkbell keeps checking your mailbox from the tray, every 5 minutes. Choose Exit in "
              "its menu to quit.");
    settings->m_bAutoNotify = false;
    EXPECT_NE(TrayNoticeText(*settings).find("Automatic checking is off"), std::string::npos);
}

TEST(ErrorDetailTest, AnErrorWithTheSessionsWordsAndTheHintWhereItHelps) {
    const std::string tls = "Error: secure connection (TLS) to POP3 server failed";
    const CPopSession::SErrorDetail unverified{
        IDS_ERR_TLS,
        "certificate verify failed: self-signed certificate (pop.example.org port 995)"};
    // The detail belongs to the error it came with, not to another one.
    EXPECT_EQ(SessionErrorDetail(unverified, tls), unverified.strText);
    EXPECT_EQ(SessionErrorDetail(unverified, "Error: connection to POP3 server impossible"), "");
    EXPECT_TRUE(IsUnverifiedCertificate(unverified));
    EXPECT_FALSE(IsUnverifiedCertificate({IDS_ERR_TLS, "wrong version number (x port 1)"}));

    SErrorReport report;
    report.strText = tls;
    report.strDetail = unverified.strText;
    report.bCaFileHint = true;
    EXPECT_EQ(ErrorReportText(report),
              tls + "\n" + unverified.strText +
                  "\nIf the server's certificate comes from an authority of its own, name that "
                  "authority's certificate file in \"CA File\" on the \"POP3 Server\" page of the "
                  "options.");
    report.bCaFileHint = false;
    report.strDetail.clear();
    EXPECT_EQ(ErrorReportText(report), tls);
}

}  // namespace
