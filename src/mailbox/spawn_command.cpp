// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/spawn_command.h"

// Expands the template in a single pass, so text already written is not scanned again: with count
// 3, "%%n %n" gives "%n 3".
std::string ExpandSpawnTemplate(const std::string& commandTemplate, std::uint32_t count) {
    std::string result;
    result.reserve(commandTemplate.size());
    for (std::size_t i = 0; i < commandTemplate.size(); ++i) {
        const char c = commandTemplate[i];
        if (c != '%') {
            result += c;
            continue;
        }
        if (i + 1 == commandTemplate.size()) {
            break;
        }
        // Stepping onto the second character here keeps it from being copied or read as a new "%".
        const char next = commandTemplate[++i];
        if (next == '%') {
            result += '%';
        } else if (next == 'n') {
            result += std::to_string(count);
        }
    }
    return result;
}
