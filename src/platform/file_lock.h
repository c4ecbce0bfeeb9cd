// SPDX-License-Identifier: GPL-3.0-or-later
// An advisory lock that processes take on a file of their own beside what they share, so
// that a step spanning several writes runs in one process at a time. The lock belongs to the
// open file: it ends when the holder unlocks, is destroyed or dies, so a killed process never
// leaves it held.
#pragma once

#include <string>

// Results of CFileLock::Lock.
inline constexpr int FILE_LOCK_TAKEN = 1;    // held now
inline constexpr int FILE_LOCK_BUSY = 0;     // another holder kept it past the wait
inline constexpr int FILE_LOCK_FAILED = -1;  // the lock file cannot be opened

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Takes the exclusive lock of `path` (created owner-only when missing; a link is not
    // followed), waiting up to `waitMs` for another holder; 0 does not wait. A lock held
    // already is let go first. One of the results above.
    int Lock(const std::string& path, int waitMs);

    // Whether the lock is held.
    bool IsHeld() const { return m_fd >= 0; }

    // Lets go of the lock; idempotent.
    void Unlock();

private:
    int m_fd = -1;
};
