// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/password_prompt.h"

#include <gtest/gtest.h>

#include "res/string_ids.h"
#include "res/string_table.h"
#include "shell/test_settings.h"
#include "support/case_names.h"
#include "support/scripted_ui_services.h"

namespace {

// Checks that the password prompt's answer ends up in the settings in memory and, when saving is
// on, in the stored profile. Each parameterised case starts from the password "earlier", queues
// one scripted answer, runs AskPassword, then compares the return value, the copy in memory and
// the decoded stored text. A separate test queues two unusable answers ahead of a good one.
struct SPromptCase {
    const char* name;
    bool bSavePassword;
    SPasswordAnswer answer;
    std::string strInMemory;
    std::string strStored;
};

class PasswordPromptTest : public testing::TestWithParam<SPromptCase> {};

TEST_P(PasswordPromptTest, AnswerBecomesThePasswordAndTheProfileIsWritten) {
    CTestSettings settings;
    settings->m_bSavePassword = GetParam().bSavePassword;
    settings->m_strPassword = "earlier";
    // Writing before the prompt means the saving cases start from a profile already written with
    // "earlier", so cancelling has to replace it with the empty password.
    settings->WriteProfile();
    CScriptedUiServices ui;
    ui.QueuePasswordAnswer(GetParam().answer);

    EXPECT_EQ(AskPassword(ui, *settings), GetParam().answer.ok);

    EXPECT_EQ(ui.PasswordPrompts(), 1);
    EXPECT_EQ(settings->m_strPassword, GetParam().strInMemory);
    // Nothing stored at all is the empty password too: with "Save Password" off the stored
    // form never changed, so nothing was written.
    const auto stored = settings.Store().Find("Settings\\POP", "Password");
    const std::string text = stored ? std::get<std::string>(*stored) : std::string();
    EXPECT_EQ(settings->DecodePassword(text), GetParam().strStored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordPromptTest,
    testing::Values(SPromptCase{"KeptInMemoryOnly", false, {true, "typed"}, "typed", ""},
                    SPromptCase{"CancelledNotSaved", false, {false, "typed"}, "", ""},
                    SPromptCase{"SavedInTheProfile", true, {true, "typed"}, "typed", "typed"},
                    SPromptCase{"CancelledClearsTheSaved", true, {false, "typed"}, "", ""}),
    CaseName());

TEST(PasswordPromptLineTest, AnAnswerWithALineBreakOrNulIsRefusedAndAskedAgain) {
    CTestSettings settings;
    CScriptedUiServices ui;
    ui.QueuePasswordAnswer({true, "pass\r\nDELE 1"});
    // The explicit length 5 keeps the NUL inside the string; built from the bare literal it would
    // stop at "pa".
    ui.QueuePasswordAnswer({true, std::string("pa\0ss", 5)});
    ui.QueuePasswordAnswer({true, "typed"});

    EXPECT_TRUE(AskPassword(ui, *settings));

    EXPECT_EQ(ui.PasswordPrompts(), 3);
    EXPECT_EQ(settings->m_strPassword, "typed");
    const std::vector<SMessageBoxCall> boxes = ui.MessageBoxes();
    // Two refusals give two boxes; stopping here on a mismatch keeps boxes[0] from indexing an
    // empty vector.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].strText, LoadString(IDS_ERR_LINE_BREAK));
}

}  // namespace
