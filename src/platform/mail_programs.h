// SPDX-License-Identifier: GPL-3.0-or-later
// The mail programs installed on this desktop: the applications whose desktop entries say
// they handle mailto: addresses (MimeType x-scheme-handler/mailto), in the XDG data folders.
#pragma once

#include <string>
#include <vector>

// One installed mail program.
struct SMailProgram {
    std::string strName;     // the entry's Name
    std::string strCommand;  // its Exec line without field codes, ready to start
    std::string strId;       // the entry's file name, "thunderbird.desktop"
};

// Every mail program, by name, each id once: an entry in $XDG_DATA_HOME (default
// ~/.local/share) hides one of the same id in $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). Entries marked Hidden or NoDisplay, and those without Exec,
// are left out.
std::vector<SMailProgram> InstalledMailPrograms();
