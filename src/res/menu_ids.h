// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the menu texts: the main menu, the tray pop-up and the list view's pop-up. Some
// commands read differently in the pop-up than in the main menu, so texts have ids of their
// own rather than borrowing the command's.
#pragma once

#include "platform/window_types.h"

inline constexpr UINT IDS_MENU_FILE = 30001;
inline constexpr UINT IDS_MENU_CLEAR_MAIL = 30002;
inline constexpr UINT IDS_MENU_EXIT = 30003;
inline constexpr UINT IDS_MENU_PRINT = 30004;
inline constexpr UINT IDS_MENU_PRINT_PREVIEW = 30005;

inline constexpr UINT IDS_MENU_MAIL = 30010;
inline constexpr UINT IDS_MENU_OPTIONS = 30011;
inline constexpr UINT IDS_MENU_ENABLE_NOTIFY = 30012;
inline constexpr UINT IDS_MENU_DISABLE_NOTIFY = 30013;
inline constexpr UINT IDS_MENU_CHECK = 30014;
inline constexpr UINT IDS_MENU_STOP = 30015;
inline constexpr UINT IDS_MENU_RUN_READER = 30016;
inline constexpr UINT IDS_MENU_DELETE_SELECTED = 30017;
inline constexpr UINT IDS_MENU_VIEW_SELECTED = 30018;

inline constexpr UINT IDS_MENU_VIEW = 30020;
inline constexpr UINT IDS_MENU_HIDE = 30021;
inline constexpr UINT IDS_MENU_TOOLBAR = 30022;
inline constexpr UINT IDS_MENU_STATUS_BAR = 30023;
inline constexpr UINT IDS_MENU_LIST_FONT = 30024;

inline constexpr UINT IDS_MENU_HELP = 30030;
inline constexpr UINT IDS_MENU_HELP_TOPICS = 30031;
inline constexpr UINT IDS_MENU_WEB_PAGES = 30032;
inline constexpr UINT IDS_MENU_HOME_PAGE = 30033;
inline constexpr UINT IDS_MENU_FAQ = 30034;
inline constexpr UINT IDS_MENU_DOWNLOAD_PAGE = 30035;
inline constexpr UINT IDS_MENU_ABOUT = 30036;

// The tray pop-up's own spellings, and the pop-up's title where it is shown as a submenu.
inline constexpr UINT IDS_MENU_POPUP_ENABLE_NOTIFY = 30040;
inline constexpr UINT IDS_MENU_POPUP_EXIT = 30041;
inline constexpr UINT IDS_MENU_TRAY_TITLE = 30042;
