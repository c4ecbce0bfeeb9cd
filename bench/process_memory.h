// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel says about this process's memory.
#pragma once

#include <cstdint>

// The peak resident set size of this process so far (VmHWM), in KiB; -1 when unknown.
std::int64_t PeakResidentKib();

// The resident set size of this process now (VmRSS), in KiB; -1 when unknown.
std::int64_t ResidentKib();
