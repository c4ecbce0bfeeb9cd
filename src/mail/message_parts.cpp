// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/message_parts.h"

#include "mail/mime_header_decoding.h"
#include "mail/mime_module.h"

// Hands the message to the library module when it is there. Otherwise it returns exactly one text
// part, with every CR dropped and the line feeds at its end trimmed, and that part stays empty
// when no blank line ends the header section.
std::vector<SMessagePart> ReadMessageParts(const std::string& message, bool bComplete) {
    if (const SMimeModuleEntries* mime = MimeModule()) {
        return mime->messageParts(message, bComplete);
    }
    // Without the library the body is shown as it came: nothing is decoded.
    std::size_t start = message.find("\r\n\r\n");
    std::size_t skip = 4;
    const std::size_t bare = message.find("\n\n");
    // Whichever separator comes first ends the header, so a later blank line of the other kind
    // stays in the body.
    if (start == std::string::npos || (bare != std::string::npos && bare < start)) {
        start = bare;
        skip = 2;
    }
    SMessagePart body;
    if (start != std::string::npos) {
        for (std::size_t i = start + skip; i < message.size(); ++i) {
            if (message[i] != '\r') {
                body.strText += message[i];
            }
        }
    }
    while (!body.strText.empty() && body.strText.back() == '\n') {
        body.strText.pop_back();
    }
    return {body};
}
