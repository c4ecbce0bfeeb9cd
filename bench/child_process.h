// Runs a program to the end with a text on its standard input and collects its standard
// output. The benchmark runs every measured client this way, so each has a fresh process
// whose peak memory belongs to that one run.
#pragma once

#include <string>
#include <vector>

struct SChildResult {
    bool bStarted = false;
    int nExitStatus = -1;  // the exit code, or -1 when it did not exit normally
    std::string strOutput;
};

// Starts `argv[0]` (searched in PATH when it has no slash) with `argv`, without a shell,
// writes `input` to its standard input and closes it, then reads its standard output until
// it ends and waits for it. Standard error stays the caller's.
SChildResult RunChild(const std::vector<std::string>& argv, const std::string& input);
