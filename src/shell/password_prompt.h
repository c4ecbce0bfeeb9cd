// SPDX-License-Identifier: GPL-3.0-or-later
// The password prompt: asked once at start-up ("Ask Password at Startup") and before each
// quick view and delete ("Always Ask Password").
#pragma once

class CSettings;
class IUiServices;

// Asks for the POP3 password of the account (user@server) with an empty box. OK: the typed text
// becomes the password of `settings`; Cancel: the password becomes empty. Either way the whole
// profile is written (so with "Save Password" on, Cancel also removes a saved password). true for
// OK. Callers go on whatever the answer; an empty password makes the next login fail with its own
// message. An answer holding a line break or another control character is refused with a message
// and asked again.
bool AskPassword(IUiServices& ui, CSettings& settings);

// The prompt of a check that needs the password (none stored, or the stored one refused): the
// account and a "Save Password" box as "Save Password" is set. OK: the typed text becomes the
// password, the box's state "Save Password", and the profile is written; Cancel changes
// nothing. true for OK. Control characters are refused as AskPassword refuses them.
bool AskSignInPassword(IUiServices& ui, CSettings& settings);
