// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/new_mail_detection.h"

// Walks both listings once, in step: with previous A B C and current A C D, A and C match, D does
// not, so the result is true.
bool HasNewMail(const CMailArray& previous, const CMailArray& current) {
    const std::size_t n = current.GetSize();
    if (n == 0) {
        return false;
    }
    std::size_t matched = 0;
    for (std::size_t i = 0; i < previous.GetSize() && matched < n; ++i) {
        if (current.At(matched) == previous.At(i)) {
            ++matched;
        }
    }
    return matched < n;
}
