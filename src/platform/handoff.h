// SPDX-License-Identifier: GPL-3.0-or-later
// A hand-off from one thread to another through a queue that ThreadSanitizer cannot see into
// (Qt's event queue: the distribution's Qt is not built with it, and its lock is a bare
// futex). Marking the hand-off tells the sanitizer what the queue guarantees: everything the
// sending thread did before HandOff(token) happens before what the receiving thread does
// after TakeOver(token). Without the sanitizer both are nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

// Sending thread: just before the token (an event) goes into the queue.
inline void HandOff([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#endif
}

// Receiving thread: as soon as the token comes out of the queue, before anything reads it.
inline void TakeOver([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#endif
}
