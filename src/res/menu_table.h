// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the program's menus as data: the main menu (resource 1) and the two pop-ups
// of resource 2001 (the tray pop-up and the list view's right-click pop-up). Front ends build
// their menus from these lists, so every front end shows the same items in the same order.
#pragma once

#include <span>

#include "platform/window_types.h"

enum class EMenuItem : unsigned char {
    COMMAND,      // nCommand with the text nTextId
    SEPARATOR,    // a dividing line
    POPUP_BEGIN,  // a submenu titled nTextId; its items follow up to the matching POPUP_END
    POPUP_END,
};

struct SMenuItem {
    EMenuItem eKind = EMenuItem::SEPARATOR;
    UINT nCommand = 0;
    UINT nTextId = 0;
};

// Main menu: "&File", "&Mail", "&View" and "&Help", each a POPUP_BEGIN ... POPUP_END group.
std::span<const SMenuItem> MainMenuItems();

// The tray pop-up (the first pop-up of resource 2001), without its own title; the title to
// show it under is IDS_MENU_TRAY_TITLE.
std::span<const SMenuItem> TrayMenuItems();

// The list view's right-click pop-up (the second pop-up of resource 2001).
std::span<const SMenuItem> ListMenuItems();
