// Splitting the text fetched for the quick view into its header and its body.
#pragma once

#include <string>

struct SFetchedParts {
    std::string strHeader;
    std::string strBody;
};

// The header is everything up to and including the first empty line ("\r\n\r\n"), the body
// the rest. Without an empty line the header is empty and the body is the whole text. The
// text is the server's reply as received: nothing is decoded or unfolded.
SFetchedParts SplitFetchedText(const std::string& text);
