// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Closes the descriptor on every way out.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after its number had been
    // given to another file.
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The bytes stay empty, and `nErrno` stays 0 for a refusal that no system call reported.
SBoundedRead Failed(int nResult, int nErrno = 0) {
    SBoundedRead read;
    read.nResult = nResult;
    read.nErrno = nErrno;
    return read;
}

}  // namespace

std::string ReadBoundedText(const std::string& path, std::size_t maxBytes) {
    // The reason is dropped here: a missing file, a refused one and an empty one all give the same
    // empty text.
    return ReadBoundedFile(path, maxBytes).bytes;
}

SBoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes) {
    const CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return Failed(errno == ENOENT ? BOUNDED_READ_MISSING : BOUNDED_READ_FAILED, errno);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        // The error number is copied into the result before `fd` is closed on return, as closing
        // may change errno.
        return Failed(BOUNDED_READ_FAILED, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(BOUNDED_READ_NOT_REGULAR);
    }
    // The sign is tested first, because a negative size would turn into a huge value in the
    // unsigned comparison.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Failed(BOUNDED_READ_TOO_LARGE);
    }
    SBoundedRead read;
    // What fstat says, plus one byte to notice growth; never more than the limit allows.
    const std::size_t nExpected = static_cast<std::size_t>(info.st_size);
    read.bytes.resize(nExpected + 1);
    std::size_t nHave = 0;
    for (;;) {
        // A full buffer is either past the limit or doubled, so read is never asked for 0 bytes
        // and a result of 0 means the end. With a limit of 100 and a size of 40, the buffer starts
        // at 41 and grows to 82, then 101.
        if (nHave == read.bytes.size()) {
            if (nHave > maxBytes) {
                return Failed(BOUNDED_READ_TOO_LARGE);
            }
            read.bytes.resize(std::min(maxBytes + 1, 2 * nHave));
        }
        const ssize_t nRead =
            ::read(fd.Get(), read.bytes.data() + nHave, read.bytes.size() - nHave);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead < 0) {
            return Failed(BOUNDED_READ_FAILED, errno);
        }
        if (nRead == 0) {
            break;
        }
        nHave += static_cast<std::size_t>(nRead);
    }
    if (nHave > maxBytes) {
        return Failed(BOUNDED_READ_TOO_LARGE);
    }
    read.bytes.resize(nHave);
    read.nResult = BOUNDED_READ_OK;
    return read;
}
