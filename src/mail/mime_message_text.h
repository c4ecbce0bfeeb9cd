// SPDX-License-Identifier: GPL-3.0-or-later
// GMime's reading of a whole message into the parts a person reads (mail/message_parts.h):
// the MIME structure parsed, transfer encodings undone by GMime's stream filters, texts
// converted to UTF-8, HTML turned into plain text. Built into the module "mime". Safe to call
// from any thread.
#pragma once

#include <string>
#include <vector>

#include "mail/message_parts.h"

// The parts of `message`, as ReadMessageParts gives them.
std::vector<SMessagePart> MimeMessageParts(const std::string& message, bool bComplete);
