// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tick_clock.h"

#include <chrono>

// Reads the steady clock in milliseconds and keeps the low 32 bits, so a count of 4294967296 reads
// as 0 again.
std::uint32_t CSystemTickClock::GetTickCount() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

ITickClock& SystemTickClock() {
    static CSystemTickClock clock;
    return clock;
}
