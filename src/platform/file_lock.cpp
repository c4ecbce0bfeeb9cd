// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// How often a waiting Lock tries again: flock has no timeout of its own.
constexpr std::chrono::milliseconds RETRY_PERIOD{5};

// One attempt: FILE_LOCK_TAKEN, FILE_LOCK_BUSY or FILE_LOCK_FAILED.
int TryFlock(int fd) {
    int rc = 0;
    do {
        // LOCK_NB makes a lock held elsewhere come back at once as EWOULDBLOCK, which leaves the
        // waiting to Lock.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        return FILE_LOCK_TAKEN;
    }
    return errno == EWOULDBLOCK ? FILE_LOCK_BUSY : FILE_LOCK_FAILED;
}

}  // namespace

CFileLock::~CFileLock() {
    Unlock();
}

int CFileLock::Lock(const std::string& path, int waitMs) {
    // A flock belongs to the open file, so opening the same path again would conflict with the
    // lock this object still holds.
    Unlock();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return FILE_LOCK_FAILED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int result = TryFlock(fd);
    // The first attempt came before this check, so a `waitMs` of 0 still tries once; the last
    // attempt can fall just after the deadline.
    while (result == FILE_LOCK_BUSY && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(RETRY_PERIOD);
        result = TryFlock(fd);
    }
    if (result != FILE_LOCK_TAKEN) {
        ::close(fd);
        return result;
    }
    m_fd = fd;
    return FILE_LOCK_TAKEN;
}

void CFileLock::Unlock() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Without -1 a second Unlock, or the destructor, would close a descriptor number that may
        // have been reused.
        m_fd = -1;
    }
}
