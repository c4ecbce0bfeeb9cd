// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/string_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "build_config.h"
#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/menu_ids.h"
#include "res/string_ids.h"

namespace {

struct SStringEntry {
    unsigned nId;
    std::string_view strText;
};

// Kept in increasing id order: lookups search it by halves, and the order check below turns
// a duplicate or misplaced id into a compile error.
constexpr std::array STRINGS{
    // Command prompts: the status-line text, a line break, the tool tip.
    SStringEntry{ID_FILE_CLEAR_MAIL, "Clear Mail Windows\nClear Mail Window"},
    SStringEntry{ID_MAIL_OPTIONS, "Change Larkbell options\nOptions"},
    SStringEntry{ID_MAIL_NOTIFY, "Enable Notify\nToggle Larkbell AutoCheck"},
    SStringEntry{ID_MAIL_CHECK, "Check for new mail on server\nCheck Mail"},
    SStringEntry{ID_MAIL_STOP, "Interrupt Mail transfer\nStop current transfer"},
    SStringEntry{ID_VIEW_HIDE, "Hide Larkbell Main Window\nHide Larkbell Window"},
    SStringEntry{ID_MAIL_RUN_READER, "Run External Mail Reader\nRun External Mail Reader"},
    SStringEntry{ID_MAIL_VIEW_SELECTED, "View Selected Mail\nView Selected Mail"},
    SStringEntry{ID_MAIL_DELETE_SELECTED, "Delete Selected Mail\nDelete Selected Mail"},
    SStringEntry{ID_VIEW_LIST_FONT, "Choose List View Font\nChoose List View Font"},

    // Status and message texts.
    SStringEntry{IDS_MAIL_NOT_CHECKED, "Mail not checked yet"},
    SStringEntry{IDS_ERR_LOOKUP_CANCEL, "Error: Host name lookup (DNS) cancel failed"},
    SStringEntry{IDS_ERR_LOOKUP_LAUNCH, "Error: Host name lookup (DNS) launch failed"},
    SStringEntry{IDS_LOOKUP_LAUNCHED, "Updating mail: Host name lookup (DNS) launched"},
    SStringEntry{IDS_UPDATE_CANCELLED, "Mail update cancelled by user's request"},
    SStringEntry{IDS_ERR_LOOKUP, "Error: Host name lookup (DNS) failed"},
    SStringEntry{IDS_CANCEL_IN_PROGRESS, "Cancel update in progress"},
    SStringEntry{IDS_NO_MESSAGES, "No Messages in Box"},
    SStringEntry{IDS_N_MESSAGES, "%d Messages in Box"},
    SStringEntry{IDS_CONFIRM_EXIT, "Mail is being transfered, do you really want to exit ?"},
    SStringEntry{IDS_LOOKUP_DONE, "Updating Mail: Host name lookup (DNS) succesfull"},
    SStringEntry{IDS_ERR_CREATE_SOCKET, "Error: could not create socket"},
    SStringEntry{IDS_ERR_CONNECT, "Error: connection to POP3 server impossible"},
    SStringEntry{IDS_ERR_SERVER_PROBLEM, "Error: POP3 server said there is a problem"},
    SStringEntry{IDS_ERR_SEND, "Error: could not send through socket"},
    SStringEntry{IDS_ERR_RECEIVE, "Error: problem while receiving through socket"},
    SStringEntry{IDS_ERR_CONFIG_EMPTY,
                 "Config Error: Server Name, User Name or Password fields cannot be empty"},
    SStringEntry{IDS_OPTIONS_CAPTION, "Options for Larkbell"},
    SStringEntry{IDS_ERR_RUN_READER, "Error: I could not run external mail reader"},
    SStringEntry{IDS_ERR_USER_REFUSED, "Error: POP3 Server refused USER ID"},
    SStringEntry{IDS_ERR_PASS_REFUSED, "Error: POP3 Server refused Username/Password"},
    SStringEntry{IDS_ERR_STAT_REFUSED, "Error: POP3 Server refused STAT command"},
    SStringEntry{IDS_ERR_SPAWN, "Error: I could not spawn program on new mail"},
    SStringEntry{IDS_NEW_MAIL, "You have New Mail"},
    SStringEntry{IDS_ERR_OPEN_LOG, "Error: could not open logfile"},
    SStringEntry{IDS_PROGRESS_CONNECTING, "Establishing connection to POP3 Server"},
    SStringEntry{IDS_PROGRESS_LISTING, "Downloading Mail"},
    SStringEntry{IDS_PROGRESS_SEARCHING, "Searching Mail"},
    SStringEntry{IDS_PROGRESS_DELETING, "Deleting Mail"},
    SStringEntry{IDS_PROGRESS_DOWNLOADING, "Downloading Mail"},
    SStringEntry{IDS_PROGRESS_DISCONNECTING, "Disconnecting from POP3 Server"},
    SStringEntry{IDS_PROGRESS_COMPARING, "Searching for New Mail"},
    SStringEntry{IDS_PROGRESS_SIZES, "Getting Mail Sizes"},
    SStringEntry{IDS_ERR_PLAY_SOUND, "Sound could not be played succesfully"},
    SStringEntry{IDS_ERR_DELETE, "Error: mail delete failed"},
    SStringEntry{IDS_NOT_CONNECTED, "Network is not connnected"},
    SStringEntry{IDS_DIALLING, "Connecting to your Internet Provider"},
    SStringEntry{IDS_ERR_NOT_FOUND, "Error: mail could not be found"},
    SStringEntry{IDS_ASK_HANGUP_DONE,
                 "You have %1 mail in your box !\nShould I disconnect Dial-Up Networking ?"},
    SStringEntry{IDS_ASK_HANGUP_ERROR,
                 "An error occured!\nShould I disconnect Dial-Up Networking ?"},
    SStringEntry{IDS_ASK_HANGUP_CANCELLED,
                 "Transfer has been canceled !\nShould I disconnect Dial-Up Networking ?"},
    SStringEntry{IDS_URL_HOME, LARKBELL_HOME_PAGE},
    SStringEntry{IDS_URL_FAQ, LARKBELL_FAQ_PAGE},
    SStringEntry{IDS_URL_DOWNLOAD, LARKBELL_DOWNLOAD_PAGE},
    SStringEntry{IDS_UPDATING, "Updating Mail"},
    SStringEntry{IDS_TRANSFER_CANCELLED, "Mail transfer cancelled by user's request"},
    SStringEntry{IDS_MAILBOX_CLEARED, "Mailbox cleared"},
    SStringEntry{IDS_POINT_BROWSER, "Point your Web Browser to: "},
    SStringEntry{IDS_ERR_DIAL,
                 "Error: dial in has failed (your provider could be busy or your settings "
                 "incorrect)"},
    SStringEntry{IDS_ERR_TLS, "Error: secure connection (TLS) to POP3 server failed"},
    SStringEntry{IDS_ERR_NO_STLS, "Error: POP3 server does not support STLS"},
    SStringEntry{IDS_ERR_NO_ANSWER, "Error: POP3 server did not answer in time"},
    SStringEntry{IDS_ERR_LINE_BREAK,
                 "Config Error: Server Name, User Name and Password cannot hold line breaks or "
                 "other control characters"},
    SStringEntry{IDS_ONE_NEW_MESSAGE, "1 new message"},
    SStringEntry{IDS_N_NEW_MESSAGES, "%d new messages"},
    SStringEntry{IDS_AND_MORE, "and %d more"},
    SStringEntry{IDS_ERR_STORE,
                 "Larkbell cannot remember this mailbox between runs, so mail already "
                 "announced may be announced again. Checks go on. The reason:"},

    // Menu texts.
    SStringEntry{IDS_MENU_FILE, "&File"},
    SStringEntry{IDS_MENU_CLEAR_MAIL, "&Clear Mail Window"},
    SStringEntry{IDS_MENU_EXIT, "E&xit"},
    SStringEntry{IDS_MENU_PRINT, "&Print..."},
    SStringEntry{IDS_MENU_PRINT_PREVIEW, "Print Pre&view"},
    SStringEntry{IDS_MENU_MAIL, "&Mail"},
    SStringEntry{IDS_MENU_OPTIONS, "&Mail Options"},
    SStringEntry{IDS_MENU_ENABLE_NOTIFY, "&Enable Notify"},
    SStringEntry{IDS_MENU_DISABLE_NOTIFY, "&Disable Notify"},
    SStringEntry{IDS_MENU_CHECK, "&Check Mail"},
    SStringEntry{IDS_MENU_STOP, "&Stop Mail Transfer"},
    SStringEntry{IDS_MENU_RUN_READER, "&Run External Reader"},
    SStringEntry{IDS_MENU_DELETE_SELECTED, "&Delete Selected Mail"},
    SStringEntry{IDS_MENU_VIEW_SELECTED, "&View Selected Mail"},
    SStringEntry{IDS_MENU_VIEW, "&View"},
    SStringEntry{IDS_MENU_HIDE, "&Hide Larkbell"},
    SStringEntry{IDS_MENU_TOOLBAR, "&Toolbar"},
    SStringEntry{IDS_MENU_STATUS_BAR, "&Status Bar"},
    SStringEntry{IDS_MENU_LIST_FONT, "&List View Font"},
    SStringEntry{IDS_MENU_HELP, "&Help"},
    SStringEntry{IDS_MENU_HELP_TOPICS, "&Help Topics"},
    SStringEntry{IDS_MENU_WEB_PAGES, "World-Wide Web Pages"},
    SStringEntry{IDS_MENU_HOME_PAGE, "&Home Page"},
    SStringEntry{IDS_MENU_FAQ, "&Frequently Asked Question"},
    SStringEntry{IDS_MENU_DOWNLOAD_PAGE, "&Download Page"},
    SStringEntry{IDS_MENU_ABOUT, "&About Larkbell"},
    SStringEntry{IDS_MENU_POPUP_ENABLE_NOTIFY, "E&nable Notify"},
    SStringEntry{IDS_MENU_POPUP_EXIT, "&Exit Larkbell"},
    SStringEntry{IDS_MENU_TRAY_TITLE, "Larkbell Menu"},

    // Dialog texts shared by several dialogs.
    SStringEntry{IDS_DLG_OK, "OK"},
    SStringEntry{IDS_DLG_CANCEL, "Cancel"},
    SStringEntry{IDS_DLG_APPLY, "&Apply"},
    SStringEntry{IDS_DLG_HELP, "Help"},
    SStringEntry{IDS_DLG_MAIL_FROM, "From:"},
    SStringEntry{IDS_DLG_MAIL_DATE, "Date:"},
    SStringEntry{IDS_DLG_MAIL_SUBJECT, "Subject:"},
    SStringEntry{IDS_DLG_MAIL_SIZE, "Size:"},
    SStringEntry{IDS_DLG_ENTER_INTEGER, "Please enter an integer."},
    SStringEntry{IDS_DLG_ENTER_INTEGER_RANGE, "Please enter an integer between %1 and %2."},
    SStringEntry{IDS_DLG_ENTER_AT_MOST, "Please enter no more than %1 characters."},
    SStringEntry{IDS_DLG_ENTER_POSITIVE, "Please enter a positive integer."},

    // Delete confirmation and quick view.
    SStringEntry{IDS_DELETE_CAPTION, "Deleting Mail on the POP3 Server"},
    SStringEntry{IDS_DELETE_WARNING,
                 "The following mail will be permanently destroyed. Please confirm."},
    SStringEntry{IDS_DELETE_CONFIRM, "&Delete Mail"},
    SStringEntry{IDS_DELETE_CANCEL, "&Cancel"},
    SStringEntry{IDS_QUICK_CAPTION, "Mail Quick View"},
    SStringEntry{IDS_QUICK_OK, "&OK"},

    // Options pages.
    SStringEntry{IDS_POP_CAPTION, "POP3 Server"},
    SStringEntry{IDS_POP_GROUP_SERVER, "POP3 Server Settings"},
    SStringEntry{IDS_POP_LOGIN, "&Login"},
    SStringEntry{IDS_POP_PASSWORD, "&Password"},
    SStringEntry{IDS_POP_SERVER, "&Server Name"},
    SStringEntry{IDS_POP_GROUP_PASSWORD, "Password Options"},
    SStringEntry{IDS_POP_ASK_ALWAYS, "Ask on &View and Delete"},
    SStringEntry{IDS_POP_ASK_AT_STARTUP, "Ask at Star&tup"},
    SStringEntry{IDS_POP_SAVE_PASSWORD, "Save Pass&word"},
    SStringEntry{IDS_CHK_CAPTION, "Checking"},
    SStringEntry{IDS_CHK_GROUP_STARTUP, "Startup"},
    SStringEntry{IDS_CHK_ON_STARTUP, "&Check on Startup"},
    SStringEntry{IDS_CHK_START_HIDDEN, "&Start Hidden"},
    SStringEntry{IDS_CHK_GROUP_AUTO, "Automatic Checking"},
    SStringEntry{IDS_CHK_AUTO, "A&utomatic Checking"},
    SStringEntry{IDS_CHK_CHECK_EVERY, "Check &every "},
    SStringEntry{IDS_CHK_MINUTES_AND, "minutes and"},
    SStringEntry{IDS_CHK_SECONDS, "seconds"},
    SStringEntry{IDS_CHK_REMEMBER, "&Remember seen mail between runs"},
    SStringEntry{IDS_NOT_CAPTION, "Notify"},
    SStringEntry{IDS_NOT_GROUP_SOUND, "Sound Card Options"},
    SStringEntry{IDS_NOT_PLAY_WAVE, "Play &wave file on new mail"},
    SStringEntry{IDS_NOT_PLAY, "&Play"},
    SStringEntry{IDS_NOT_BROWSE, "&Browse"},
    SStringEntry{IDS_NOT_GROUP_UNDER_EQUIPPED, "Under-Equipped Computer Options"},
    SStringEntry{IDS_NOT_BEEP, "&Speaker Beep"},
    SStringEntry{IDS_NOT_MESSAGE_BOX, "&Message Box"},
    SStringEntry{IDS_NOT_FILTER_NAME, "Wave Files"},
    SStringEntry{IDS_NOT_FILTER_PATTERN, "*.wav"},
    SStringEntry{IDS_NOT_BROWSE_TITLE, "Choose a new wave file to play"},
    SStringEntry{IDS_OTH_CAPTION, "Other Settings"},
    SStringEntry{IDS_OTH_GROUP_LOGGING, "Logging"},
    SStringEntry{IDS_OTH_LOGGING, "Enable &logging"},
    SStringEntry{IDS_OTH_VERBOSE, "&Verbose"},
    SStringEntry{IDS_OTH_RESET_LOG, "&Reset log"},
    SStringEntry{IDS_OTH_BROWSE, "&Browse"},
    SStringEntry{IDS_OTH_GROUP_UI, "User Interface"},
    SStringEntry{IDS_OTH_ERROR_BOX, "&Message Box on Errors"},
    SStringEntry{IDS_OTH_FILTER_NAME, "Log Files"},
    SStringEntry{IDS_OTH_FILTER_PATTERN, "*.log"},
    SStringEntry{IDS_OTH_BROWSE_TITLE, "Choose a file to save Log information"},
    SStringEntry{IDS_OTH_CLOSE_TO_TRAY, "&Close to the tray"},
    SStringEntry{IDS_OTH_AUTOSTART, "Start at lo&gin (hidden in the tray)"},
    SStringEntry{IDS_RDR_CAPTION, "Mail Reader"},
    SStringEntry{IDS_RDR_GROUP_READER, "&External e-Mail Reader"},
    SStringEntry{IDS_RDR_BROWSE_READER, "&Browse"},
    SStringEntry{IDS_RDR_GROUP_PAGING, "&Paging Options"},
    SStringEntry{IDS_RDR_SPAWN, "&Spawn program on new mail"},
    SStringEntry{IDS_RDR_NOT_FIRST, "&Not on first Transfer"},
    SStringEntry{IDS_RDR_BROWSE_PROGRAM, "B&rowse"},
    SStringEntry{IDS_RDR_FILTER_NAME, "Programs"},
    SStringEntry{IDS_RDR_FILTER_PATTERN, "*"},
    SStringEntry{IDS_RDR_BROWSE_READER_TITLE, "Choose an externel mail reader"},
    SStringEntry{IDS_RDR_BROWSE_PROGRAM_TITLE, "Choose a program to spawn on new mail"},
    SStringEntry{IDS_RDR_OTHER, "Other..."},

    // Password prompt.
    SStringEntry{IDS_PWD_INTRO,
                 "Please enter the Password which will be used to connect to your Mail server"},
    SStringEntry{IDS_PWD_LABEL, "Password:"},

    // Page "Remote Access" and its login dialog.
    SStringEntry{IDS_RAS_CAPTION, "Remote Access"},
    SStringEntry{IDS_RAS_GROUP_OPTIONS, "&Remote Access Options"},
    SStringEntry{IDS_RAS_MONITOR, "&Monitor Remote Access"},
    SStringEntry{IDS_RAS_DIAL_IN, "&Dial In when not connected"},
    SStringEntry{IDS_RAS_ASK_DISCONNECT, "&Ask for Disconnection"},
    SStringEntry{IDS_RAS_GROUP_INTERVAL, "Dial-In &Interval"},
    SStringEntry{IDS_RAS_MINUTES, "minutes"},
    SStringEntry{IDS_RAS_GROUP_SERVICE, "&Remote Access Service"},
    SStringEntry{IDS_RAS_NEW_ENTRY, "&New Entry"},
    SStringEntry{IDS_RAS_EDIT_ENTRY, "&Edit Entry"},
    SStringEntry{IDS_RAS_LOG_ON_AS, "&Log On As..."},
    SStringEntry{IDS_LOGIN_CAPTION, "Login Information"},
    SStringEntry{IDS_LOGIN_USER, "&User Name"},
    SStringEntry{IDS_LOGIN_PASSWORD, "&Password"},

    // About box.
    SStringEntry{IDS_ABOUT_CAPTION, "About Larkbell"},
    SStringEntry{IDS_ABOUT_PROGRAM_MIDDLE, " for Linux v"},
    SStringEntry{IDS_ABOUT_DESCRIPTION, "A new-mail notifier for one POP3 mailbox"},

    // Main window texts outside the dialogs.
    SStringEntry{IDS_INDICATOR_CAPS, "CAP"},
    SStringEntry{IDS_INDICATOR_NUM, "NUM"},
    SStringEntry{IDS_INDICATOR_SCROLL, "SCRL"},
    SStringEntry{IDS_LIST_SIZE_FORMAT, "%lu bytes"},
    SStringEntry{IDS_LIST_TOO_MANY_ROWS, "Too many rows"},
    SStringEntry{IDS_INTERNAL_ERROR, "Internal Error"},
    SStringEntry{IDS_ONE_MESSAGE, "1 Message in Box"},
    SStringEntry{IDS_LAST_SUCCESS, " (last successful check at %s)"},
    SStringEntry{IDS_TRAY_SHOW, "&Show Larkbell"},
    SStringEntry{IDS_TRAY_HIDE, "&Hide Larkbell"},
    SStringEntry{IDS_KEEPS_WATCHING,
                 "Larkbell keeps checking your mailbox from the tray, every %s. Choose Exit in "
                 "its menu to quit."},
    SStringEntry{IDS_NOT_SET_UP, "No mailbox is set up yet"},
    SStringEntry{IDS_SET_UP_BUTTON, "&Set Up Mailbox..."},
    SStringEntry{IDS_LIST_EMPTY, "No messages"},
    SStringEntry{IDS_PASSWORD_FOR, "Password for %s:"},
    SStringEntry{IDS_TRAY_NOT_WATCHING,
                 "Larkbell stays in the tray. Automatic checking is off, so mail is checked only "
                 "when you choose Check Mail. Choose Exit in its menu to quit."},
    SStringEntry{IDS_CHK_AUTO_OFF,
                 "Automatic checking is off: mail is checked only when you choose Check Mail."},
    SStringEntry{IDS_CA_FILE_HINT,
                 "If the server's certificate comes from an authority of its own, name that "
                 "authority's certificate file in \"CA File\" on the \"POP3 Server\" page of the "
                 "options."},
    SStringEntry{IDS_ONE_UNSEEN, "1 new message not seen yet"},
    SStringEntry{IDS_N_UNSEEN, "%d new messages not seen yet"},
    SStringEntry{IDS_DISMISS, "Dismiss"},
    SStringEntry{IDS_ABOUT_LICENCE,
                 "Free software under the GNU General Public License, version 3 or any later "
                 "version (GPL-3.0-or-later)."},
    SStringEntry{IDS_ABOUT_LIBRARIES, "Built with %s."},
    SStringEntry{IDS_PRINT_HEADING, "Mailbox %s, printed %s"},
    SStringEntry{IDS_INTERVAL_MINUTES, "%d minutes"},
    SStringEntry{IDS_INTERVAL_ONE_MINUTE, "1 minute"},
    SStringEntry{IDS_INTERVAL_SECONDS, "%d seconds"},
    SStringEntry{IDS_INTERVAL_ONE_SECOND, "1 second"},

    // The application name, then the prompts of the framework's classic commands.
    SStringEntry{IDS_APP_NAME, "Larkbell"},
    SStringEntry{ID_FILE_PRINT, "Print the list of messages\nPrint"},
    SStringEntry{ID_FILE_PRINT_PREVIEW, "Show the printed pages of the list\nPrint Preview"},
    SStringEntry{ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    SStringEntry{ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    SStringEntry{ID_HELP_INDEX, "List Help topics\nHelp Index"},
    SStringEntry{ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    SStringEntry{ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
};

constexpr bool IdsStrictlyIncrease() {
    for (std::size_t i = 1; i < STRINGS.size(); ++i) {
        if (STRINGS[i - 1].nId >= STRINGS[i].nId) {
            return false;
        }
    }
    return true;
}
static_assert(IdsStrictlyIncrease(), "string ids must be unique and in increasing order");

}  // namespace

std::optional<std::string_view> FindString(unsigned id) {
    const auto* it =
        std::lower_bound(STRINGS.begin(), STRINGS.end(), id,
                         [](const SStringEntry& entry, unsigned key) { return entry.nId < key; });
    if (it == STRINGS.end() || it->nId != id) {
        return std::nullopt;
    }
    return it->strText;
}

std::string LoadString(unsigned id) {
    const std::optional<std::string_view> text = FindString(id);
    if (!text) {
        // Every id the program passes is a constant of ours; a missing one is a bug that must
        // not turn into an empty message box.
        std::fprintf(stderr, "LoadString: no string with id %u\n", id);
        std::abort();
    }
    return std::string(*text);
}

std::vector<unsigned> AllStringIds() {
    std::vector<unsigned> ids;
    ids.reserve(STRINGS.size());
    for (const SStringEntry& entry : STRINGS) {
        ids.push_back(entry.nId);
    }
    return ids;
}
