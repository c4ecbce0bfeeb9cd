// The settings that travel as they are into POP3 command lines and into the host lookup: the
// server name, the user name and the passwords.
#pragma once

#include <string_view>

// True when `text` holds a CR, an LF or a NUL. In a user name or password one would end the
// command early and make the rest a command of its own, after which replies pair with the
// wrong commands; a NUL would cut a name short where it is handed on. Such values are refused
// where they are entered and again where the commands are built.
bool HasLineBreakOrNul(std::string_view text);
