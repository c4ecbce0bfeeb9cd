// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web address in the user's browser as the desktop's tools do: the first command
// of $BROWSER when it is set (a "%s" in it stands for the address, else the address is
// added), else xdg-open.
#pragma once

#include <string>
#include <vector>

// The words to start for `url`, with `browser` the value of $BROWSER (nullptr: unset). A
// $BROWSER whose first command cannot be split into words is passed over for xdg-open.
std::vector<std::string> BrowserCommand(const std::string& url, const char* browser);

// Starts the browser for `url` without waiting for it: 0, or the errno of the failed start
// (as IProgramStarter::StartProgram).
int OpenInBrowser(const std::string& url);
