// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates, their control ids, and the ids of the texts the dialogs show (captions,
// labels, group boxes, buttons, file filters and the validation messages of the pages). The
// control ids are also the keys of the control help tables, so they keep their classic
// numbers; two pages reuse a number for different controls.
#pragma once

#include "platform/window_types.h"

// Dialog templates.
inline constexpr UINT IDD_OPT_CHECKING = 125;
inline constexpr UINT IDD_OPT_POP3 = 126;
inline constexpr UINT IDD_OPT_NOTIFY = 127;
inline constexpr UINT IDD_OPT_OTHER = 128;
inline constexpr UINT IDD_DELETE = 129;
inline constexpr UINT IDD_LOGIN = 131;
inline constexpr UINT IDD_ABOUT = 1001;
inline constexpr UINT IDD_OPT_MAIL_READER = 1005;
inline constexpr UINT IDD_QUICK_VIEW = 1007;
inline constexpr UINT IDD_OPT_REMOTE_ACCESS = 1008;
inline constexpr UINT IDD_PASSWORD = 20072;

// Buttons of the options sheet besides OK (1) and Cancel (2). Its Help button carries the
// F1 command id.
inline constexpr UINT IDC_SHEET_APPLY = 59904;
inline constexpr UINT IDC_SHEET_HELP = 57669;

// Delete confirmation and quick view.
inline constexpr UINT IDC_MAIL_FROM = 10024;
inline constexpr UINT IDC_MAIL_DATE = 10025;
inline constexpr UINT IDC_MAIL_SUBJECT = 10026;
inline constexpr UINT IDC_MAIL_SIZE = 10027;
inline constexpr UINT IDC_QUICK_BODY = 10028;
inline constexpr UINT IDC_QUICK_HEADER = 10045;
// The quick view's switch between the message as read and its source.
inline constexpr UINT IDC_QUICK_SOURCE = 10095;
// The delete dialog ends with these (Yes and No of a message box).
inline constexpr UINT IDC_DELETE_CONFIRM = 6;
inline constexpr UINT IDC_DELETE_CANCEL = 7;

// Page "POP3 Server".
inline constexpr UINT IDC_POP_SERVER = 10001;
inline constexpr UINT IDC_POP_PASSWORD = 10002;
inline constexpr UINT IDC_POP_LOGIN = 10003;
inline constexpr UINT IDC_POP_ASK_AT_STARTUP = 10018;
inline constexpr UINT IDC_POP_ASK_ALWAYS = 10019;
inline constexpr UINT IDC_POP_SAVE_PASSWORD = 10020;

// Page "Checking".
inline constexpr UINT IDC_CHK_MINUTES = 10004;
inline constexpr UINT IDC_CHK_SECONDS = 10005;
inline constexpr UINT IDC_CHK_AUTO = 10006;
inline constexpr UINT IDC_CHK_ON_STARTUP = 10011;
inline constexpr UINT IDC_CHK_START_HIDDEN = 10043;
inline constexpr UINT IDC_CHK_REMEMBER = 10130;

// Page "Notify".
inline constexpr UINT IDC_NOT_BEEP = 10007;
inline constexpr UINT IDC_NOT_PLAY_WAVE = 10008;
inline constexpr UINT IDC_NOT_WAVE_FILE = 10009;
inline constexpr UINT IDC_NOT_BROWSE = 10010;
inline constexpr UINT IDC_NOT_MESSAGE_BOX = 10012;
inline constexpr UINT IDC_NOT_PLAY = 10029;

// Page "Other Settings".
inline constexpr UINT IDC_OTH_ERROR_BOX = 10012;
inline constexpr UINT IDC_OTH_LOGGING = 10013;
inline constexpr UINT IDC_OTH_LOG_FILE = 10014;
inline constexpr UINT IDC_OTH_BROWSE = 10015;
inline constexpr UINT IDC_OTH_VERBOSE = 10030;
inline constexpr UINT IDC_OTH_RESET_LOG = 10031;
inline constexpr UINT IDC_OTH_CLOSE_TO_TRAY = 10050;
inline constexpr UINT IDC_OTH_AUTOSTART = 10051;

// Page "Mail Reader".
inline constexpr UINT IDC_RDR_BROWSE_READER = 10018;
inline constexpr UINT IDC_RDR_READER = 10019;
inline constexpr UINT IDC_RDR_PROGRAM = 10020;
inline constexpr UINT IDC_RDR_BROWSE_PROGRAM = 10021;
inline constexpr UINT IDC_RDR_SPAWN = 10022;
inline constexpr UINT IDC_RDR_NOT_FIRST = 10023;

