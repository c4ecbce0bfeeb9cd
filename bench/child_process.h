// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program to the end with a text on its standard input and collects its standard
// output. The benchmark runs every measured client this way, so each has a fresh process
// whose peak memory belongs to that one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SChildResult {
    bool bStarted = false;
    int nExitStatus = -1;  // the exit code, or -1 when it did not exit normally
    std::string strOutput;
    double dSeconds = 0;         // from the spawn to the end of the wait
    double dCpuSeconds = 0;      // the child's user and system time
    std::int64_t nPeakKib = -1;  // the child's peak resident size
};

// Starts `argv[0]` (searched in PATH when it has no slash) with `argv`, without a shell and
// with `environment` (NAME=VALUE) added to ours, writes `input` to its standard input and
// closes it, then reads its standard output until it ends and waits for it. Standard error
// stays the caller's, or goes to /dev/null with `bDiscardErrors`.
// From then on RunChild starts every program through `launcher` (larkbell_bench_launch), so
// that the peak memory and processor time are the program's own; empty: directly.
void SetUsageLauncher(const std::string& launcher);

SChildResult RunChild(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& environment = {},
                      bool bDiscardErrors = false);
