#include "mailbox/fetched_text.h"

SFetchedParts SplitFetchedText(const std::string& text) {
    static constexpr const char* EMPTY_LINE = "\r\n\r\n";
    const std::size_t p = text.find(EMPTY_LINE);
    if (p == std::string::npos) {
        return {std::string(), text};
    }
    return {text.substr(0, p + 4), text.substr(p + 4)};
}
