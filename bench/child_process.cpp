// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

// Spawns a program with pipes on its standard input and output, feeds it a text, gathers what it
// prints and measures what it used. RunChild prepares the pipes, arguments and environment, then
// writes, reads and waits in that order. When a launcher has been set, it is put in front of the
// program and leaves its figures in a temporary file, and these replace those of wait4.
extern char** environ;

namespace {

// Both ends close on exec; the child gets its copy through the spawn's dup2.
bool MakePipe(int ends[2]) {
    // Without the flag the child would inherit the write end of its own input and never see that
    // input end.
    return ::pipe2(ends, O_CLOEXEC) == 0;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part: of 100000 bytes, a first write of 65536 leaves 34464 for the
        // next. A failure other than an interruption ends the writing quietly, as a child may stop
        // reading early.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    // As large as a pipe holds: a child that prints a long listing then never waits for many
    // small reads of ours, which would count in its time.
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Our environment with `extra` (NAME=VALUE) put in place of, or beside, what it names.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool bReplaced = false;
        for (const std::string& added : extra) {
            // Whole names are compared, so HOME=/b replaces HOME=/a but leaves HOMEDIR alone.
            bReplaced = bReplaced || added.substr(0, added.find('=')) == name;
        }
        if (!bReplaced) {
            merged.push_back(text);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

std::string& UsageLauncher() {
    static std::string launcher;
    return launcher;
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

void SetUsageLauncher(const std::string& launcher) {
    UsageLauncher() = launcher;
}

SChildResult RunChild(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& environment, bool bDiscardErrors) {
    SChildResult result;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (argv.empty() || !MakePipe(in)) {
        return result;
    }
    if (!MakePipe(out)) {
        ::close(in[0]);
        ::close(in[1]);
        return result;
    }
    std::vector<std::string> args = argv;
    // The launcher's report, when one runs the program.
    std::string usageFile;
    if (!UsageLauncher().empty()) {
        char name[] = "/tmp/larkbell-bench-usage-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) {
            ::close(fd);
            usageFile = name;
            // The command "prog --check" becomes launcher, file, prog, --check. If no temporary
            // file can be made, the program runs directly and wait4's figures stand.
            args.insert(args.begin(), {UsageLauncher(), usageFile});
        }
    }
    std::vector<char*> pointers;
    // The pointers refer into args, which must not change again before the spawn.
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    std::vector<std::string> variables = MergedEnvironment(environment);
    std::vector<char*> environmentPointers;
    for (std::string& variable : variables) {
        environmentPointers.push_back(variable.data());
    }
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (bDiscardErrors) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    // Returns the error number itself instead of setting errno. With a launcher, success means
    // only that the launcher started.
    const int spawned = ::posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(),
                                       environmentPointers.data());
    // The parent now gives up the child's ends. With out[1] still open here, ReadAll would never
    // reach the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return result;
    }
    result.bStarted = true;
    // A child that ends without reading its input must not kill us with SIGPIPE.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    WriteAll(in[1], input);
    ::close(in[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Read before waiting: a child blocked on a full pipe would never exit.
    result.strOutput = ReadAll(out[0]);
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.dCpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    result.nPeakKib = usage.ru_maxrss;
    result.nExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!usageFile.empty()) {
        std::ifstream report(usageFile);
        double user = 0;
        double system = 0;
        // A report of "2048 0.5 0.25" gives a peak of 2048 KiB and 0.75 s. An unreadable one
        // resets the peak to -1, since a failed read may have overwritten it, while the processor
        // time keeps wait4's value.
        if (report >> result.nPeakKib >> user >> system) {
            result.dCpuSeconds = user + system;
        } else {
            result.nPeakKib = -1;
        }
        ::unlink(usageFile.c_str());
    }
    return result;
}
