// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of what the program keeps about its runs: the mailbox stores, the activity log.
#pragma once

#include <string>

// $XDG_STATE_HOME/Rorivivaviz/Larkbell, else ~/.local/state/Rorivivaviz/Larkbell (an empty or
// relative XDG_STATE_HOME counts as unset). Nothing is made here.
std::string StateFolder();
