// SPDX-License-Identifier: GPL-3.0-or-later
// The program run as a user runs it: its own process, standard input from a file, standard
// output and standard error into files, the environment of the test plus some variables.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class CProgramRun {
public:
    // Starts `binary` with `arguments`. `environment` holds NAME=VALUE entries added to (or
    // replacing those of) the test's environment. The files live in `folder`.
    CProgramRun(const std::string& binary, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const std::filesystem::path& folder,
                const std::string& input = "");
    // Kills the program if it still runs.
    ~CProgramRun();
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    bool Started() const { return m_pid > 0; }
    // The program's process id.
    pid_t Pid() const { return m_pid; }

    // Sends `signalNumber` to the program.
    void Signal(int signalNumber);

    // Waits for the end: the exit status, or 128 + the signal that ended it. A program that
    // does not end within the wait limit fails the test and is killed.
    int Wait();

    // Whether the program has ended (without waiting).
    bool HasEnded();

    // Waits until standard output holds `part`; false when the program ended first or the
    // wait limit passed (which fails the test, naming `part`).
    bool WaitForOutput(const std::string& part);

    // The same for standard error.
    bool WaitForErrors(const std::string& part);

    std::string Output() const;
    std::string Errors() const;

    // The most memory the program held at once (its peak resident size), in KiB; 0 before it
    // ended.
    long PeakKilobytes() const { return m_nPeakKilobytes; }

private:
    // Waits until `read()` holds `part`, as WaitForOutput.
    bool WaitForText(const std::string& part, std::string (CProgramRun::*read)() const,
                     const char* what);
    // Polls for the end for at most `limit`; whether the program has ended.
    bool WaitUntilEnded(std::chrono::milliseconds limit);

    pid_t m_pid = -1;
    int m_nStatus = -1;
    long m_nPeakKilobytes = 0;
    std::filesystem::path m_out;
    std::filesystem::path m_err;
};
