// SPDX-License-Identifier: GPL-3.0-or-later
// Texts in the user's language: the catalogue chosen from the environment, and the values
// filled into a text's placeholders.
#include "res/translation.h"

#include <gtest/gtest.h>

#include "res/menu_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/scoped_env.h"

namespace {

TEST(TranslationTest, ValuesFillTheirPlaceholdersInOnePass) {
    struct SCase {
        const char* source;
        std::vector<std::string> values;
        std::string expected;
    };
    const std::vector<SCase> cases = {
        {"%1 of %2", {"3", "9"}, "3 of 9"},
        // A translation may put them in another order.
        {"%2 before %1", {"a", "b"}, "b before a"},
        // A value that holds a placeholder is not filled in itself.
        {"the file %1 cannot be read (%2)",
         {"/tmp/%2", "gone"},
         "the file /tmp/%2 cannot be read (gone)"},
        // Without a value a placeholder stays, and a lone % is no placeholder.
        {"%1 and %3, 100%", {"x"}, "x and %3, 100%"},
    };
    for (const SCase& c : cases) {
        std::vector<std::string_view> views(c.values.begin(), c.values.end());
        std::string filled;
        switch (views.size()) {
            case 1:
                filled = TranslateWith("Test", c.source, {views[0]});
                break;
            default:
                filled = TranslateWith("Test", c.source, {views[0], views[1]});
                break;
        }
        EXPECT_EQ(filled, c.expected) << c.source;
    }
}

// ctest runs each test in a process of its own, so the language is chosen here before
// anything asked for the system's locale.
TEST(TranslationTest, TheUsersLanguageChoosesTheCatalogue) {
    CScopedEnv languages("LANGUAGE", "fr:de");
    CScopedEnv all("LC_ALL", nullptr);
    CScopedEnv language("LANG", "C.UTF-8");
    ASSERT_TRUE(LoadTranslation(TranslationFolder())) << TranslationFolder();
    EXPECT_EQ(LoadString(IDS_MENU_FILE), "&Datei");
    EXPECT_EQ(LoadString(IDS_N_MESSAGES), "%d Nachrichten im Postfach");
    // A text the catalogue does not have stays as it is.
    EXPECT_EQ(Translate("StringTable", "not in any catalogue"), "not in any catalogue");
}

TEST(TranslationTest, WithoutACatalogueTextsStayEnglish) {
    EXPECT_FALSE(LoadTranslation(""));
    EXPECT_EQ(LoadString(IDS_MENU_FILE), "&File");
}

}  // namespace
