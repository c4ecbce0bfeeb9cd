// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/menu_ids.h"
#include "res/string_ids.h"

namespace {

// Holds the text table to its promises: quoted texts match to the character, named ids keep their
// numbers, and whole-table scans check order, conversions and the shape of prompts. Two lookups
// are used side by side. FindString gives an empty result for an unknown id, while LoadString
// aborts the process, so a test that is unsure of an id asks FindString first. AllStringIds drives
// the scans, which means a newly added text is checked without touching this code.
struct SExpected {
    unsigned nId;
    const char* szText;
};

// Every numbered text the program's documentation quotes, transcribed character for
// character, misspellings included: users and their scripts match on these.
constexpr SExpected QUOTED[] = {
    {20002, "Mail not checked yet"},
    {20003, "Error: Host name lookup (DNS) cancel failed"},
    {20004, "Error: Host name lookup (DNS) launch failed"},
    {20005, "Updating mail: Host name lookup (DNS) launched"},
    {20007, "Mail update cancelled by user's request"},
    {20008, "Error: Host name lookup (DNS) failed"},
    {20009, "Cancel update in progress"},
    {20010, "No Messages in Box"},
    {20011, "%d Messages in Box"},
    {20014, "Mail is being transfered, do you really want to exit ?"},
    {20015, "Updating Mail: Host name lookup (DNS) succesfull"},
    {20016, "Error: could not create socket"},
    {20018, "Error: connection to POP3 server impossible"},
    {20019, "Error: POP3 server said there is a problem"},
    {20020, "Error: could not send through socket"},
    {20021, "Error: problem while receiving through socket"},
    {20022, "Config Error: Server Name, User Name or Password fields cannot be empty"},
    {20024, "Options for Larkbell"},
    {20025, "Error: I could not run external mail reader"},
    {20026, "Error: POP3 Server refused USER ID"},
    {20027, "Error: POP3 Server refused Username/Password"},
    {20028, "Error: POP3 Server refused STAT command"},
    {20029, "Error: I could not spawn program on new mail"},
    {20030, "You have New Mail"},
    {20031, "Error: could not open logfile"},
    {20032, "Establishing connection to POP3 Server"},
    {20036, "Downloading Mail"},
    {20037, "Searching Mail"},
    {20038, "Deleting Mail"},
    {20039, "Downloading Mail"},
    {20040, "Disconnecting from POP3 Server"},
    {20041, "Searching for New Mail"},
    {20042, "Getting Mail Sizes"},
    {20043, "Sound could not be played succesfully"},
    {20044, "Error: mail delete failed"},
    {20045, "Network is not connnected"},
    {20046, "Connecting to your Internet Provider"},
    {20047, "Error: mail could not be found"},
    {20048, "You have %1 mail in your box !\nShould I disconnect Dial-Up Networking ?"},
    {20049, "An error occured!\nShould I disconnect Dial-Up Networking ?"},
    {20050, "Transfer has been canceled !\nShould I disconnect Dial-Up Networking ?"},
    {20056, "Updating Mail"},
    {20058, "Mail transfer cancelled by user's request"},
    {20059, "Mailbox cleared"},
    {20060, "Point your Web Browser to: "},
    {20061, "Error: dial in has failed (your provider could be busy or your settings incorrect)"},
    {20062, "Error: secure connection (TLS) to POP3 server failed"},
    {20063, "Error: POP3 server does not support STLS"},
    {57344, "Larkbell"},
    // Command prompts: status-line text, line break, tool tip.
    {101, "Clear Mail Windows\nClear Mail Window"},
    {201, "Change Larkbell options\nOptions"},
    {202, "Enable Notify\nToggle Larkbell AutoCheck"},
    {203, "Check for new mail on server\nCheck Mail"},
    {204, "Interrupt Mail transfer\nStop current transfer"},
    {301, "Hide Larkbell Main Window\nHide Larkbell Window"},
    {401, "Run External Mail Reader\nRun External Mail Reader"},
    {402, "View Selected Mail\nView Selected Mail"},
    {403, "Delete Selected Mail\nDelete Selected Mail"},
    {412, "Choose List View Font\nChoose List View Font"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57666, "List Help topics\nHelp Index"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
};

TEST(StringTableTest, QuotedTextsArePresentExactly) {
    for (const SExpected& expected : QUOTED) {
        // Adds the id to any failure in this round, since the texts alone may not tell which entry
        // it was.
        SCOPED_TRACE(expected.nId);
        // An ASSERT, because LoadString on a missing id would abort the whole test program instead
        // of failing one test.
        ASSERT_TRUE(FindString(expected.nId).has_value());
        EXPECT_EQ(LoadString(expected.nId), expected.szText);
    }
}

TEST(StringTableTest, NamedIdsCarryTheirNumbers) {
    // The quoted table above uses bare numbers, and the code uses names. This ties a sample of the
    // names to their numbers, so a renumbered constant shows here.
    EXPECT_EQ(IDS_APP_NAME, 57344u);
    EXPECT_EQ(IDS_ERR_CREATE_SOCKET, 20016u);
    EXPECT_EQ(IDS_N_MESSAGES, 20011u);
    EXPECT_EQ(IDS_ERR_TLS, 20062u);
    EXPECT_EQ(IDS_ERR_NO_STLS, 20063u);
    EXPECT_EQ(ID_MAIL_CHECK, 203u);
    EXPECT_EQ(ID_APP_EXIT, 57665u);
}

TEST(StringTableTest, WebAddressesAreAbsoluteHttpAddresses) {
    for (unsigned id : {IDS_URL_HOME, IDS_URL_FAQ, IDS_URL_DOWNLOAD}) {
        const std::string url = LoadString(id);
        EXPECT_TRUE(url.starts_with("https://") || url.starts_with("http://")) << url;
    }
}

TEST(StringTableTest, IdsAreUniqueAndIncreasing) {
    const std::vector<unsigned> ids = AllStringIds();
    ASSERT_FALSE(ids.empty());
    // adjacent_find looks for a neighbouring pair whose left id is greater than or equal to the
    // right one. In 101, 201, 201 it finds the pair of 201s, and in 203, 201 the falling one, so a
    // single pass rules out both duplicates and disorder.
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end());
    for (unsigned id : ids) {
        EXPECT_TRUE(FindString(id).has_value()) << id;
    }
}

TEST(StringTableTest, UnknownIdsAreNotFound) {
    // Zero, some numbers in or beside the quoted ranges, and one far above them. 20006, for
    // example, lies between the used 20005 and 20007, so a lookup that settles for the nearest id
    // would be caught.
    for (unsigned id : {0u, 20001u, 20006u, 20051u, 20064u, 99999u}) {
        EXPECT_FALSE(FindString(id).has_value()) << id;
    }
}

TEST(StringTableDeathTest, LoadingAMissingIdAbortsNamingIt) {
    // This style runs the test binary afresh for the dying child instead of continuing in a plain
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second argument is a pattern matched against the child's error output, so the abort has
    // to name the id.
    EXPECT_DEATH(LoadString(20001), "20001");
}

// The conversions a text would feed to a formatter: printf ones ("%d", "%lu", "%%") and the
// numbered "%1" kind.
std::vector<std::string> Conversions(const std::string& text) {
    // Alternatives are tried from left to right: numbered ones first, then the printf form, then a
    // bare "%". "%lu" comes out whole and "%%" as one item, while the sign ending "100%" is caught
    // by the last alternative. A stray percent sign therefore counts as a conversion too. The
    // pattern is static so that it is compiled once, not for each text.
    static const std::regex CONVERSION(
        "%(?:[0-9]+|[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l|z)?"
        "[a-zA-Z%])|%");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), CONVERSION);
         it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

