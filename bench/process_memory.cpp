// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_memory.h"

#include <fstream>
#include <string>

namespace {

// The number after `key` in /proc/self/status, which gives sizes in kB.
std::int64_t StatusKib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stoll(line.substr(key.size()));
        }
    }
    return -1;
}

}  // namespace

std::int64_t PeakResidentKib() {
    return StatusKib("VmHWM:");
}

std::int64_t ResidentKib() {
    return StatusKib("VmRSS:");
}