// Page "Remote Access".
inline constexpr UINT IDC_RAS_MONITOR = 10033;
inline constexpr UINT IDC_RAS_ENTRIES = 10034;
inline constexpr UINT IDC_RAS_NEW_ENTRY = 10035;
inline constexpr UINT IDC_RAS_EDIT_ENTRY = 10036;
inline constexpr UINT IDC_RAS_LOG_ON_AS = 10037;
inline constexpr UINT IDC_RAS_DIAL_IN = 10040;
inline constexpr UINT IDC_RAS_ASK_DISCONNECT = 10041;
inline constexpr UINT IDC_RAS_INTERVAL = 10042;

// Login dialog of the Remote Access page.
inline constexpr UINT IDC_LOGIN_USER = 10046;
inline constexpr UINT IDC_LOGIN_PASSWORD = 10047;

// Password prompt.
inline constexpr UINT IDC_PWD_PASSWORD = 1000;
inline constexpr UINT IDC_PWD_INTRO = 1010;

// About box: the program line.
inline constexpr UINT IDC_ABOUT_PROGRAM = 10053;

// Texts shared by several dialogs.
inline constexpr UINT IDS_DLG_OK = 31001;
inline constexpr UINT IDS_DLG_CANCEL = 31002;
inline constexpr UINT IDS_DLG_APPLY = 31003;
inline constexpr UINT IDS_DLG_HELP = 31004;
// Labels of the mail fields in the delete confirmation and the quick view.
inline constexpr UINT IDS_DLG_MAIL_FROM = 31010;
inline constexpr UINT IDS_DLG_MAIL_DATE = 31011;
inline constexpr UINT IDS_DLG_MAIL_SUBJECT = 31012;
inline constexpr UINT IDS_DLG_MAIL_SIZE = 31013;
// Validation messages of the pages' edit boxes; %1 and %2 are the limits.
inline constexpr UINT IDS_DLG_ENTER_INTEGER = 31020;
inline constexpr UINT IDS_DLG_ENTER_INTEGER_RANGE = 31021;
inline constexpr UINT IDS_DLG_ENTER_AT_MOST = 31022;
inline constexpr UINT IDS_DLG_ENTER_POSITIVE = 31023;

// Delete confirmation.
inline constexpr UINT IDS_DELETE_CAPTION = 31100;
inline constexpr UINT IDS_DELETE_WARNING = 31101;
inline constexpr UINT IDS_DELETE_CONFIRM = 31102;
inline constexpr UINT IDS_DELETE_CANCEL = 31103;

// Quick view.
inline constexpr UINT IDS_QUICK_CAPTION = 31150;
inline constexpr UINT IDS_QUICK_OK = 31151;
inline constexpr UINT IDS_QUICK_SOURCE = 31152;

// Page "POP3 Server".
inline constexpr UINT IDS_POP_CAPTION = 31200;
inline constexpr UINT IDS_POP_GROUP_SERVER = 31201;
inline constexpr UINT IDS_POP_LOGIN = 31202;
inline constexpr UINT IDS_POP_PASSWORD = 31203;
inline constexpr UINT IDS_POP_SERVER = 31204;
inline constexpr UINT IDS_POP_GROUP_PASSWORD = 31205;
inline constexpr UINT IDS_POP_ASK_ALWAYS = 31206;
inline constexpr UINT IDS_POP_ASK_AT_STARTUP = 31207;
inline constexpr UINT IDS_POP_SAVE_PASSWORD = 31208;

// Page "Checking". The interval line reads: CHECK_EVERY [minutes] MINUTES_AND [seconds] SECONDS.
inline constexpr UINT IDS_CHK_CAPTION = 31300;
inline constexpr UINT IDS_CHK_GROUP_STARTUP = 31301;
inline constexpr UINT IDS_CHK_ON_STARTUP = 31302;
inline constexpr UINT IDS_CHK_START_HIDDEN = 31303;
inline constexpr UINT IDS_CHK_GROUP_AUTO = 31304;
inline constexpr UINT IDS_CHK_AUTO = 31305;
inline constexpr UINT IDS_CHK_CHECK_EVERY = 31306;
inline constexpr UINT IDS_CHK_MINUTES_AND = 31307;
inline constexpr UINT IDS_CHK_SECONDS = 31308;
inline constexpr UINT IDS_CHK_REMEMBER = 31330;

