// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting the text fetched for the quick view into its header and its body.
#pragma once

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
