// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Starts helper processes, reads the line they announce themselves with, and ends them. SpawnChild
// prepares all memory before it forks, and the pid it returns goes to StopChild, which also reaps
// the child.
extern char** environ;

std::string ReadFirstLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + CHILD_START_LIMIT;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again.
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        // One byte at a time, so that what follows the line feed stays unread in `fd`.
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return std::string();
}

void StopChild(pid_t& pid) {
    // kill() takes 0 and -1 as groups of processes, so neither may reach it.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
    pid = -1;
}

std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t SpawnChild(std::vector<std::string> arguments,
                 const std::vector<std::string>& extraEnvironment, int stdoutFd, bool bQuiet) {
    std::vector<std::string> environment(extraEnvironment);
    // The extra entries stand first, since getenv takes the first match of a name.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> argv = NullTerminated(arguments);
    std::vector<char*> envp = NullTerminated(environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // Also the way out when fork failed, with -1.
    if (pid != 0) {
        return pid;
    }
    // The child: only calls that are safe after fork, until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before prctl took effect would send no signal any more.
    if (getppid() != parent) {
        _exit(127);
    }
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(stdoutFd >= 0 ? stdoutFd : devNull, STDOUT_FILENO);
    if (bQuiet) {
        dup2(devNull, STDERR_FILENO);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}
