// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_descriptor_io.h"

#include <unistd.h>

#include <cerrno>

// Writes in a loop with `done` as the offset: when 4 of 10 bytes went out, the next call starts at
// byte 4; empty `bytes` succeeds without a call.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}
