// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a message a person reads, in order: the texts (the plain text of each text
// part, transfer encoding undone, converted to UTF-8; a multipart/alternative by its
// text/plain part, else by its HTML turned into plain text) and the attachments seen. Read
// with GMime in the module "mime"; without it the body is one text as it came. Safe to call
// from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SMessagePart {
    // An attachment (named below) rather than text to show.
    bool bAttachment = false;
    // The text, lines ending in "\n", without a last line end; empty for an attachment.
    std::string strText;
    // An attachment's file name (empty when it has none) and media type ("image/png").
    std::string strName;
    std::string strType;
    // An attachment's decoded size in bytes when it is known: declared in its
    // Content-Disposition, or the whole part was read.
    std::optional<std::uint64_t> size;
};

// The parts of `message` (a header section, an empty line and the body, lines ending in
// CR LF or LF). `bComplete`: the message is all there, so the size of every attachment in it
// is known; a message cut short is read as far as it goes.
std::vector<SMessagePart> ReadMessageParts(const std::string& message, bool bComplete);
