// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_placement.h"

#include <string_view>

#include "shell/command_line.h"

namespace {

// Takes the number in front of the next comma off `rest`; with no comma the whole rest is
// the number's text and nothing remains. `fallback` when nothing was left to read.
int TakeNumber(std::string& rest, int fallback) {
    if (rest.empty()) {
        return fallback;
    }
    const std::size_t comma = rest.find(',');
    const std::string number = rest.substr(0, comma);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    return LeadingDecimal(number);
}

}  // namespace

SWindowRect ParseWindowPosition(const std::string& text) {
    SWindowRect rect;
    std::string rest = text;
    rect.nLeft = TakeNumber(rest, rect.nLeft);
    rect.nTop = TakeNumber(rest, rect.nTop);
    const std::size_t comma = rest.find(',');
    if (comma != std::string::npos) {
        rect.nRight = LeadingDecimal(rest.substr(0, comma));
        rect.nBottom = LeadingDecimal(rest.substr(comma + 1));
    }
    return rect;
}

std::string FormatWindowPosition(const SWindowRect& rect) {
    return std::to_string(rect.nLeft) + "," + std::to_string(rect.nTop) + "," +
           std::to_string(rect.nRight) + "," + std::to_string(rect.nBottom);
}
