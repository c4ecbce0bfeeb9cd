// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

// Runs a child process and gathers its output through pipes. RunCapturingOutput opens the pipes,
// has Spawn start the child on their write ends, closes its own copies of those ends and lets
// ReadUntilClosed collect the text. When a limit or a cancel ends the reading, the child's process
// group is killed. A child that was started is waited for in either case, and its status is used
// only if the reading reached the end of the output.
extern char** environ;

namespace {

// How often a wait looks at the cancel flag.
constexpr int CANCEL_POLL_MS = 100;

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd = -1) : m_nFd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }
    // Closes what is held before taking over `fd`; without an argument it just leaves the object
    // empty, so a later destructor does nothing.
    void Reset(int fd = -1) {
        if (m_nFd >= 0) {
            close(m_nFd);
        }
        m_nFd = fd;
    }

private:
    int m_nFd;
};

// A pipe whose ends are closed on exec: the child gets only the ends it is handed.
struct SPipe {
    CFd readEnd;
    CFd writeEnd;
    bool Open() {
        int ends[2];
        // The flag is set as the pipe is made, so a program started by another thread at that
        // moment cannot inherit the ends.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        readEnd.Reset(ends[0]);
        writeEnd.Reset(ends[1]);
        return true;
    }
};

// Starts the child: 0 with `pid`, else an errno value.
int Spawn(const std::vector<std::string>& arguments, int outFd, int errFd, pid_t& pid) {
    std::vector<char*> argv;
    // The pointers refer to the strings in `arguments`, which must stay unchanged until the spawn
    // returns. The extra place is for the closing null pointer.
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return ENOMEM;
    }
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // A signal mask and ignored signals survive exec, so both are reset for the child. Group 0
    // gives it a new group whose id is its own pid, which the kill by `-pid` relies on.
    int error = posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0) {
        error = posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (error == 0) {
        error = posix_spawnattr_setsigmask(&attributes, &noSignals);
    }
    if (error == 0) {
        error = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    }
    if (error == 0) {
        error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (error == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so they stay open in the
        // program.
        error = posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    }
    if (error == 0) {
        error = errFd >= 0
                    ? posix_spawn_file_actions_adddup2(&actions, errFd, 2)
                    : posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (error == 0) {
        // File actions run in the order they were added. This one must come last, as it closes the
        // pipe ends the dup2 actions copy from.
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    if (error == 0) {
        // The spawn functions return the error number instead of setting errno, so `error` can be
        // passed on as it is.
        error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads both pipes until each is at its end: COMMAND_OK, or the limit that ended the wait.
int ReadUntilClosed(int outFd, int errFd, const SCommandRun& run, SCommandOutput& output) {
    // One deadline covers the whole run, and output does not extend it. The steady clock keeps it
    // independent of changes to the system time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(run.nTimeoutMs);
    // poll skips negative descriptors, so -1 serves both for standard error that is not captured
    // and for a pipe that has ended.
    std::array<pollfd, 2> waiting{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::array<std::string*, 2> texts{&output.strOutput, &output.strError};
    char buffer[4096];
    while (waiting[0].fd >= 0 || waiting[1].fd >= 0) {
        if (run.pCancel != nullptr && run.pCancel->load()) {
            return COMMAND_CANCELLED;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return COMMAND_TIMED_OUT;
        }
        // With 250 ms left the wait is at most 100 ms, with 40 ms left at most 40.
        const int wait = static_cast<int>(std::min<long long>(left.count(), CANCEL_POLL_MS));
        const int ready = poll(waiting.data(), waiting.size(), wait);
        if (ready < 0 && errno != EINTR) {
            return COMMAND_TIMED_OUT;
        }
        for (std::size_t i = 0; ready > 0 && i < waiting.size(); ++i) {
            if (waiting[i].fd < 0 || waiting[i].revents == 0) {
                continue;
            }
            // A hang-up leads here too, and read then returns the remaining bytes or 0. One read
            // per pipe and round lets the cancel flag and the deadline be checked even under
            // steady output.
            const ssize_t got = read(waiting[i].fd, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                // Only marks the pipe as finished; the descriptor still belongs to the caller's
                // SPipe, which closes it.
                waiting[i].fd = -1;
                continue;
            }
            texts[i]->append(buffer, static_cast<std::size_t>(got));
            // The check follows the append, so the text handed back can exceed the limit by up to
            // one buffer of 4096 bytes.
            if (texts[i]->size() > run.nMaxBytes) {
                return COMMAND_TOO_MUCH;
            }
        }
    }
    return COMMAND_OK;
}

}  // namespace

SCommandOutput RunCapturingOutput(const SCommandRun& run) {
    SCommandOutput output;
    if (run.arguments.empty() || run.arguments.front().empty()) {
        output.nError = EINVAL;
        return output;
    }
    SPipe out;
    SPipe err;
    if (!out.Open() || (run.bCaptureError && !err.Open())) {
        output.nError = errno;
        return output;
    }
    pid_t pid = -1;
    const int error =
        Spawn(run.arguments, out.writeEnd.Get(), run.bCaptureError ? err.writeEnd.Get() : -1, pid);
    // The child has its own copies now. If these stayed open, the pipes would never report their
    // end and the reading would run into the time limit.
    out.writeEnd.Reset();
    err.writeEnd.Reset();
    if (error != 0) {
        output.nError = error;
        return output;
    }
    const int result = ReadUntilClosed(out.readEnd.Get(), err.readEnd.Get(), run, output);
    if (result != COMMAND_OK) {
        // The whole group: a shell's children go with it.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Done after a kill as well, since an ended child stays a zombie until it is waited for.
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    output.nResult = result;
    if (result == COMMAND_OK) {
        if (WIFEXITED(status)) {
            output.nExitStatus = WEXITSTATUS(status);
        } else {
            output.nResult = COMMAND_KILLED;
        }
    }
    return output;
}
