// SPDX-License-Identifier: GPL-3.0-or-later
// The text fetched for the quick view and --view: its source split into header and body,
// and the message as a person reads it.
#pragma once

#include <cstdint>
#include <string>

struct SFetchedParts {
    std::string strHeader;
    std::string strBody;
};

// `text` is the server's reply as received. When it was accepted ("+OK"), the message is what
// the reply carries: its first line and its final "." left out and the dot-stuffing of each
// line undone (a line "..x" is ".x"); any other text (a refusal) is the message as it is. The
// header is the message up to and including its first empty line ("\r\n\r\n"), the body the
// rest; without an empty line the header is empty and the body is the whole message. Nothing
// is decoded or unfolded.
SFetchedParts SplitFetchedText(const std::string& text);

// The body lines the view fetches of a message ("TOP n 200").
inline constexpr std::size_t VIEW_BODY_LINES = 200;

// The message as a person reads it, lines ending in CR LF: the header fields From, To, Cc,
// Date and Subject present in the message, decoded ("Subject: Caf\u00e9"); then its text
// (the parts of ReadMessageParts: each text, an empty line between two, and a line
// "Attachment: NAME (TYPE, SIZE)" for each attachment) and, when the server's lines end
// before the message does, a last line "\u2026 message continues on the server". The
// message was cut when its body fills the VIEW_BODY_LINES fetched and is shorter than
// `listedSize` (0: not known, then a full fetch counts as cut). A text that is no accepted
// reply is the text, as SplitFetchedText gives it.
struct SReadableMessage {
    std::string strHeader;
    std::string strText;
};
SReadableMessage ReadableFetchedText(const std::string& text, std::uint32_t listedSize);
