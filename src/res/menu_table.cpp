// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/menu_table.h"

#include <array>

#include "res/command_ids.h"
#include "res/menu_ids.h"

namespace {

// Builds three menus as flat constant arrays of items and hands them out as read-only spans. Small
// constexpr helpers fill the fields a kind of item uses and set the others to 0. Nesting is
// expressed by order alone, so whoever reads a list must walk it from front to back and keep track
// of the depth. The arrays have static storage, so the spans stay valid for the whole run.
constexpr SMenuItem Command(UINT command, UINT text) {
    return SMenuItem{EMenuItem::COMMAND, command, text};
}
constexpr SMenuItem Separator() {
    return SMenuItem{EMenuItem::SEPARATOR, 0, 0};
}
constexpr SMenuItem Popup(UINT text) {
    return SMenuItem{EMenuItem::POPUP_BEGIN, 0, text};
}
// Carries no id, so it closes the innermost open submenu; each Popup() needs exactly one, or later
// items land at the wrong depth.
constexpr SMenuItem PopupEnd() {
    return SMenuItem{EMenuItem::POPUP_END, 0, 0};
}

// Help goes two levels deep: the PopupEnd() after the web page commands returns from depth 2 to 1,
// the last one to 0. The Check slot is listed in its idle form; ID_MAIL_STOP has no entry.
constexpr std::array MAIN_MENU{
    Popup(IDS_MENU_FILE),
    Command(ID_FILE_CLEAR_MAIL, IDS_MENU_CLEAR_MAIL),
    Separator(),
    Command(ID_FILE_PRINT, IDS_MENU_PRINT),
    Command(ID_FILE_PRINT_PREVIEW, IDS_MENU_PRINT_PREVIEW),
    Separator(),
    Command(ID_APP_EXIT, IDS_MENU_EXIT),
    PopupEnd(),

    Popup(IDS_MENU_MAIL),
    Command(ID_MAIL_OPTIONS, IDS_MENU_OPTIONS),
    Command(ID_MAIL_NOTIFY, IDS_MENU_ENABLE_NOTIFY),
    Command(ID_MAIL_CHECK, IDS_MENU_CHECK),
    Separator(),
    Command(ID_MAIL_RUN_READER, IDS_MENU_RUN_READER),
    Separator(),
    Command(ID_MAIL_DELETE_SELECTED, IDS_MENU_DELETE_SELECTED),
    Command(ID_MAIL_VIEW_SELECTED, IDS_MENU_VIEW_SELECTED),
    PopupEnd(),

    Popup(IDS_MENU_VIEW),
    Command(ID_VIEW_HIDE, IDS_MENU_HIDE),
    Separator(),
    Command(ID_VIEW_TOOLBAR, IDS_MENU_TOOLBAR),
    Command(ID_VIEW_STATUS_BAR, IDS_MENU_STATUS_BAR),
    Separator(),
    Command(ID_VIEW_LIST_FONT, IDS_MENU_LIST_FONT),
    PopupEnd(),

    Popup(IDS_MENU_HELP),
    Command(ID_HELP_INDEX, IDS_MENU_HELP_TOPICS),
    Separator(),
    Popup(IDS_MENU_WEB_PAGES),
    Command(ID_HELP_HOME_PAGE, IDS_MENU_HOME_PAGE),
    Command(ID_HELP_FAQ, IDS_MENU_FAQ),
    Command(ID_HELP_DOWNLOAD_PAGE, IDS_MENU_DOWNLOAD_PAGE),
    PopupEnd(),
    Separator(),
    Command(ID_APP_ABOUT, IDS_MENU_ABOUT),
    PopupEnd(),
};

// Shares its command ids with the main menu; only the notify and exit texts differ.
constexpr std::array TRAY_MENU{
    Command(ID_HELP_INDEX, IDS_MENU_HELP_TOPICS),
    Popup(IDS_MENU_WEB_PAGES),
    Command(ID_HELP_HOME_PAGE, IDS_MENU_HOME_PAGE),
    Command(ID_HELP_FAQ, IDS_MENU_FAQ),
    Command(ID_HELP_DOWNLOAD_PAGE, IDS_MENU_DOWNLOAD_PAGE),
    PopupEnd(),
    Command(ID_APP_ABOUT, IDS_MENU_ABOUT),
    Separator(),
    Command(ID_MAIL_OPTIONS, IDS_MENU_OPTIONS),
    Command(ID_MAIL_NOTIFY, IDS_MENU_POPUP_ENABLE_NOTIFY),
    Command(ID_MAIL_CHECK, IDS_MENU_CHECK),
    Separator(),
    Command(ID_MAIL_RUN_READER, IDS_MENU_RUN_READER),
    Separator(),
    Command(ID_APP_EXIT, IDS_MENU_POPUP_EXIT),
};

// Both commands also stand in the main menu, there in the reverse order.
constexpr std::array LIST_MENU{
    Command(ID_MAIL_VIEW_SELECTED, IDS_MENU_VIEW_SELECTED),
    Command(ID_MAIL_DELETE_SELECTED, IDS_MENU_DELETE_SELECTED),
};

}  // namespace

std::span<const SMenuItem> MainMenuItems() {
    return MAIN_MENU;
}

std::span<const SMenuItem> TrayMenuItems() {
    return TRAY_MENU;
}

std::span<const SMenuItem> ListMenuItems() {
    return LIST_MENU;
}
