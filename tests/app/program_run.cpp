// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_run.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/wait_limit.h"

// Runs a program as a child process of the test, its three standard streams bound to files in a
// folder, and follows it by polling. The constructor forks and returns at once; HasEnded() is the
// one place that collects the child, and it records the exit status and peak memory. Waiting for
// the end, waiting for text and destruction all go through it. Once collected, a child is not
// signalled again, because its process id may by then belong to another process.
extern char** environ;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keys each entry by the text before its '=', so a later one replaces an earlier one: HOME=/a
// inherited and HOME=/b in `extra` leave only HOME=/b. An entry `NAME=` leaves the variable set
// but empty; it does not remove it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        values[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& text : extra) {
        values[text.substr(0, text.find('='))] = text;
    }
    std::vector<std::string> merged;
    for (const auto& [name, text] : values) {
        merged.push_back(text);
    }
    return merged;
}

}  // namespace

// The argument and environment arrays are built before the fork, since they allocate memory. A
// failed fork leaves m_pid at -1, which Started() reports; a failed exec shows only later, as exit
// status 127.
CProgramRun::CProgramRun(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& folder, const std::string& input)
    : m_out(folder / "stdout.txt"), m_err(folder / "stderr.txt") {
    const std::filesystem::path in = folder / "stdin.txt";
    // The temporary stream is closed at the end of this statement, so the input is written out
    // before the child opens the file.
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> words = {binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must not change or move before the
    // exec.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid != 0) {
        return;  // the test, or -1 when the program could not start
    }
    // The program: it ends with the test however the test ends. Only calls that are safe
    // after fork, until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that ends after the prctl call. If the test ended
    // between fork and prctl, the child already has another parent and leaves here.
    if (getppid() != parent) {
        _exit(127);
    }
    const int standardInput = open(in.c_str(), O_RDONLY);
    const int output = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (standardInput < 0 || output < 0 || errors < 0 || dup2(standardInput, 0) < 0 ||
        dup2(output, 1) < 0 || dup2(errors, 2) < 0) {
        _exit(127);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
}

CProgramRun::~CProgramRun() {
    if (m_pid > 0 && m_nStatus < 0) {
        // Asked first, so a server cleans up after itself (an X server its socket and lock).
        kill(m_pid, SIGTERM);
        if (!WaitUntilEnded(std::chrono::seconds(5))) {
            kill(m_pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            WaitUntilEnded(TEST_WAIT_LIMIT);
        }
    }
}

void CProgramRun::Signal(int signalNumber) {
    if (m_pid > 0 && m_nStatus < 0) {
        kill(m_pid, signalNumber);
    }
}

// May be called again: the stored status is returned once the child is collected. It is -1 at once
// for a program that never started.
int CProgramRun::Wait() {
    if (m_pid <= 0 || m_nStatus >= 0) {
        return m_nStatus;
    }
    if (!WaitUntilEnded(TEST_WAIT_LIMIT)) {
        ADD_FAILURE() << "the program did not end; its output: \"" << Output()
                      << "\", its errors: \"" << Errors() << "\"";
        kill(m_pid, SIGKILL);
        WaitUntilEnded(TEST_WAIT_LIMIT);
    }
    return m_nStatus;
}

bool CProgramRun::WaitUntilEnded(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!HasEnded()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program that never started counts as ended, so no loop waits for it. With WNOHANG, wait4
// returns 0 while the child still runs.
bool CProgramRun::HasEnded() {
    if (m_nStatus >= 0 || m_pid <= 0) {
        return true;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(m_pid, &status, WNOHANG, &usage) != m_pid) {
        return false;
    }
    m_nPeakKilobytes = usage.ru_maxrss;
    // Exit status 2 stays 2, and SIGTERM (15) becomes 143. Neither form is negative, so -1 can
    // keep meaning "not collected".
    m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool CProgramRun::WaitForOutput(const std::string& part) {
    return WaitForText(part, &CProgramRun::Output, "output");
}

bool CProgramRun::WaitForErrors(const std::string& part) {
    return WaitForText(part, &CProgramRun::Errors, "errors");
}

bool CProgramRun::WaitForText(const std::string& part, std::string (CProgramRun::*read)() const,
                              const char* what) {
    const auto end = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT;
    for (;;) {
        if ((this->*read)().find(part) != std::string::npos) {
            return true;
        }
        if (HasEnded()) {
            // Looks once more, because the program may have written the text between the read
            // above and its end.
            return (this->*read)().find(part) != std::string::npos;
        }
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "waited in vain for \"" << part << "\" in the " << what << " \""
                          << (this->*read)() << "\"";
            return false;
        }
        // The program writes on its own schedule; look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string CProgramRun::Output() const {
    return ReadFile(m_out);
}

std::string CProgramRun::Errors() const {
    return ReadFile(m_err);
}
