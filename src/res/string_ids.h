// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the numbered status and message texts. Code passes these numbers around (to the frame,
// to message boxes) and loads the text only where it is shown, through LoadString.
#pragma once

#include "platform/window_types.h"

// The caption of every message box, the first part of the main window caption, and a level of
// the settings path.
inline constexpr UINT IDS_APP_NAME = 57344;

// Title while no check has ended since the list was last emptied.
inline constexpr UINT IDS_MAIL_NOT_CHECKED = 20002;
inline constexpr UINT IDS_ERR_LOOKUP_CANCEL = 20003;
inline constexpr UINT IDS_ERR_LOOKUP_LAUNCH = 20004;
inline constexpr UINT IDS_LOOKUP_LAUNCHED = 20005;
inline constexpr UINT IDS_UPDATE_CANCELLED = 20007;
inline constexpr UINT IDS_ERR_LOOKUP = 20008;
inline constexpr UINT IDS_CANCEL_IN_PROGRESS = 20009;
inline constexpr UINT IDS_NO_MESSAGES = 20010;
// Format: one %d, the message count.
inline constexpr UINT IDS_N_MESSAGES = 20011;
inline constexpr UINT IDS_CONFIRM_EXIT = 20014;
inline constexpr UINT IDS_LOOKUP_DONE = 20015;
inline constexpr UINT IDS_ERR_CREATE_SOCKET = 20016;
inline constexpr UINT IDS_ERR_CONNECT = 20018;
inline constexpr UINT IDS_ERR_SERVER_PROBLEM = 20019;
inline constexpr UINT IDS_ERR_SEND = 20020;
inline constexpr UINT IDS_ERR_RECEIVE = 20021;
inline constexpr UINT IDS_ERR_CONFIG_EMPTY = 20022;
// Caption of the options sheet.
inline constexpr UINT IDS_OPTIONS_CAPTION = 20024;
inline constexpr UINT IDS_ERR_RUN_READER = 20025;
inline constexpr UINT IDS_ERR_USER_REFUSED = 20026;
inline constexpr UINT IDS_ERR_PASS_REFUSED = 20027;
inline constexpr UINT IDS_ERR_STAT_REFUSED = 20028;
inline constexpr UINT IDS_ERR_SPAWN = 20029;
inline constexpr UINT IDS_NEW_MAIL = 20030;
inline constexpr UINT IDS_ERR_OPEN_LOG = 20031;
inline constexpr UINT IDS_PROGRESS_CONNECTING = 20032;
// Progress while the headers of a check are read.
inline constexpr UINT IDS_PROGRESS_LISTING = 20036;
inline constexpr UINT IDS_PROGRESS_SEARCHING = 20037;
inline constexpr UINT IDS_PROGRESS_DELETING = 20038;
// Progress while one message is fetched for the quick view.
inline constexpr UINT IDS_PROGRESS_DOWNLOADING = 20039;
inline constexpr UINT IDS_PROGRESS_DISCONNECTING = 20040;
inline constexpr UINT IDS_PROGRESS_COMPARING = 20041;
inline constexpr UINT IDS_PROGRESS_SIZES = 20042;
inline constexpr UINT IDS_ERR_PLAY_SOUND = 20043;
inline constexpr UINT IDS_ERR_DELETE = 20044;
inline constexpr UINT IDS_NOT_CONNECTED = 20045;
inline constexpr UINT IDS_DIALLING = 20046;
inline constexpr UINT IDS_ERR_NOT_FOUND = 20047;
// Hang-up questions after a check on a line the program dialled. 20048 takes %1, the count.
inline constexpr UINT IDS_ASK_HANGUP_DONE = 20048;
inline constexpr UINT IDS_ASK_HANGUP_ERROR = 20049;
inline constexpr UINT IDS_ASK_HANGUP_CANCELLED = 20050;
// Web addresses opened by the Help menu.
inline constexpr UINT IDS_URL_HOME = 20052;
inline constexpr UINT IDS_URL_FAQ = 20053;
inline constexpr UINT IDS_URL_DOWNLOAD = 20054;
inline constexpr UINT IDS_UPDATING = 20056;
inline constexpr UINT IDS_TRANSFER_CANCELLED = 20058;
inline constexpr UINT IDS_MAILBOX_CLEARED = 20059;
// Followed by one space and the address when the browser could not be started.
inline constexpr UINT IDS_POINT_BROWSER = 20060;
inline constexpr UINT IDS_ERR_DIAL = 20061;
inline constexpr UINT IDS_ERR_TLS = 20062;
inline constexpr UINT IDS_ERR_NO_STLS = 20063;
// The watchdog ended a conversation that never finished.
inline constexpr UINT IDS_ERR_NO_ANSWER = 20090;
// A server name, user name or password holding a line break or another control character.
inline constexpr UINT IDS_ERR_LINE_BREAK = 20091;
// The desktop notification's first line: one new message, or "%d" of them.
inline constexpr UINT IDS_ONE_NEW_MESSAGE = 20130;
inline constexpr UINT IDS_N_NEW_MESSAGES = 20131;
// The count of the new messages the notification does not name ("%d").
inline constexpr UINT IDS_AND_MORE = 20132;
// Followed by a space and the reason, once per run: the mailbox store cannot be used.
inline constexpr UINT IDS_ERR_STORE = 20133;
// A check waits for another process's check of the same mailbox to end.
inline constexpr UINT IDS_PROGRESS_WAITING_STORE = 20134;

