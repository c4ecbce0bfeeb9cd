// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/help_topics.h"

#include <algorithm>
#include <array>

namespace {

// Maps help topic numbers to places in the HTML help pages. The table is fixed at compile time and
// sorted by number; HelpTopicLocation searches it by halves and joins page and anchor into a
// relative address, while HelpTopics gives out the same table for reading. Numbers without an
// entry lead to the contents page, so a caller gets a page whatever it asks for.
constexpr const char* OPTIONS = "options.html";
constexpr const char* POP3 = "options_pop3.html";
constexpr const char* CHECKING = "options_checking.html";
constexpr const char* NOTIFY = "options_notify.html";
constexpr const char* OTHER = "options_other.html";
constexpr const char* READER = "options_reader.html";
constexpr const char* REMOTE = "options_remote.html";

// The entries must stay in increasing order of number, since the binary search in
// HelpTopicLocation relies on it: an entry put in the wrong place may not be found, and its topic
// would open the contents instead.
constexpr std::array TOPICS{
    SHelpTopic{0, HELP_CONTENTS_PAGE, ""},
    // The new-mail message box and the box of a program that could not be started.
    SHelpTopic{1, NOTIFY, "new-mail-box"},
    // The sheet's buttons: Cancel, Help, OK, Apply, and every Browse button.
    SHelpTopic{500, OPTIONS, "cancel"},
    SHelpTopic{501, OPTIONS, "help"},
    SHelpTopic{502, OPTIONS, "ok"},
    SHelpTopic{503, OPTIONS, "apply"},
    SHelpTopic{504, OPTIONS, "browse"},
    SHelpTopic{1001, POP3, "login"},
    SHelpTopic{1002, POP3, "password"},
    SHelpTopic{1003, POP3, "server-name"},
    SHelpTopic{1004, POP3, "ask-on-view-and-delete"},
    SHelpTopic{1005, POP3, "ask-at-startup"},
    SHelpTopic{1006, POP3, "save-password"},
    SHelpTopic{1007, POP3, "security"},
    SHelpTopic{1008, POP3, "port"},
    SHelpTopic{1009, POP3, "ca-file"},
    SHelpTopic{1011, POP3, "sign-in"},
    SHelpTopic{1012, POP3, "oauth-sign-in"},
    SHelpTopic{2001, CHECKING, "check-on-startup"},
    SHelpTopic{2002, CHECKING, "start-hidden"},
    SHelpTopic{2003, CHECKING, "automatic-checking"},
    SHelpTopic{2004, CHECKING, "interval"},
    SHelpTopic{3001, NOTIFY, "play-wave"},
    SHelpTopic{3002, NOTIFY, "wave-file"},
    SHelpTopic{3004, NOTIFY, "speaker-beep"},
    SHelpTopic{3005, NOTIFY, "message-box"},
    SHelpTopic{3006, NOTIFY, "desktop-notification"},
    SHelpTopic{4001, OTHER, "logging"},
    SHelpTopic{4002, OTHER, "log-file"},
    SHelpTopic{4005, OTHER, "message-box-on-errors"},
    SHelpTopic{5001, READER, "mail-reader"},
    SHelpTopic{5002, READER, "spawn-program"},
    SHelpTopic{5003, READER, "not-on-first-transfer"},
    SHelpTopic{6001, REMOTE, "monitor"},
    SHelpTopic{6002, REMOTE, "dial-in"},
    SHelpTopic{6003, REMOTE, "ask-for-disconnection"},
    SHelpTopic{6004, REMOTE, "dial-in-interval"},
    SHelpTopic{6005, REMOTE, "connection"},
    SHelpTopic{6006, REMOTE, "new-entry"},
    SHelpTopic{6007, REMOTE, "edit-entry"},
    SHelpTopic{6008, REMOTE, "log-on-as"},
    SHelpTopic{7001, REMOTE, "login-user-name"},
    SHelpTopic{7002, REMOTE, "login-password"},
    // The pages of the options sheet, for its Help button.
    SHelpTopic{10001, POP3, ""},
    SHelpTopic{10002, CHECKING, ""},
    SHelpTopic{10003, NOTIFY, ""},
    SHelpTopic{10004, OTHER, ""},
    SHelpTopic{10005, READER, ""},
    SHelpTopic{10006, REMOTE, ""},
};

}  // namespace

std::span<const SHelpTopic> HelpTopics() {
    // The span points into the constant table, so it stays valid for the whole run.
    return TOPICS;
}

std::string HelpTopicLocation(unsigned topic) {
    const auto found = std::lower_bound(
        TOPICS.begin(), TOPICS.end(), topic,
        [](const SHelpTopic& entry, unsigned number) { return entry.nTopic < number; });
    // lower_bound stops at the first number not below the topic, which need not be the topic: 1010
    // stops at 1011 and so gives the contents, and 20000 runs to the end.
    if (found == TOPICS.end() || found->nTopic != topic) {
        return HELP_CONTENTS_PAGE;
    }
    std::string location = found->pszPage;
    // Topic 1008 gives "options_pop3.html#port"; 10001 has an empty anchor and gives
    // "options_pop3.html" without a "#".
    if (*found->pszAnchor != '\0') {
        location += '#';
        location += found->pszAnchor;
    }
    return location;
}
