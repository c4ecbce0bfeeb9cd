// SPDX-License-Identifier: GPL-3.0-or-later
// A mutex and its scoped lock that clang's thread-safety analysis can follow (std::mutex of
// the GNU library carries no annotations), and waiting on a condition variable under it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

class CAPABILITY("mutex") CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock() ACQUIRE() { m_mutex.lock(); }
    void Unlock() RELEASE() { m_mutex.unlock(); }

    // Tells the analysis that the mutex is held here, where it cannot see that: in a
    // predicate or callback that runs only under the lock.
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

    // Waits on `cv` until `ready()` is true; the mutex is released while waiting and held
    // again when `ready` is called and when this returns.
    template <typename Ready>
    void Wait(std::condition_variable& cv, Ready ready) REQUIRES(this) {
        std::unique_lock lock(m_mutex, std::adopt_lock);
        cv.wait(lock, ready);
        lock.release();
    }

    // The same for at most `timeout`; the last value of `ready()`.
    template <typename Rep, typename Period, typename Ready>
    bool WaitFor(std::condition_variable& cv, std::chrono::duration<Rep, Period> timeout,
                 Ready ready) REQUIRES(this) {
        std::unique_lock lock(m_mutex, std::adopt_lock);
        const bool bReady = cv.wait_for(lock, timeout, ready);
        lock.release();
        return bReady;
    }

private:
    std::mutex m_mutex;
};

// Holds `mutex` from construction to destruction.
class SCOPED_CAPABILITY CMutexLock {
public:
    explicit CMutexLock(CMutex& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexLock() RELEASE() { m_mutex.Unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_mutex;
};
