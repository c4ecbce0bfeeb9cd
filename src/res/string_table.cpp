// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/string_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

#include "build_config.h"
#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/menu_ids.h"
#include "res/string_ids.h"
#include "res/translation.h"

namespace {

// Keeps the program's texts in one constant table ordered by number, and answers lookups in it. A
// lookup finds the source text by binary search; the loading call then passes that text through
// the translation catalogue and hands back a string of its own. The search relies on the id order,
// which a compile-time check over neighbouring entries proves before the program can be built.
// Nothing here changes at run time, but loaded texts depend on the catalogue: a text loaded before
// the catalogue is set comes back in the source language and stays so in the caller's copy.
struct SStringEntry {
    // The sort key of the table. It comes first because the entries fill the two members by
    // position. A negative id constant would not compile inside the braces, since that is a
    // narrowing conversion to unsigned. Two constants with different names but the same number
    // count as the same id here, because only the number is compared.
    unsigned nId;
    // The source text, which also serves as the key for its translation: rewording it here loses
    // the translation filed under the old wording until the catalogues are updated, and the new
    // source text is shown meanwhile. The view owns nothing and points at the characters given in
    // the table. For a text given as a plain literal it ends at the first zero byte, so such a
    // text cannot contain one.
    std::string_view strText;
};

// Kept in increasing id order: lookups search it by halves, and the order check below turns
// a duplicate or misplaced id into a compile error.
constexpr std::array STRINGS{
    // Command prompts: the status-line text, a line break, the tool tip.
    SStringEntry{ID_FILE_CLEAR_MAIL,
                 QT_TRANSLATE_NOOP("StringTable", "Clear Mail Windows\nClear Mail Window")},
    SStringEntry{ID_MAIL_OPTIONS,
                 QT_TRANSLATE_NOOP("StringTable", "Change Larkbell options\nOptions")},
    SStringEntry{ID_MAIL_NOTIFY,
                 QT_TRANSLATE_NOOP("StringTable", "Enable Notify\nToggle Larkbell AutoCheck")},
    SStringEntry{ID_MAIL_CHECK,
                 QT_TRANSLATE_NOOP("StringTable", "Check for new mail on server\nCheck Mail")},
    SStringEntry{ID_MAIL_STOP, QT_TRANSLATE_NOOP("StringTable",
                                                 "Interrupt Mail transfer\nStop current transfer")},
    SStringEntry{
        ID_VIEW_HIDE,
        QT_TRANSLATE_NOOP("StringTable", "Hide Larkbell Main Window\nHide Larkbell Window")},
    SStringEntry{
        ID_MAIL_RUN_READER,
        QT_TRANSLATE_NOOP("StringTable", "Run External Mail Reader\nRun External Mail Reader")},
    SStringEntry{ID_MAIL_VIEW_SELECTED,
                 QT_TRANSLATE_NOOP("StringTable", "View Selected Mail\nView Selected Mail")},
    SStringEntry{ID_MAIL_DELETE_SELECTED,
                 QT_TRANSLATE_NOOP("StringTable", "Delete Selected Mail\nDelete Selected Mail")},
    SStringEntry{ID_VIEW_LIST_FONT,
                 QT_TRANSLATE_NOOP("StringTable", "Choose List View Font\nChoose List View Font")},

    // Status and message texts.
    SStringEntry{IDS_MAIL_NOT_CHECKED, QT_TRANSLATE_NOOP("StringTable", "Mail not checked yet")},
    SStringEntry{IDS_ERR_LOOKUP_CANCEL,
                 QT_TRANSLATE_NOOP("StringTable", "Error: Host name lookup (DNS) cancel failed")},
    SStringEntry{IDS_ERR_LOOKUP_LAUNCH,
                 QT_TRANSLATE_NOOP("StringTable", "Error: Host name lookup (DNS) launch failed")},
    SStringEntry{
        IDS_LOOKUP_LAUNCHED,
        QT_TRANSLATE_NOOP("StringTable", "Updating mail: Host name lookup (DNS) launched")},
    SStringEntry{IDS_UPDATE_CANCELLED,
                 QT_TRANSLATE_NOOP("StringTable", "Mail update cancelled by user's request")},
    SStringEntry{IDS_ERR_LOOKUP,
                 QT_TRANSLATE_NOOP("StringTable", "Error: Host name lookup (DNS) failed")},
    SStringEntry{IDS_CANCEL_IN_PROGRESS,
                 QT_TRANSLATE_NOOP("StringTable", "Cancel update in progress")},
    SStringEntry{IDS_NO_MESSAGES, QT_TRANSLATE_NOOP("StringTable", "No Messages in Box")},
    SStringEntry{IDS_N_MESSAGES, QT_TRANSLATE_NOOP("StringTable", "%d Messages in Box")},
    SStringEntry{
        IDS_CONFIRM_EXIT,
        QT_TRANSLATE_NOOP("StringTable", "Mail is being transfered, do you really want to exit ?")},
    SStringEntry{
        IDS_LOOKUP_DONE,
        QT_TRANSLATE_NOOP("StringTable", "Updating Mail: Host name lookup (DNS) succesfull")},
    SStringEntry{IDS_ERR_CREATE_SOCKET,
                 QT_TRANSLATE_NOOP("StringTable", "Error: could not create socket")},
    SStringEntry{IDS_ERR_CONNECT,
                 QT_TRANSLATE_NOOP("StringTable", "Error: connection to POP3 server impossible")},
    SStringEntry{IDS_ERR_SERVER_PROBLEM,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 server said there is a problem")},
    SStringEntry{IDS_ERR_SEND,
                 QT_TRANSLATE_NOOP("StringTable", "Error: could not send through socket")},
    SStringEntry{IDS_ERR_RECEIVE,
                 QT_TRANSLATE_NOOP("StringTable", "Error: problem while receiving through socket")},
    SStringEntry{IDS_ERR_CONFIG_EMPTY,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Config Error: Server Name, User Name or Password fields cannot be empty")},
    SStringEntry{IDS_OPTIONS_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Options for Larkbell")},
    SStringEntry{IDS_ERR_RUN_READER,
                 QT_TRANSLATE_NOOP("StringTable", "Error: I could not run external mail reader")},
    SStringEntry{IDS_ERR_USER_REFUSED,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 Server refused USER ID")},
    SStringEntry{IDS_ERR_PASS_REFUSED,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 Server refused Username/Password")},
    SStringEntry{IDS_ERR_STAT_REFUSED,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 Server refused STAT command")},
    SStringEntry{IDS_ERR_SPAWN,
                 QT_TRANSLATE_NOOP("StringTable", "Error: I could not spawn program on new mail")},
    SStringEntry{IDS_NEW_MAIL, QT_TRANSLATE_NOOP("StringTable", "You have New Mail")},
    SStringEntry{IDS_ERR_OPEN_LOG,
                 QT_TRANSLATE_NOOP("StringTable", "Error: could not open logfile")},
    SStringEntry{IDS_PROGRESS_CONNECTING,
                 QT_TRANSLATE_NOOP("StringTable", "Establishing connection to POP3 Server")},
    SStringEntry{IDS_PROGRESS_LISTING, QT_TRANSLATE_NOOP("StringTable", "Downloading Mail")},
    SStringEntry{IDS_PROGRESS_SEARCHING, QT_TRANSLATE_NOOP("StringTable", "Searching Mail")},
    SStringEntry{IDS_PROGRESS_DELETING, QT_TRANSLATE_NOOP("StringTable", "Deleting Mail")},
    SStringEntry{IDS_PROGRESS_DOWNLOADING, QT_TRANSLATE_NOOP("StringTable", "Downloading Mail")},
    SStringEntry{IDS_PROGRESS_DISCONNECTING,
                 QT_TRANSLATE_NOOP("StringTable", "Disconnecting from POP3 Server")},
    SStringEntry{IDS_PROGRESS_COMPARING,
                 QT_TRANSLATE_NOOP("StringTable", "Searching for New Mail")},
    SStringEntry{IDS_PROGRESS_SIZES, QT_TRANSLATE_NOOP("StringTable", "Getting Mail Sizes")},
    SStringEntry{IDS_ERR_PLAY_SOUND,
                 QT_TRANSLATE_NOOP("StringTable", "Sound could not be played succesfully")},
    SStringEntry{IDS_ERR_DELETE, QT_TRANSLATE_NOOP("StringTable", "Error: mail delete failed")},
    SStringEntry{IDS_NOT_CONNECTED, QT_TRANSLATE_NOOP("StringTable", "Network is not connnected")},
    SStringEntry{IDS_DIALLING,
                 QT_TRANSLATE_NOOP("StringTable", "Connecting to your Internet Provider")},
    SStringEntry{IDS_ERR_NOT_FOUND,
                 QT_TRANSLATE_NOOP("StringTable", "Error: mail could not be found")},
    SStringEntry{IDS_ASK_HANGUP_DONE,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "You have %1 mail in your box !\nShould I disconnect Dial-Up Networking ?")},
    SStringEntry{IDS_ASK_HANGUP_ERROR,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "An error occured!\nShould I disconnect Dial-Up Networking ?")},
    SStringEntry{IDS_ASK_HANGUP_CANCELLED,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Transfer has been canceled !\nShould I disconnect Dial-Up Networking ?")},
    SStringEntry{IDS_URL_HOME, LARKBELL_HOME_PAGE},
    SStringEntry{IDS_URL_FAQ, LARKBELL_FAQ_PAGE},
    SStringEntry{IDS_URL_DOWNLOAD, LARKBELL_DOWNLOAD_PAGE},
    SStringEntry{IDS_UPDATING, QT_TRANSLATE_NOOP("StringTable", "Updating Mail")},
    SStringEntry{IDS_TRANSFER_CANCELLED,
                 QT_TRANSLATE_NOOP("StringTable", "Mail transfer cancelled by user's request")},
    SStringEntry{IDS_MAILBOX_CLEARED, QT_TRANSLATE_NOOP("StringTable", "Mailbox cleared")},
    SStringEntry{IDS_POINT_BROWSER,
                 QT_TRANSLATE_NOOP("StringTable", "Point your Web Browser to: ")},
    SStringEntry{
        IDS_ERR_DIAL,
        QT_TRANSLATE_NOOP("StringTable",
                          "Error: dial in has failed (your provider could be busy or your settings "
                          "incorrect)")},
    SStringEntry{
        IDS_ERR_TLS,
        QT_TRANSLATE_NOOP("StringTable", "Error: secure connection (TLS) to POP3 server failed")},
    SStringEntry{IDS_ERR_NO_STLS,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 server does not support STLS")},
    SStringEntry{IDS_ERR_NO_ANSWER,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 server did not answer in time")},
    SStringEntry{IDS_ERR_LINE_BREAK,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Config Error: Server Name, User Name and Password cannot hold line breaks or "
                     "other control characters")},
    SStringEntry{IDS_ONE_NEW_MESSAGE, QT_TRANSLATE_NOOP("StringTable", "1 new message")},
    SStringEntry{IDS_N_NEW_MESSAGES, QT_TRANSLATE_NOOP("StringTable", "%d new messages")},
    SStringEntry{IDS_AND_MORE, QT_TRANSLATE_NOOP("StringTable", "and %d more")},
    SStringEntry{
        IDS_ERR_STORE,
        QT_TRANSLATE_NOOP("StringTable",
                          "Larkbell cannot remember this mailbox between runs, so mail already "
                          "announced may be announced again. Checks go on. The reason:")},
    SStringEntry{IDS_PROGRESS_WAITING_STORE,
                 QT_TRANSLATE_NOOP("StringTable", "Waiting for Another Check of This Mailbox")},

    // Menu texts.
    SStringEntry{IDS_MENU_FILE, QT_TRANSLATE_NOOP("StringTable", "&File")},
    SStringEntry{IDS_MENU_CLEAR_MAIL, QT_TRANSLATE_NOOP("StringTable", "&Clear Mail Window")},
    SStringEntry{IDS_MENU_EXIT, QT_TRANSLATE_NOOP("StringTable", "E&xit")},
    SStringEntry{IDS_MENU_PRINT, QT_TRANSLATE_NOOP("StringTable", "&Print...")},
    SStringEntry{IDS_MENU_PRINT_PREVIEW, QT_TRANSLATE_NOOP("StringTable", "Print Pre&view")},
    SStringEntry{IDS_MENU_MAIL, QT_TRANSLATE_NOOP("StringTable", "&Mail")},
    SStringEntry{IDS_MENU_OPTIONS, QT_TRANSLATE_NOOP("StringTable", "&Mail Options")},
    SStringEntry{IDS_MENU_ENABLE_NOTIFY, QT_TRANSLATE_NOOP("StringTable", "&Enable Notify")},
    SStringEntry{IDS_MENU_DISABLE_NOTIFY, QT_TRANSLATE_NOOP("StringTable", "&Disable Notify")},
    SStringEntry{IDS_MENU_CHECK, QT_TRANSLATE_NOOP("StringTable", "&Check Mail")},
    SStringEntry{IDS_MENU_STOP, QT_TRANSLATE_NOOP("StringTable", "&Stop Mail Transfer")},
    SStringEntry{IDS_MENU_RUN_READER, QT_TRANSLATE_NOOP("StringTable", "&Run External Reader")},
    SStringEntry{IDS_MENU_DELETE_SELECTED,
                 QT_TRANSLATE_NOOP("StringTable", "&Delete Selected Mail")},
    SStringEntry{IDS_MENU_VIEW_SELECTED, QT_TRANSLATE_NOOP("StringTable", "&View Selected Mail")},
    SStringEntry{IDS_MENU_VIEW, QT_TRANSLATE_NOOP("StringTable", "&View")},
    SStringEntry{IDS_MENU_HIDE, QT_TRANSLATE_NOOP("StringTable", "&Hide Larkbell")},
    SStringEntry{IDS_MENU_TOOLBAR, QT_TRANSLATE_NOOP("StringTable", "&Toolbar")},
    SStringEntry{IDS_MENU_STATUS_BAR, QT_TRANSLATE_NOOP("StringTable", "&Status Bar")},
    SStringEntry{IDS_MENU_LIST_FONT, QT_TRANSLATE_NOOP("StringTable", "&List View Font")},
    SStringEntry{IDS_MENU_HELP, QT_TRANSLATE_NOOP("StringTable", "&Help")},
    SStringEntry{IDS_MENU_HELP_TOPICS, QT_TRANSLATE_NOOP("StringTable", "&Help Topics")},
    SStringEntry{IDS_MENU_WEB_PAGES, QT_TRANSLATE_NOOP("StringTable", "World-Wide Web Pages")},
    SStringEntry{IDS_MENU_HOME_PAGE, QT_TRANSLATE_NOOP("StringTable", "&Home Page")},
    SStringEntry{IDS_MENU_FAQ, QT_TRANSLATE_NOOP("StringTable", "&Frequently Asked Question")},
    SStringEntry{IDS_MENU_DOWNLOAD_PAGE, QT_TRANSLATE_NOOP("StringTable", "&Download Page")},
    SStringEntry{IDS_MENU_ABOUT, QT_TRANSLATE_NOOP("StringTable", "&About Larkbell")},
    SStringEntry{IDS_MENU_POPUP_ENABLE_NOTIFY, QT_TRANSLATE_NOOP("StringTable", "E&nable Notify")},
    SStringEntry{IDS_MENU_POPUP_EXIT, QT_TRANSLATE_NOOP("StringTable", "&Exit Larkbell")},
    SStringEntry{IDS_MENU_TRAY_TITLE, QT_TRANSLATE_NOOP("StringTable", "Larkbell Menu")},

    // Dialog texts shared by several dialogs.
    SStringEntry{IDS_DLG_OK, QT_TRANSLATE_NOOP("StringTable", "OK")},
    SStringEntry{IDS_DLG_CANCEL, QT_TRANSLATE_NOOP("StringTable", "Cancel")},
    SStringEntry{IDS_DLG_APPLY, QT_TRANSLATE_NOOP("StringTable", "&Apply")},
    SStringEntry{IDS_DLG_HELP, QT_TRANSLATE_NOOP("StringTable", "Help")},
    SStringEntry{IDS_DLG_MAIL_FROM, QT_TRANSLATE_NOOP("StringTable", "From:")},
    SStringEntry{IDS_DLG_MAIL_DATE, QT_TRANSLATE_NOOP("StringTable", "Date:")},
    SStringEntry{IDS_DLG_MAIL_SUBJECT, QT_TRANSLATE_NOOP("StringTable", "Subject:")},
    SStringEntry{IDS_DLG_MAIL_SIZE, QT_TRANSLATE_NOOP("StringTable", "Size:")},
    SStringEntry{IDS_DLG_ENTER_INTEGER,
                 QT_TRANSLATE_NOOP("StringTable", "Please enter an integer.")},
    SStringEntry{IDS_DLG_ENTER_INTEGER_RANGE,
                 QT_TRANSLATE_NOOP("StringTable", "Please enter an integer between %1 and %2.")},
    SStringEntry{IDS_DLG_ENTER_AT_MOST,
                 QT_TRANSLATE_NOOP("StringTable", "Please enter no more than %1 characters.")},
    SStringEntry{IDS_DLG_ENTER_POSITIVE,
                 QT_TRANSLATE_NOOP("StringTable", "Please enter a positive integer.")},

    // Delete confirmation and quick view.
    SStringEntry{IDS_DELETE_CAPTION,
                 QT_TRANSLATE_NOOP("StringTable", "Deleting Mail on the POP3 Server")},
    SStringEntry{
        IDS_DELETE_WARNING,
        QT_TRANSLATE_NOOP("StringTable",
                          "The following mail will be permanently destroyed. Please confirm.")},
    SStringEntry{IDS_DELETE_CONFIRM, QT_TRANSLATE_NOOP("StringTable", "&Delete Mail")},
    SStringEntry{IDS_DELETE_CANCEL, QT_TRANSLATE_NOOP("StringTable", "&Cancel")},
    SStringEntry{IDS_QUICK_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Mail Quick View")},
    SStringEntry{IDS_QUICK_OK, QT_TRANSLATE_NOOP("StringTable", "&OK")},
    SStringEntry{IDS_QUICK_SOURCE, QT_TRANSLATE_NOOP("StringTable", "Show &Source")},

    // Options pages.
    SStringEntry{IDS_POP_CAPTION, QT_TRANSLATE_NOOP("StringTable", "POP3 Server")},
    SStringEntry{IDS_POP_GROUP_SERVER, QT_TRANSLATE_NOOP("StringTable", "POP3 Server Settings")},
    SStringEntry{IDS_POP_LOGIN, QT_TRANSLATE_NOOP("StringTable", "&Login")},
    SStringEntry{IDS_POP_PASSWORD, QT_TRANSLATE_NOOP("StringTable", "&Password")},
    SStringEntry{IDS_POP_SERVER, QT_TRANSLATE_NOOP("StringTable", "&Server Name")},
    SStringEntry{IDS_POP_GROUP_PASSWORD, QT_TRANSLATE_NOOP("StringTable", "Password Options")},
    SStringEntry{IDS_POP_ASK_ALWAYS, QT_TRANSLATE_NOOP("StringTable", "Ask on &View and Delete")},
    SStringEntry{IDS_POP_ASK_AT_STARTUP, QT_TRANSLATE_NOOP("StringTable", "Ask at Star&tup")},
    SStringEntry{IDS_POP_SAVE_PASSWORD, QT_TRANSLATE_NOOP("StringTable", "Save Pass&word")},
    SStringEntry{IDS_CHK_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Checking")},
    SStringEntry{IDS_CHK_GROUP_STARTUP, QT_TRANSLATE_NOOP("StringTable", "Startup")},
    SStringEntry{IDS_CHK_ON_STARTUP, QT_TRANSLATE_NOOP("StringTable", "&Check on Startup")},
    SStringEntry{IDS_CHK_START_HIDDEN, QT_TRANSLATE_NOOP("StringTable", "&Start Hidden")},
    SStringEntry{IDS_CHK_GROUP_AUTO, QT_TRANSLATE_NOOP("StringTable", "Automatic Checking")},
    SStringEntry{IDS_CHK_AUTO, QT_TRANSLATE_NOOP("StringTable", "A&utomatic Checking")},
    SStringEntry{IDS_CHK_CHECK_EVERY, QT_TRANSLATE_NOOP("StringTable", "Check &every ")},
    SStringEntry{IDS_CHK_MINUTES_AND, QT_TRANSLATE_NOOP("StringTable", "minutes and")},
    SStringEntry{IDS_CHK_SECONDS, QT_TRANSLATE_NOOP("StringTable", "seconds")},
    SStringEntry{IDS_CHK_REMEMBER,
                 QT_TRANSLATE_NOOP("StringTable", "&Remember seen mail between runs")},
    SStringEntry{IDS_NOT_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Notify")},
    SStringEntry{IDS_NOT_GROUP_SOUND, QT_TRANSLATE_NOOP("StringTable", "Sound Card Options")},
    SStringEntry{IDS_NOT_PLAY_WAVE,
                 QT_TRANSLATE_NOOP("StringTable", "Play &wave file on new mail")},
    SStringEntry{IDS_NOT_PLAY, QT_TRANSLATE_NOOP("StringTable", "&Play")},
    SStringEntry{IDS_NOT_BROWSE, QT_TRANSLATE_NOOP("StringTable", "&Browse")},
    SStringEntry{IDS_NOT_GROUP_UNDER_EQUIPPED,
                 QT_TRANSLATE_NOOP("StringTable", "Under-Equipped Computer Options")},
    SStringEntry{IDS_NOT_BEEP, QT_TRANSLATE_NOOP("StringTable", "&Speaker Beep")},
    SStringEntry{IDS_NOT_MESSAGE_BOX, QT_TRANSLATE_NOOP("StringTable", "&Message Box")},
    SStringEntry{IDS_NOT_FILTER_NAME, QT_TRANSLATE_NOOP("StringTable", "Wave Files")},
    SStringEntry{IDS_NOT_FILTER_PATTERN, QT_TRANSLATE_NOOP("StringTable", "*.wav")},
    SStringEntry{IDS_NOT_BROWSE_TITLE,
                 QT_TRANSLATE_NOOP("StringTable", "Choose a new wave file to play")},
    SStringEntry{IDS_OTH_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Other Settings")},
    SStringEntry{IDS_OTH_GROUP_LOGGING, QT_TRANSLATE_NOOP("StringTable", "Logging")},
    SStringEntry{IDS_OTH_LOGGING, QT_TRANSLATE_NOOP("StringTable", "Enable &logging")},
    SStringEntry{IDS_OTH_VERBOSE, QT_TRANSLATE_NOOP("StringTable", "&Verbose")},
    SStringEntry{IDS_OTH_RESET_LOG, QT_TRANSLATE_NOOP("StringTable", "&Reset log")},
    SStringEntry{IDS_OTH_BROWSE, QT_TRANSLATE_NOOP("StringTable", "&Browse")},
    SStringEntry{IDS_OTH_GROUP_UI, QT_TRANSLATE_NOOP("StringTable", "User Interface")},
    SStringEntry{IDS_OTH_ERROR_BOX, QT_TRANSLATE_NOOP("StringTable", "&Message Box on Errors")},
    SStringEntry{IDS_OTH_FILTER_NAME, QT_TRANSLATE_NOOP("StringTable", "Log Files")},
    SStringEntry{IDS_OTH_FILTER_PATTERN, QT_TRANSLATE_NOOP("StringTable", "*.log")},
    SStringEntry{IDS_OTH_BROWSE_TITLE,
                 QT_TRANSLATE_NOOP("StringTable", "Choose a file to save Log information")},
    SStringEntry{IDS_OTH_CLOSE_TO_TRAY, QT_TRANSLATE_NOOP("StringTable", "&Close to the tray")},
    SStringEntry{IDS_OTH_AUTOSTART,
                 QT_TRANSLATE_NOOP("StringTable", "Start at lo&gin (hidden in the tray)")},
    SStringEntry{IDS_RDR_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Mail Reader")},
    SStringEntry{IDS_RDR_GROUP_READER, QT_TRANSLATE_NOOP("StringTable", "&External e-Mail Reader")},
    SStringEntry{IDS_RDR_BROWSE_READER, QT_TRANSLATE_NOOP("StringTable", "&Browse")},
    SStringEntry{IDS_RDR_GROUP_PAGING, QT_TRANSLATE_NOOP("StringTable", "&Paging Options")},
    SStringEntry{IDS_RDR_SPAWN, QT_TRANSLATE_NOOP("StringTable", "&Spawn program on new mail")},
    SStringEntry{IDS_RDR_NOT_FIRST, QT_TRANSLATE_NOOP("StringTable", "&Not on first Transfer")},
    SStringEntry{IDS_RDR_BROWSE_PROGRAM, QT_TRANSLATE_NOOP("StringTable", "B&rowse")},
    SStringEntry{IDS_RDR_FILTER_NAME, QT_TRANSLATE_NOOP("StringTable", "Programs")},
    SStringEntry{IDS_RDR_FILTER_PATTERN, QT_TRANSLATE_NOOP("StringTable", "*")},
    SStringEntry{IDS_RDR_BROWSE_READER_TITLE,
                 QT_TRANSLATE_NOOP("StringTable", "Choose an externel mail reader")},
    SStringEntry{IDS_RDR_BROWSE_PROGRAM_TITLE,
                 QT_TRANSLATE_NOOP("StringTable", "Choose a program to spawn on new mail")},
    SStringEntry{IDS_RDR_OTHER, QT_TRANSLATE_NOOP("StringTable", "Other...")},

    // Password prompt.
    SStringEntry{
        IDS_PWD_INTRO,
        QT_TRANSLATE_NOOP(
            "StringTable",
            "Please enter the Password which will be used to connect to your Mail server")},
    SStringEntry{IDS_PWD_LABEL, QT_TRANSLATE_NOOP("StringTable", "Password:")},

    // Page "Remote Access" and its login dialog.
    SStringEntry{IDS_RAS_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Remote Access")},
    SStringEntry{IDS_RAS_GROUP_OPTIONS, QT_TRANSLATE_NOOP("StringTable", "&Remote Access Options")},
    SStringEntry{IDS_RAS_MONITOR, QT_TRANSLATE_NOOP("StringTable", "&Monitor Remote Access")},
    SStringEntry{IDS_RAS_DIAL_IN, QT_TRANSLATE_NOOP("StringTable", "&Dial In when not connected")},
    SStringEntry{IDS_RAS_ASK_DISCONNECT,
                 QT_TRANSLATE_NOOP("StringTable", "&Ask for Disconnection")},
    SStringEntry{IDS_RAS_GROUP_INTERVAL, QT_TRANSLATE_NOOP("StringTable", "Dial-In &Interval")},
    SStringEntry{IDS_RAS_MINUTES, QT_TRANSLATE_NOOP("StringTable", "minutes")},
    SStringEntry{IDS_RAS_GROUP_SERVICE, QT_TRANSLATE_NOOP("StringTable", "&Remote Access Service")},
    SStringEntry{IDS_RAS_NEW_ENTRY, QT_TRANSLATE_NOOP("StringTable", "&New Entry")},
    SStringEntry{IDS_RAS_EDIT_ENTRY, QT_TRANSLATE_NOOP("StringTable", "&Edit Entry")},
    SStringEntry{IDS_RAS_LOG_ON_AS, QT_TRANSLATE_NOOP("StringTable", "&Log On As...")},
    SStringEntry{IDS_LOGIN_CAPTION, QT_TRANSLATE_NOOP("StringTable", "Login Information")},
    SStringEntry{IDS_LOGIN_USER, QT_TRANSLATE_NOOP("StringTable", "&User Name")},
    SStringEntry{IDS_LOGIN_PASSWORD, QT_TRANSLATE_NOOP("StringTable", "&Password")},

    // About box.
    SStringEntry{IDS_ABOUT_CAPTION, QT_TRANSLATE_NOOP("StringTable", "About Larkbell")},
    SStringEntry{IDS_ABOUT_PROGRAM_MIDDLE, QT_TRANSLATE_NOOP("StringTable", " for Linux v")},
    SStringEntry{IDS_ABOUT_DESCRIPTION,
                 QT_TRANSLATE_NOOP("StringTable", "A new-mail notifier for one POP3 mailbox")},

    // Main window texts outside the dialogs.
    SStringEntry{IDS_INDICATOR_CAPS, QT_TRANSLATE_NOOP("StringTable", "CAP")},
    SStringEntry{IDS_INDICATOR_NUM, QT_TRANSLATE_NOOP("StringTable", "NUM")},
    SStringEntry{IDS_INDICATOR_SCROLL, QT_TRANSLATE_NOOP("StringTable", "SCRL")},
    SStringEntry{IDS_LIST_SIZE_FORMAT, QT_TRANSLATE_NOOP("StringTable", "%lu bytes")},
    SStringEntry{IDS_LIST_TOO_MANY_ROWS, QT_TRANSLATE_NOOP("StringTable", "Too many rows")},
    SStringEntry{IDS_INTERNAL_ERROR, QT_TRANSLATE_NOOP("StringTable", "Internal Error")},
    SStringEntry{IDS_ONE_MESSAGE, QT_TRANSLATE_NOOP("StringTable", "1 Message in Box")},
    SStringEntry{IDS_LAST_SUCCESS,
                 QT_TRANSLATE_NOOP("StringTable", " (last successful check at %s)")},
    SStringEntry{IDS_TRAY_SHOW, QT_TRANSLATE_NOOP("StringTable", "&Show Larkbell")},
    SStringEntry{IDS_TRAY_HIDE, QT_TRANSLATE_NOOP("StringTable", "&Hide Larkbell")},
    SStringEntry{IDS_KEEPS_WATCHING,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Larkbell keeps checking your mailbox from the tray, every %s. Choose Exit "
                     "in its menu to quit.")},
    SStringEntry{IDS_NOT_SET_UP, QT_TRANSLATE_NOOP("StringTable", "No mailbox is set up yet")},
    SStringEntry{IDS_SET_UP_BUTTON, QT_TRANSLATE_NOOP("StringTable", "&Set Up Mailbox...")},
    SStringEntry{IDS_LIST_EMPTY, QT_TRANSLATE_NOOP("StringTable", "No messages")},
    SStringEntry{IDS_PASSWORD_FOR, QT_TRANSLATE_NOOP("StringTable", "Password for %s:")},
    SStringEntry{IDS_ERR_SIGN_IN_LATER,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Error: POP3 Server cannot let you sign in now; Larkbell tries again later")},
    SStringEntry{IDS_ERR_SIGN_IN_REFUSED,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 Server refused the sign-in")},
    SStringEntry{IDS_ERR_NO_SIGN_IN_METHOD,
                 QT_TRANSLATE_NOOP(
                     "StringTable",
                     "Error: POP3 Server offers no way to sign in that keeps the password safe")},
    SStringEntry{IDS_ERR_SECRET,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "Error: the password or access token could not be obtained")},
    SStringEntry{IDS_ERR_SASL,
                 QT_TRANSLATE_NOOP("StringTable", "Error: the sign-in could not be completed")},
    SStringEntry{IDS_ERR_TOKEN_REFUSED,
                 QT_TRANSLATE_NOOP("StringTable", "Error: POP3 Server refused the access token")},
    SStringEntry{
        IDS_SIGN_IN_WAITS,
        QT_TRANSLATE_NOOP("StringTable",
                          "Automatic checks wait until the password or the settings change")},
    SStringEntry{IDS_SIGNING_IN, QT_TRANSLATE_NOOP("StringTable", "Signing in: %s")},
    SStringEntry{IDS_ASK_SIGN_IN_AGAIN,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "The POP3 server refused the access token. "
                                   "Open the options to sign in again?")},
    SStringEntry{IDS_MESSAGE_CONTINUES,
                 QT_TRANSLATE_NOOP("StringTable", "\xE2\x80\xA6 message continues on the server")},
    SStringEntry{IDS_ATTACHMENT_LINE, QT_TRANSLATE_NOOP("StringTable", "Attachment: %s")},
    SStringEntry{IDS_ATTACHMENT_BYTES, QT_TRANSLATE_NOOP("StringTable", "%s bytes")},
    SStringEntry{IDS_ATTACHMENT_UNNAMED, QT_TRANSLATE_NOOP("StringTable", "(no name)")},
    SStringEntry{IDS_TRAY_NOT_WATCHING,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "Larkbell stays in the tray. Automatic checking is off, so "
                                   "mail is checked only when you choose Check Mail. Choose Exit "
                                   "in its menu to quit.")},
    SStringEntry{IDS_CHK_AUTO_OFF, QT_TRANSLATE_NOOP("StringTable",
                                                     "Automatic checking is off: mail is checked "
                                                     "only when you choose Check Mail.")},
    SStringEntry{IDS_CA_FILE_HINT,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "If the server's certificate comes from an authority of its "
                                   "own, name that authority's certificate file in \"CA File\" "
                                   "on the \"POP3 Server\" page of the options.")},
    SStringEntry{IDS_ONE_UNSEEN, QT_TRANSLATE_NOOP("StringTable", "1 new message not seen yet")},
    SStringEntry{IDS_N_UNSEEN, QT_TRANSLATE_NOOP("StringTable", "%d new messages not seen yet")},
    SStringEntry{IDS_DISMISS, QT_TRANSLATE_NOOP("StringTable", "Dismiss")},
    SStringEntry{IDS_ABOUT_LICENCE,
                 QT_TRANSLATE_NOOP("StringTable",
                                   "Free software under the GNU General Public License, version "
                                   "3 or any later version (GPL-3.0-or-later).")},
    SStringEntry{IDS_ABOUT_LIBRARIES, QT_TRANSLATE_NOOP("StringTable", "Built with %s.")},
    SStringEntry{IDS_PRINT_HEADING, QT_TRANSLATE_NOOP("StringTable", "Mailbox %s, printed %s")},
    SStringEntry{IDS_INTERVAL_MINUTES, QT_TRANSLATE_NOOP("StringTable", "%d minutes")},
    SStringEntry{IDS_INTERVAL_ONE_MINUTE, QT_TRANSLATE_NOOP("StringTable", "1 minute")},
    SStringEntry{IDS_INTERVAL_SECONDS, QT_TRANSLATE_NOOP("StringTable", "%d seconds")},
    SStringEntry{IDS_INTERVAL_ONE_SECOND, QT_TRANSLATE_NOOP("StringTable", "1 second")},

    // The application name, then the prompts of the framework's classic commands.
    SStringEntry{IDS_APP_NAME, QT_TRANSLATE_NOOP("StringTable", "Larkbell")},
    SStringEntry{ID_FILE_PRINT,
                 QT_TRANSLATE_NOOP("StringTable", "Print the list of messages\nPrint")},
    SStringEntry{
        ID_FILE_PRINT_PREVIEW,
        QT_TRANSLATE_NOOP("StringTable", "Show the printed pages of the list\nPrint Preview")},
    SStringEntry{
        ID_APP_ABOUT,
        QT_TRANSLATE_NOOP("StringTable",
                          "Display program information, version number and copyright\nAbout")},
    SStringEntry{
        ID_APP_EXIT,
        QT_TRANSLATE_NOOP("StringTable", "Quit the application; prompts to save documents\nExit")},
    SStringEntry{ID_HELP_INDEX, QT_TRANSLATE_NOOP("StringTable", "List Help topics\nHelp Index")},
    SStringEntry{ID_VIEW_TOOLBAR,
                 QT_TRANSLATE_NOOP("StringTable", "Show or hide the toolbar\nToggle ToolBar")},
    SStringEntry{ID_VIEW_STATUS_BAR,
                 QT_TRANSLATE_NOOP("StringTable", "Show or hide the status bar\nToggle StatusBar")},
};

// Compares each entry with the one before it, which is enough for the whole table: if 10 < 20 and
// 20 < 30, then 10 < 30 follows. It must stay constexpr, and above the assertion that calls it,
// because the compiler runs it; that in turn needs the table itself to be constexpr. The check
// reads the numbers only, so it says nothing about whether the text beside an id is the right one.
constexpr bool IdsStrictlyIncrease() {
    // Starts at 1 because each step looks back at i - 1; from 0 the unsigned index would wrap to a
    // huge value and read outside the array. A table with a single entry would skip the loop and
    // count as ordered. The bound comes from the deduced array size, so a new entry is checked
    // without a count to update here.
    for (std::size_t i = 1; i < STRINGS.size(); ++i) {
        // Uses >= rather than > so that equal neighbours fail as well. With ids 10, 20, 20 the
        // step at i = 2 compares 20 >= 20 and stops; with 10, 30, 20 it compares 30 >= 20 and
        // stops. With a plain > the first case would pass, and a lookup of 20 would reach only the
        // first of the two entries, leaving the second text out of reach.
        if (STRINGS[i - 1].nId >= STRINGS[i].nId) {
            return false;
        }
    }
    // Reached when no neighbouring pair was out of order. The table is then sorted and free of
    // duplicates, the two conditions that let a lookup settle on a single candidate instead of
    // going on through its neighbours.
    return true;
}
// Runs the check during compilation, so it costs nothing at start-up and no lookup has to test the
// order again. Changing a number in one of the id headers can trip it too, without a change to the
// table, since the entries take their numbers from there. A misplaced entry has to move to where
// its number belongs, even when that puts it away from texts on the same subject: the groups in
// the table follow the numbers. Two entries with equal numbers need one of the ids changed.
static_assert(IdsStrictlyIncrease(), "string ids must be unique and in increasing order");

}  // namespace

// Binary search over the sorted table, without allocating; concurrent calls need no lock, as the
// table is constant. The result is the source text, untranslated, so a caller that wants the
// user's language goes through LoadString instead. An unknown id is an ordinary answer here and
// not an error, which makes this the call for asking whether a number has a text at all. A command
// prompt comes back whole, with its line break, and splitting it is left to the caller.
std::optional<std::string_view> FindString(unsigned id) {
    // Finds the first entry whose id is not below the wanted one, halving the range at each step.
    // With ids 10, 20, 30 a search for 20 stops at 20, a search for 25 stops at 30, and a search
    // for 35 runs to the end. The comparison takes an entry on the left and a bare number on the
    // right, the argument order lower_bound uses, so no dummy entry has to be built for the key.
    // The pointer type relies on std::array iterators being plain pointers, as they are in
    // libstdc++.
    const auto* it =
        std::lower_bound(STRINGS.begin(), STRINGS.end(), id,
                         [](const SStringEntry& entry, unsigned key) { return entry.nId < key; });
    // The search returns a position, not a match, so both kinds of miss are ruled out here. The
    // end test has to come first: the end position holds no entry, and reading its id would be out
    // of bounds. In a table of 10, 20, 30, id 35 fails the first test, while ids 5 and 25 land on
    // 10 and 30 and fail the second.
    if (it == STRINGS.end() || it->nId != id) {
        // An empty optional keeps an unknown id apart from an id whose text is empty, which would
        // still come back as a filled optional holding an empty view.
        return std::nullopt;
    }
    // Hands out a pointer and a length, not a copy of the characters. Code that needs a
    // zero-terminated string, or wants to alter the text, has to make its own copy, as Translate
    // does for LoadString.
    return it->strText;
}

// Looks the id up with FindString, stops the program if it is unknown, and otherwise translates
// the text found. The caller gets a string of its own that it may change freely. Placeholders are
// not touched on the way: "%d new messages" still contains its %d on return, so a translation
// should keep the same conversions as its source text, since the caller fills in what it finds
// there. Each call searches and translates afresh; nothing is cached.
std::string LoadString(unsigned id) {
    // The optional is kept whole instead of being unwrapped at once, because reading an empty one
    // with * is undefined behaviour; the test below has to come between the lookup and the use of
    // the text. The view inside refers to the table, not to this local variable.
    const std::optional<std::string_view> text = FindString(id);
    // True only when the id has no entry. An entry with an empty text would pass and go on to the
    // translation, because the optional is tested for a value and not for the length of that
    // value. A number that does not come from the program's own constants has to be tried with
    // FindString before it gets here, as this branch does not return.
    if (!text) {
        // Every id the program passes is a constant of ours; a missing one is a bug that must
        // not turn into an empty message box.
        std::fprintf(stderr, "LoadString: no string with id %u\n", id);
        // Ends the process without unwinding the stack or running destructors, so a caller cannot
        // catch this and go on. Unlike assert, it does not disappear when NDEBUG is defined. The
        // message has to be written before it, because nothing after this call runs; standard
        // error is not fully buffered and the message ends in a line break, so the id is out by
        // then. The code below can therefore rely on the optional holding a text.
        std::abort();
    }
    // The context must be the same word as in the QT_TRANSLATE_NOOP marks of the table. Qt files
    // translations under context and source text together, so a different word here would find
    // nothing and leave the source texts on show without any error. The marks do no translating
    // themselves: they yield the plain literal and let lupdate collect it. The three web page
    // entries carry no mark, so lupdate does not collect them from the table, and without a
    // catalogue entry they come back unchanged.
    return Translate("StringTable", *text);
}

// Copies the ids out in table order, which the compile-time check has already proved to be
// increasing, so there is no sort and no removal of duplicates. Command ids are in the list as
// well as the IDS_ ones, since both share the one table. Each number returned is known to
// FindString and can be passed to LoadString without stopping the program, so a caller can use the
// list to walk through all the texts.
std::vector<unsigned> AllStringIds() {
    // A fresh vector for each call, owned by the caller: sorting or shortening it has no effect on
    // the table or on later calls.
    std::vector<unsigned> ids;
    // The final length is known beforehand, so one allocation is enough and the appends below
    // never have to move the elements. This sets aside room only: the size stays 0, which is why
    // the loop appends instead of assigning by index.
    ids.reserve(STRINGS.size());
    // Walks the table from its first entry to its last, so the output keeps the order without
    // further work. The entry is taken by reference because only its number is needed from it.
    for (const SStringEntry& entry : STRINGS) {
        ids.push_back(entry.nId);
    }
    // Has as many elements as the table has entries, because the loop leaves none out. The vector
    // is moved or built in place for the caller, not copied.
    return ids;
}
