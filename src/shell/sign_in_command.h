// SPDX-License-Identifier: GPL-3.0-or-later
// --sign-in: the built-in OAuth 2.0 sign-in from the terminal.
#pragma once

#include <iosfwd>

class CSettings;

// Opens the provider's page in the browser (the address is printed on `err` as well, for a
// machine where no browser opens), waits for the answer, and keeps the refresh token in the
// profile's password store. EXIT_DONE when signed in; EXIT_USAGE for a profile without
// server or user name, or whose [OAuth] values cannot be used; EXIT_FAILED otherwise, with
// the reason on `err`.
int RunSignIn(CSettings& settings, std::ostream& err);
