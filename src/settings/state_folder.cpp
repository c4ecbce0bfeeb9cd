// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/state_folder.h"

#include <cstdlib>

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    return base + "/Rorivivaviz/Larkbell";
}
