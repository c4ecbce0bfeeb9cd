// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/menu_table.h"

#include <gtest/gtest.h>

#include <string>

#include "res/string_table.h"

namespace {

// Writes a menu as one line: items separated by "|", a separator as "-", a submenu as
// "Title(...)", a command as its text and "=id".
std::string Render(std::span<const SMenuItem> items) {
    std::string out;
    bool first = true;
    for (const SMenuItem& item : items) {
        // Handled before the "|" is written, so no bar stands in front of ")". Clearing first
        // gives the next item after the submenu its bar, as in "...)|&Mail(".
        if (item.eKind == EMenuItem::POPUP_END) {
            out += ")";
            first = false;
            continue;
        }
        if (!first) {
            out += "|";
        }
        first = false;
        switch (item.eKind) {
            case EMenuItem::SEPARATOR:
                out += "-";
                break;
            case EMenuItem::POPUP_BEGIN:
                out += LoadString(item.nTextId) + "(";
                // The submenu's first item follows "(" directly, without a bar. The flag needs no
                // stack, because the end of a submenu sets it back.
                first = true;
                break;
            case EMenuItem::COMMAND:
                out += LoadString(item.nTextId) + "=" + std::to_string(item.nCommand);
                break;
            case EMenuItem::POPUP_END:
                break;
        }
    }
    return out;
}

TEST(MenuTableTest, MainMenuHasItsFourPopups) {
    // Four popups stand at the top level; the web pages popup is nested inside Help, so its
    // closing bracket is followed by more Help items.
    EXPECT_EQ(Render(MainMenuItems()),
              "&File(&Clear Mail Window=101|-|&Print...=57607|Print Pre&view=57608|-|E&xit=57665)|"
              "&Mail(&Mail Options=201|&Enable Notify=202|&Check Mail=203|-|"
              "&Run External Reader=401|-|&Delete Selected Mail=403|&View Selected Mail=402)|"
              "&View(&Hide Larkbell=301|-|&Toolbar=59392|&Status Bar=59393|-|"
              "&List View Font=412)|"
              "&Help(&Help Topics=57666|-|World-Wide Web Pages(&Home Page=409|"
              "&Frequently Asked Question=410|&Download Page=411)|-|&About Larkbell=57664)");
}

TEST(MenuTableTest, TrayMenuUsesItsOwnSpellings) {
    // The commands share their numbers with the main menu, but the texts may differ: 202 is
    // "E&nable Notify" here and "&Enable Notify" there.
    EXPECT_EQ(Render(TrayMenuItems()),
              "&Help Topics=57666|World-Wide Web Pages(&Home Page=409|"
              "&Frequently Asked Question=410|&Download Page=411)|&About Larkbell=57664|-|"
              "&Mail Options=201|E&nable Notify=202|&Check Mail=203|-|"
              "&Run External Reader=401|-|&Exit Larkbell=57665");
}

TEST(MenuTableTest, ListMenuOffersViewAndDelete) {
    // Same texts and numbers as in the Mail popup, in the opposite order.
    EXPECT_EQ(Render(ListMenuItems()), "&View Selected Mail=402|&Delete Selected Mail=403");
}

}  // namespace
