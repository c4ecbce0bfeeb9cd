#include "shell/password_prompt.h"

#include <gtest/gtest.h>

#include "shell/test_settings.h"
#include "support/scripted_ui_services.h"

namespace {

struct SPromptCase {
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

INSTANTIATE_TEST_SUITE_P(Cases, PasswordPromptTest,
                         testing::Values(SPromptCase{false, {true, "typed"}, "typed", ""},
                                         SPromptCase{false, {false, "typed"}, "", ""},
                                         SPromptCase{true, {true, "typed"}, "typed", "typed"},
                                         SPromptCase{true, {false, "typed"}, "", ""}));

}  // namespace
