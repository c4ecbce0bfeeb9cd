// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/program_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace {

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd = -1) : m_nFd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }
    void Reset() {
        if (m_nFd >= 0) {
            close(m_nFd);
        }
        m_nFd = -1;
    }

private:
    int m_nFd;
};

pid_t Spawn(const std::vector<std::string>& arguments, int stdoutFd) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    pid_t pid = -1;
    if (posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads until end of file, the size limit or the deadline; true at a clean end of file.
bool ReadAll(int fd, std::size_t maxBytes, int timeoutMs, std::string& output) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.size() > maxBytes) {
            return false;
        }
    }
}

}  // namespace

std::optional<std::string> RunAndCaptureOutput(const std::vector<std::string>& arguments,
                                               std::size_t maxBytes, int timeoutMs) {
    if (arguments.empty() || arguments.front().empty()) {
        return std::nullopt;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    CFd readEnd(ends[0]);
    CFd writeEnd(ends[1]);

    const pid_t pid = Spawn(arguments, writeEnd.Get());
    writeEnd.Reset();
    if (pid < 0) {
        return std::nullopt;
    }

    std::string output;
    const bool complete = ReadAll(readEnd.Get(), maxBytes, timeoutMs, output);
    if (!complete) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}
