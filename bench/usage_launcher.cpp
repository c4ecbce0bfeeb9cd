// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one program for the process benchmark and writes down what wait4 says of it alone.
// A child made by the benchmark itself would carry the benchmark's memory into its peak: the
// kernel counts the pages a child shares at fork (or, spawned, the parent's whole address
// space at exec) as its own. This launcher is small, so a child forked from it starts small.
//
//   larkbell_bench_launch USAGE_FILE PROGRAM ARGS...
//
// Writes "PEAK_KIB USER_SECONDS SYSTEM_SECONDS" to USAGE_FILE and exits with the program's
// status (127 when it could not be started, 128 + N when signal N ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return 127;
    }
    if (pid == 0) {
        ::execvp(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (FILE* file = std::fopen(argv[1], "w")) {
        std::fprintf(
            file, "%ld %ld.%06ld %ld.%06ld\n", usage.ru_maxrss,
            static_cast<long>(usage.ru_utime.tv_sec), static_cast<long>(usage.ru_utime.tv_usec),
            static_cast<long>(usage.ru_stime.tv_sec), static_cast<long>(usage.ru_stime.tv_usec));
        std::fclose(file);
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}
