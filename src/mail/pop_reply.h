// SPDX-License-Identifier: GPL-3.0-or-later
// Reading POP3 replies: acceptance, the numbers servers put after "+OK", the end of a
// multi-line reply, and the entry and sizes a header or size listing yields. Functions of the
// bytes received alone; every one stays within its input whatever the server sent.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "mail/mail_entry.h"

// The five characters that end a multi-line reply.
inline constexpr std::string_view POP_MULTILINE_END = "\r\n.\r\n";

// Placeholders for headers a message lacks.
inline constexpr std::string_view POP_NO_AUTHOR = "No Author";
inline constexpr std::string_view POP_NO_SUBJECT = "No Subject";
inline constexpr std::string_view POP_NO_DATE = "No Date";

// True when the reply's first three characters are exactly "+OK" (case-sensitive).
bool IsReplyAccepted(std::string_view reply);

// True when `text` ends with CR LF . CR LF.
bool EndsWithMultiLineEnd(std::string_view text);

// For replies read back to back (pipelined commands): the length of the reply at the start
// of `buffered`, or 0 while it is incomplete. A refusal, and any reply when not
// `bMultiLine`, ends with the first CR LF; an accepted multi-line reply with the first
// CR LF . CR LF that starts at or after the CR LF of its status line. `searchFrom` may name
// where an earlier call on a shorter prefix of the same text stopped looking (its length),
// so a long reply is not scanned again from its start.
std::size_t CompleteReplyLength(std::string_view buffered, bool bMultiLine,
                                std::size_t searchFrom = 0);

// The leading decimal number of `text`: white space (space, tab, CR, LF, VT, FF) skipped, an
// optional sign, then digits up to the first non-digit; no digits give 0. Saturates at
// UINT32_MAX instead of overflowing; a negative number gives 0.
std::uint32_t LeadingDecimal(std::string_view text);

// The word that follows the status: from index 4 up to the first space at or after index 4,
// or to the end. Empty when the reply is shorter than 5 characters.
std::string_view WordAfterStatus(std::string_view reply);

// The message count of a STAT reply ("+OK 3 4213" gives 3, "+OK" alone 0), at most INT32_MAX.
int MessageCountFromStat(std::string_view reply);

// The entry of a TOP reply. `firstPart` is the first piece read (the "+OK" line and whatever
// came with it), `wholeReply` the complete text to the terminator. Sender, subject and date
// come from the reply's header section only (up to its first empty line), read as mail
// programs do (ParseHeaderFields): decoded to UTF-8; missing fields give placeholders. The size
// is the number after "+OK" in `firstPart`, plus 10 when the reply has no "\r\nStatus:" line
// (saturating).
CMailEntry EntryFromHeaderReply(std::string_view firstPart, std::string_view wholeReply);

// An entry whose texts were read without the module that decodes them (m_bUndecoded), read
// again from its raw values now that the module is there: true when the texts were replaced
// (the flag then cleared), false when the entry needs nothing or the module is still missing.
bool DecodeEntryAgain(CMailEntry& entry);

// Fills every slot of `sizes` from a LIST reply: the i-th line after the "+OK" line gives
// the number after its first space. Slots without a line get 0; surplus lines are ignored.
void SizesFromListReply(std::string_view reply, std::span<std::uint32_t> sizes);
