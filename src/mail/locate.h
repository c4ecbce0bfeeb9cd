// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a message of the last listing again in a new conversation. Message numbers change
// whenever messages are deleted, so the search compares content (CMailEntry equality).
#pragma once

#include <string>

#include "mail/mail_entry.h"

class CPopSession;

// Searches downward from the old position: `index` is the entry's 0-based index in the last
// listing and `count` the message count of this conversation's Connect. Messages that arrived
// since are numbered after it and deletions can only lower its number, so the search reads
// headers from min(index + 1, count) down to 1, showing "Searching Mail" progress. Returns
// the current number of the first (highest) match, 0 when none matches, -1 when a header
// could not be read (already reported).
int Locate(CPopSession& session, const CMailEntry& entry, int index, int count);

// The result of LocateById for a server that gives no usable ids: search by content instead.
inline constexpr int LOCATE_NO_IDS = -2;

// Finds the message with unique id `uid`, row `index` (0-based) of the last listing, in a
// conversation whose Connect counted `count`: one "UIDL index+1" confirms the old number,
// else one "UIDL" listing finds the new one. Returns the number, 0 when the id is gone, -1
// after a failure (reported) or cancellation, LOCATE_NO_IDS when the server gives no ids.
int LocateById(CPopSession& session, const std::string& uid, int index, int count);
