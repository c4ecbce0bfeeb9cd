// SPDX-License-Identifier: GPL-3.0-or-later
// Command ids shared by the menus, the tool bar and the tray pop-up. The string of the same id
// in the string table is the command's prompt: the status-line text, a line break, and the
// tool tip.
#pragma once

#include "platform/window_types.h"

// Commands of the main window's own.
inline constexpr UINT ID_FILE_CLEAR_MAIL = 101;
inline constexpr UINT ID_MAIL_OPTIONS = 201;
// Toggles automatic checking; its menu text reads "Enable" or "Disable" by the present state.
inline constexpr UINT ID_MAIL_NOTIFY = 202;
// 203 and 204 share one menu slot: Check while idle, Stop while an operation runs.
inline constexpr UINT ID_MAIL_CHECK = 203;
inline constexpr UINT ID_MAIL_STOP = 204;
inline constexpr UINT ID_VIEW_HIDE = 301;
inline constexpr UINT ID_MAIL_RUN_READER = 401;
inline constexpr UINT ID_MAIL_VIEW_SELECTED = 402;
inline constexpr UINT ID_MAIL_DELETE_SELECTED = 403;
inline constexpr UINT ID_HELP_HOME_PAGE = 409;
inline constexpr UINT ID_HELP_FAQ = 410;
inline constexpr UINT ID_HELP_DOWNLOAD_PAGE = 411;
// Chooses the list's font.
inline constexpr UINT ID_VIEW_LIST_FONT = 412;

// Commands with the framework's classic numbers.
// Printing the list and its preview, which the window carries out itself.
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57608;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_HELP_INDEX = 57666;
// What F1 sends; handled exactly like ID_HELP_INDEX.
inline constexpr UINT ID_HELP_KEY = 57669;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;