TEST(StringTableTest, OnlyFormatTextsCarryConversions) {
    // The conversions are listed in the order they stand in the text. A text with two of them,
    // such as {"%1", "%2"}, fails if they are swapped or one is dropped.
    const std::map<unsigned, std::vector<std::string>> formats = {
        {IDS_N_MESSAGES, {"%d"}},
        {IDS_N_NEW_MESSAGES, {"%d"}},
        {IDS_AND_MORE, {"%d"}},
        {IDS_ASK_HANGUP_DONE, {"%1"}},
        {IDS_DLG_ENTER_INTEGER_RANGE, {"%1", "%2"}},
        {IDS_DLG_ENTER_AT_MOST, {"%1"}},
        {IDS_LIST_SIZE_FORMAT, {"%lu"}},
        {IDS_LAST_SUCCESS, {"%s"}},
        {IDS_PASSWORD_FOR, {"%s"}},
        {IDS_KEEPS_WATCHING, {"%s"}},
        {IDS_N_UNSEEN, {"%d"}},
        {IDS_ABOUT_LIBRARIES, {"%s"}},
        {IDS_PRINT_HEADING, {"%s", "%s"}},
        {IDS_INTERVAL_MINUTES, {"%d"}},
        {IDS_INTERVAL_SECONDS, {"%d"}},
        {IDS_ATTACHMENT_LINE, {"%s"}},
        {IDS_ATTACHMENT_BYTES, {"%s"}},
        {IDS_SIGNING_IN, {"%s"}},
    };
    for (unsigned id : AllStringIds()) {
        // Addresses are configured at build time and never used as formats.
        if (id == IDS_URL_HOME || id == IDS_URL_FAQ || id == IDS_URL_DOWNLOAD) {
            continue;
        }
        const auto it = formats.find(id);
        // An id not listed above is expected to have no conversions. A new text with a percent
        // sign fails here until it is entered in the map.
        const std::vector<std::string> expected =
            it == formats.end() ? std::vector<std::string>{} : it->second;
        EXPECT_EQ(Conversions(LoadString(id)), expected) << id;
    }
}

TEST(StringTableTest, EveryPromptHasAStatusTextAndATooltip) {
    for (unsigned id : {ID_FILE_CLEAR_MAIL, ID_MAIL_OPTIONS, ID_MAIL_NOTIFY, ID_MAIL_CHECK,
                        ID_MAIL_STOP, ID_VIEW_HIDE, ID_MAIL_RUN_READER, ID_MAIL_VIEW_SELECTED,
                        ID_MAIL_DELETE_SELECTED, ID_VIEW_LIST_FONT, ID_APP_ABOUT, ID_APP_EXIT,
                        ID_HELP_INDEX, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        const std::string prompt = LoadString(id);
        const auto lineBreak = prompt.find('\n');
        // Must hold before the position is used: npos + 1 wraps round to 0 and would make the
        // checks below meaningless.
        ASSERT_NE(lineBreak, std::string::npos) << id;
        EXPECT_GT(lineBreak, 0u) << id;
        // Something must follow the break. In "Clear Mail Windows\nClear Mail Window" the break is
        // at 18 and the size is 36, so 19 < 36 holds; a prompt ending in its break would give
        // equal numbers.
        EXPECT_LT(lineBreak + 1, prompt.size()) << id;
        // A second break would leave it open where the tool tip ends.
        EXPECT_EQ(prompt.find('\n', lineBreak + 1), std::string::npos) << id;
    }
}

}  // namespace
