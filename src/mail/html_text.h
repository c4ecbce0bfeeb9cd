// SPDX-License-Identifier: GPL-3.0-or-later
// HTML as plain text, the way a mail reader shows an HTML-only message: libxml2's forgiving
// HTML parser reads it; what is shown is the text of the body, a line break for each <br>
// and block, an empty line between paragraphs, list items marked "- ", table cells apart,
// pictures by their alternative text, and nothing of the head, scripts or style sheets.
// Built into the module "mime". Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

// The text of `html` (UTF-8), lines ending in "\n", without white space around.
std::string HtmlToText(std::string_view html);