// Texts of the main window outside the dialogs: the status bar's key indicators, the list
// view's size format and overflow row, and the box shown when a web address is missing.
inline constexpr UINT IDS_INDICATOR_CAPS = 32100;
inline constexpr UINT IDS_INDICATOR_NUM = 32101;
inline constexpr UINT IDS_INDICATOR_SCROLL = 32102;
inline constexpr UINT IDS_LIST_SIZE_FORMAT = 32110;
inline constexpr UINT IDS_LIST_TOO_MANY_ROWS = 32111;
inline constexpr UINT IDS_INTERNAL_ERROR = 32120;

// Texts of a notifier living in the desktop's tray: the singular count, the error kept with
// the time of the last good check, the tray's first item, the first close to the tray, the
// list's placeholders and the account the password prompt asks for.
inline constexpr UINT IDS_ONE_MESSAGE = 32160;
inline constexpr UINT IDS_LAST_SUCCESS = 32161;
inline constexpr UINT IDS_TRAY_SHOW = 32162;
inline constexpr UINT IDS_TRAY_HIDE = 32163;
inline constexpr UINT IDS_KEEPS_WATCHING = 32164;
inline constexpr UINT IDS_NOT_SET_UP = 32165;
inline constexpr UINT IDS_SET_UP_BUTTON = 32166;
inline constexpr UINT IDS_LIST_EMPTY = 32167;
inline constexpr UINT IDS_PASSWORD_FOR = 32168;
// Signing in beyond USER and PASS.
inline constexpr UINT IDS_ERR_SIGN_IN_LATER = 32180;
inline constexpr UINT IDS_ERR_SIGN_IN_REFUSED = 32181;
inline constexpr UINT IDS_ERR_NO_SIGN_IN_METHOD = 32182;
inline constexpr UINT IDS_ERR_SECRET = 32183;
inline constexpr UINT IDS_ERR_SASL = 32184;
inline constexpr UINT IDS_ERR_TOKEN_REFUSED = 32185;
inline constexpr UINT IDS_SIGN_IN_WAITS = 32186;
inline constexpr UINT IDS_SIGNING_IN = 32187;  // %s: the sign-in as the log shows it
inline constexpr UINT IDS_ASK_SIGN_IN_AGAIN = 32188;

// The message as the quick view and --view show it: the mark where the fetched lines end
// before the message does, and the line naming an attachment ("Attachment: %s"), its size
// in bytes ("%s bytes"), and the name of one without a name.
inline constexpr UINT IDS_MESSAGE_CONTINUES = 32190;
inline constexpr UINT IDS_ATTACHMENT_LINE = 32191;
inline constexpr UINT IDS_ATTACHMENT_BYTES = 32192;
inline constexpr UINT IDS_ATTACHMENT_UNNAMED = 32193;

// Texts of a notifier that watches by itself: the close to the tray with automatic checking
// off, the "Checking" page's word on it, the hint to an authority of the server's own, the
// unseen count of the tray's tip, the error area's button, the About box's lines and the
// printout's heading.
inline constexpr UINT IDS_TRAY_NOT_WATCHING = 32200;
inline constexpr UINT IDS_CHK_AUTO_OFF = 32201;
inline constexpr UINT IDS_CA_FILE_HINT = 32202;
inline constexpr UINT IDS_ONE_UNSEEN = 32203;
inline constexpr UINT IDS_N_UNSEEN = 32204;
inline constexpr UINT IDS_DISMISS = 32205;
inline constexpr UINT IDS_ABOUT_LICENCE = 32206;
inline constexpr UINT IDS_ABOUT_LIBRARIES = 32207;
inline constexpr UINT IDS_PRINT_HEADING = 32208;
inline constexpr UINT IDS_INTERVAL_MINUTES = 32209;
inline constexpr UINT IDS_INTERVAL_ONE_MINUTE = 32210;
inline constexpr UINT IDS_INTERVAL_SECONDS = 32211;
inline constexpr UINT IDS_INTERVAL_ONE_SECOND = 32212;
