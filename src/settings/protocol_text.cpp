// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/protocol_text.h"

#include <algorithm>

// Compares bytes as unsigned values, so UTF-8 bytes from 0x80 up pass even where char is signed.
bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}
