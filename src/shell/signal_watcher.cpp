// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/signal_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace {

// Carries SIGINT and SIGTERM through a pipe to a thread that calls m_onSignal. The constructor
// makes the pipe, starts Run, publishes the write end here and then installs the handlers; the
// destructor undoes this in reverse. The handler is given no object, so it finds the pipe through
// this one global; -1 means there is none.
std::atomic<int> g_nSignalPipe{-1};

// The byte that tells the watcher's thread to end; signal numbers are never 0.
constexpr unsigned char STOP_BYTE = 0;

extern "C" void OnSignal(int signalNumber) {
    // write may change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const int fd = g_nSignalPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CSignalWatcher::CSignalWatcher(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // The pipe stays open here; the destructor closes it.
        return;
    }
    g_nSignalPipe.store(m_writeFd);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
}

CSignalWatcher::~CSignalWatcher() {
    if (m_thread.joinable()) {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        g_nSignalPipe.store(-1);
        const unsigned char byte = STOP_BYTE;
        [[maybe_unused]] const ssize_t written = write(m_writeFd, &byte, 1);
        // Signals queued ahead of the stop byte still reach m_onSignal before the join returns.
        // The pipe is closed only afterwards, when Run no longer reads it.
        m_thread.join();
    }
    if (m_readFd >= 0) {
        close(m_readFd);
        close(m_writeFd);
    }
}

void CSignalWatcher::Run() {
    for (;;) {
        unsigned char byte = STOP_BYTE;
        const ssize_t got = read(m_readFd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == STOP_BYTE) {
            return;
        }
        m_onSignal(byte);
    }
}
