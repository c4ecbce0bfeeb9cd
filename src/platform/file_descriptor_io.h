// SPDX-License-Identifier: GPL-3.0-or-later
// Writing to a file descriptor without losing part of the text to a short write or a signal.
#pragma once

#include <string>

// Writes all of `bytes` to `fd`, again after EINTR and after short writes. False when a write
// fails (errno tells why) or writes nothing.
bool WriteAll(int fd, const std::string& bytes);
