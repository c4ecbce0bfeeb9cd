// Finding a message of the last listing again in a new conversation. Message numbers change
// whenever messages are deleted, so the search compares content (CMailEntry equality).
#pragma once

#include "mail/mail_entry.h"

class CPopSession;

// Searches downward from the old position: `index` is the entry's 0-based index in the last
// listing and `count` the message count of this conversation's Connect. Messages that arrived
// since are numbered after it and deletions can only lower its number, so the search reads
// headers from min(index + 1, count) down to 1, showing "Searching Mail" progress. Returns
// the current number of the first (highest) match, 0 when none matches, -1 when a header
// could not be read (already reported).
int Locate(CPopSession& session, const CMailEntry& entry, int index, int count);