// Page "Notify", with the file dialog of its Browse button.
inline constexpr UINT IDS_NOT_CAPTION = 31400;
inline constexpr UINT IDS_NOT_GROUP_SOUND = 31401;
inline constexpr UINT IDS_NOT_PLAY_WAVE = 31402;
inline constexpr UINT IDS_NOT_PLAY = 31403;
inline constexpr UINT IDS_NOT_BROWSE = 31404;
inline constexpr UINT IDS_NOT_GROUP_UNDER_EQUIPPED = 31405;
inline constexpr UINT IDS_NOT_BEEP = 31406;
inline constexpr UINT IDS_NOT_MESSAGE_BOX = 31407;
inline constexpr UINT IDS_NOT_FILTER_NAME = 31408;
inline constexpr UINT IDS_NOT_FILTER_PATTERN = 31409;
inline constexpr UINT IDS_NOT_BROWSE_TITLE = 31410;

// Page "Other Settings", with the file dialog of its Browse button.
inline constexpr UINT IDS_OTH_CAPTION = 31500;
inline constexpr UINT IDS_OTH_GROUP_LOGGING = 31501;
inline constexpr UINT IDS_OTH_LOGGING = 31502;
inline constexpr UINT IDS_OTH_VERBOSE = 31503;
inline constexpr UINT IDS_OTH_RESET_LOG = 31504;
inline constexpr UINT IDS_OTH_BROWSE = 31505;
inline constexpr UINT IDS_OTH_GROUP_UI = 31506;
inline constexpr UINT IDS_OTH_ERROR_BOX = 31507;
inline constexpr UINT IDS_OTH_FILTER_NAME = 31508;
inline constexpr UINT IDS_OTH_FILTER_PATTERN = 31509;
inline constexpr UINT IDS_OTH_BROWSE_TITLE = 31510;
inline constexpr UINT IDS_OTH_CLOSE_TO_TRAY = 31511;
inline constexpr UINT IDS_OTH_AUTOSTART = 31512;

// Page "Mail Reader", with the file dialogs of its two Browse buttons.
inline constexpr UINT IDS_RDR_CAPTION = 31600;
inline constexpr UINT IDS_RDR_GROUP_READER = 31601;
inline constexpr UINT IDS_RDR_BROWSE_READER = 31602;
inline constexpr UINT IDS_RDR_GROUP_PAGING = 31603;
inline constexpr UINT IDS_RDR_SPAWN = 31604;
inline constexpr UINT IDS_RDR_NOT_FIRST = 31605;
inline constexpr UINT IDS_RDR_BROWSE_PROGRAM = 31606;
inline constexpr UINT IDS_RDR_FILTER_NAME = 31607;
inline constexpr UINT IDS_RDR_FILTER_PATTERN = 31608;
inline constexpr UINT IDS_RDR_BROWSE_READER_TITLE = 31609;
inline constexpr UINT IDS_RDR_BROWSE_PROGRAM_TITLE = 31610;
// The Browse menu of the mail reader: "Other..." after the installed mail programs.
inline constexpr UINT IDS_RDR_OTHER = 31611;

// Password prompt. Its caption is the application name.
inline constexpr UINT IDS_PWD_INTRO = 31700;
inline constexpr UINT IDS_PWD_LABEL = 31701;

// Page "Remote Access".
inline constexpr UINT IDS_RAS_CAPTION = 31800;
inline constexpr UINT IDS_RAS_GROUP_OPTIONS = 31801;
inline constexpr UINT IDS_RAS_MONITOR = 31802;
inline constexpr UINT IDS_RAS_DIAL_IN = 31803;
inline constexpr UINT IDS_RAS_ASK_DISCONNECT = 31804;
inline constexpr UINT IDS_RAS_GROUP_INTERVAL = 31805;
inline constexpr UINT IDS_RAS_MINUTES = 31806;
inline constexpr UINT IDS_RAS_GROUP_SERVICE = 31807;
inline constexpr UINT IDS_RAS_NEW_ENTRY = 31808;
inline constexpr UINT IDS_RAS_EDIT_ENTRY = 31809;
inline constexpr UINT IDS_RAS_LOG_ON_AS = 31810;

// Login dialog of the Remote Access page.
inline constexpr UINT IDS_LOGIN_CAPTION = 31900;
inline constexpr UINT IDS_LOGIN_USER = 31901;
inline constexpr UINT IDS_LOGIN_PASSWORD = 31902;

// About box. The program line is the application name, IDS_ABOUT_PROGRAM_MIDDLE and the
// version text.
inline constexpr UINT IDS_ABOUT_CAPTION = 32000;
inline constexpr UINT IDS_ABOUT_PROGRAM_MIDDLE = 32001;
inline constexpr UINT IDS_ABOUT_DESCRIPTION = 32002;
