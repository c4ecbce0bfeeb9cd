// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_io.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>

// Reads lines from a descriptor in a way that can be interrupted, and serialises writes to two
// streams under one mutex. ReadLine polls the input together with an eventfd that Cancel writes
// to, so another thread can wake it. If the eventfd could not be made, ReadLine polls the input
// alone and Cancel does nothing.
CTerminalInput::CTerminalInput(int fd) : m_fd(fd), m_cancelFd(eventfd(0, EFD_CLOEXEC)) {}

CTerminalInput::~CTerminalInput() {
    if (m_cancelFd >= 0) {
        close(m_cancelFd);
    }
}

bool CTerminalInput::ReadLine(std::string& line) {
    line.clear();
    bool bAny = false;
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_cancelFd, POLLIN, 0}};
        const nfds_t count = m_cancelFd >= 0 ? 2 : 1;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Checked before the input, so Cancel wins over typed text. The eventfd is never read
        // back, so it stays readable and later calls stop here too.
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        // One byte at a time, so that nothing after the line is taken from the input.
        char c = 0;
        const ssize_t got = read(m_fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Input ending after "abc" gives that line and true; the next call finds nothing and
            // gives false.
            return bAny;
        }
        bAny = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        line += c;
    }
}

void CTerminalInput::Cancel() {
    if (m_cancelFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_cancelFd, &one, sizeof one);
    }
}

bool CTerminalOutput::Out(const std::string& text) {
    CMutexLock lock(m_mutex);
    errno = 0;
    m_out << text << std::flush;
    // A failed stream skips later writes and so sets no errno; only the first failure's number is
    // worth keeping.
    if (!m_out.good() && m_nOutError == 0) {
        m_nOutError = errno != 0 ? errno : EIO;
    }
    return m_out.good();
}

std::string CTerminalOutput::OutErrorText() const {
    CMutexLock lock(m_mutex);
    return std::strerror(m_nOutError != 0 ? m_nOutError : EIO);
}

void CTerminalOutput::Err(const std::string& text) {
    CMutexLock lock(m_mutex);
    m_err << text << std::flush;
    m_strLastErr = text;
}

bool CTerminalOutput::LastErrWas(const std::string& line) const {
    CMutexLock lock(m_mutex);
    // For the line "x", both "x\n" and "x: reason\n" match, but "xy\n" does not.
    return m_strLastErr == line + "\n" || m_strLastErr.rfind(line + ": ", 0) == 0;
}

bool IsYesAnswer(const std::string& answer) {
    std::string lower;
    for (const char c : answer) {
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower == "y" || lower == "yes";
}
