// SPDX-License-Identifier: GPL-3.0-or-later
// The lock rules written where clang's thread-safety analysis (-Wthread-safety) checks them:
// which mutex guards a member, which functions expect it held. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define LARKBELL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define LARKBELL_THREAD_ANNOTATION(x)
#endif

// A class that is a lock (CMutex).
#define CAPABILITY(x) LARKBELL_THREAD_ANNOTATION(capability(x))
// A class whose objects hold a lock for their lifetime (CMutexLock).
#define SCOPED_CAPABILITY LARKBELL_THREAD_ANNOTATION(scoped_lockable)
// A member read or written only with the mutex held.
#define GUARDED_BY(x) LARKBELL_THREAD_ANNOTATION(guarded_by(x))
// A pointer member whose target is read or written only with the mutex held.
#define PT_GUARDED_BY(x) LARKBELL_THREAD_ANNOTATION(pt_guarded_by(x))
// A function called only with the mutex held.
#define REQUIRES(...) LARKBELL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function called only without the mutex held (it takes it itself).
#define EXCLUDES(...) LARKBELL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes the mutex and returns with it held.
#define ACQUIRE(...) LARKBELL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that releases the mutex held when it was called.
#define RELEASE(...) LARKBELL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that returns only when the mutex is held (a check, it takes nothing).
#define ASSERT_CAPABILITY(x) LARKBELL_THREAD_ANNOTATION(assert_capability(x))
// A function whose locking the analysis cannot follow; say why beside each use.
#define NO_THREAD_SAFETY_ANALYSIS LARKBELL_THREAD_ANNOTATION(no_thread_safety_analysis)
