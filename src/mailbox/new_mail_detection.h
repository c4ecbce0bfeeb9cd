// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding whether a check found new mail by comparing its listing with the one before.
#pragma once

#include "mail/mail_entry.h"

// True when some entry of `current` cannot be matched, in order, against `previous`: each
// previous entry is used at most once and an entry of `current` is matched only after the
// ones before it. Messages deleted since are skipped over; messages appended since, and
// messages that moved, count as new. An empty `current` never holds new mail.
bool HasNewMail(const CMailArray& previous, const CMailArray& current);
