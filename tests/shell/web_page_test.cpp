// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/web_page.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "res/string_ids.h"
#include "support/scripted_ui_services.h"

namespace {

// OpenWebPage looks up the address behind a string id and hands it to the UI services; the
// scripted double records addresses and boxes, so each test reads both afterwards.
TEST(WebPageTest, OpensTheAddressOfTheString) {
    CScriptedUiServices ui;
    OpenWebPage(IDS_URL_FAQ, ui);
    EXPECT_EQ(ui.WebAddresses(), std::vector<std::string>{LARKBELL_FAQ_PAGE});
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A browser that does not start leaves one box carrying the address, for the user to type.
TEST(WebPageTest, TellsWhereToPointTheBrowserWhenItCannotStart) {
    CScriptedUiServices ui;
    ui.SetOpenWebAddressResult(false);
    OpenWebPage(IDS_URL_HOME, ui);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText,
              std::string("Point your Web Browser to:  ") + LARKBELL_HOME_PAGE);
    EXPECT_EQ(ui.MessageBoxes()[0].nStyle, MB_OK);
}

TEST(WebPageTest, AMissingAddressIsAnInternalError) {
    CScriptedUiServices ui;
    // This id yields no address, so nothing may be opened.
    OpenWebPage(20051, ui);
    EXPECT_TRUE(ui.WebAddresses().empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText, "Internal Error");
}

}  // namespace
