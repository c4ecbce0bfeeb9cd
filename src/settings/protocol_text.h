// SPDX-License-Identifier: GPL-3.0-or-later
// The settings that travel as they are into POP3 command lines and into the host lookup: the
// server name, the user name and the passwords.
#pragma once

#include <string_view>

// True when `text` holds a control character other than TAB (C0 or DEL). A CR or LF in a user
// name or password would end the command early and make the rest a command of its own, after
// which replies pair with the wrong commands; a NUL would cut a name short where it is handed
// on; and a stored password with any other control character would not read back (the cipher
// takes such a text for one deciphered with the wrong key). Such values are refused where
// they are entered and again where the commands are built.
bool HasControlCharacter(std::string_view text);
