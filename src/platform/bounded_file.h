// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a small file whole when what stands at its path may be anything: a FIFO, a device,
// a folder or a file far larger than any this program writes. None of them may block the
// caller or fill its memory.
#pragma once

#include <cstddef>
#include <string>

// Results of ReadBoundedFile.
constexpr int BOUNDED_READ_OK = 0;
constexpr int BOUNDED_READ_MISSING = 1;      // nothing at the path (or a dangling link)
constexpr int BOUNDED_READ_NOT_REGULAR = 2;  // a folder, FIFO, device or socket
constexpr int BOUNDED_READ_TOO_LARGE = 3;    // more than the limit
constexpr int BOUNDED_READ_FAILED = 4;       // open or read failed; nErrno tells why

struct SBoundedRead {
    int nResult = BOUNDED_READ_FAILED;
    int nErrno = 0;
    std::string bytes;  // the whole file with BOUNDED_READ_OK, else empty
};

// Reads the file at `path` (a link is followed) when it is a regular file of at most
// `maxBytes` bytes. It is opened without blocking (a FIFO without a writer, a device) and
// checked with fstat before a byte is read; at most `maxBytes` + 1 bytes are ever read, so a
// file that grows meanwhile is refused as well.
SBoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes);

// Small files that describe the desktop (entries, kept ids): none comes near this size.
constexpr std::size_t MAX_DESKTOP_FILE_BYTES = 256 * 1024;

// The bytes of ReadBoundedFile when it read the file; an empty text whatever else it found.
std::string ReadBoundedText(const std::string& path, std::size_t maxBytes);
