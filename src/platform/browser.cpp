// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browser.h"

#include <cstdlib>

#include "platform/program_starter.h"

// Turns the first entry of a colon-separated browser list into an argument list and hands it to
// CProgramStarter. The address is put in after the entry has been split, so spaces or quotes in it
// cannot create further words.
std::vector<std::string> BrowserCommand(const std::string& url, const char* browser) {
    const std::string list = browser != nullptr ? browser : "";
    const std::string first = list.substr(0, list.find(':'));
    std::optional<std::vector<std::string>> words = SplitCommandLine(first);
    if (!words || words->empty()) {
        return {"xdg-open", url};
    }
    bool bPlaced = false;
    for (std::string& word : *words) {
        // The search goes on behind the inserted address, so a "%s" inside the address itself is
        // not replaced again.
        for (std::size_t at = word.find("%s"); at != std::string::npos;
             at = word.find("%s", at + url.size())) {
            word.replace(at, 2, url);
            bPlaced = true;
        }
    }
    if (!bPlaced) {
        words->push_back(url);
    }
    return *words;
}

int OpenInBrowser(const std::string& url) {
    return CProgramStarter::StartArguments(BrowserCommand(url, std::getenv("BROWSER")));
}
