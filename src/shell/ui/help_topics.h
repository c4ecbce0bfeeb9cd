// SPDX-License-Identifier: GPL-3.0-or-later
// Where each help topic number is answered in the help pages: the pages of the options sheet,
// the controls on them (and on the login dialog of the remote access page), the sheet's own
// buttons, and the new-mail message box. Topic 0 is the contents.
#pragma once

#include <span>
#include <string>

// One topic: the page (a file name among the help pages) and the anchor on it, empty for the
// top of the page.
struct SHelpTopic {
    unsigned nTopic = 0;
    const char* pszPage = "";
    const char* pszAnchor = "";
};

// The page of the contents.
inline constexpr const char* HELP_CONTENTS_PAGE = "index.html";

// Every topic number that the program asks for, in increasing order.
std::span<const SHelpTopic> HelpTopics();

// "page.html" or "page.html#anchor" for `topic`; the contents for 0 and for numbers that
// have no topic.
std::string HelpTopicLocation(unsigned topic);
