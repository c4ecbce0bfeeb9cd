// SPDX-License-Identifier: GPL-3.0-or-later
// The helper processes of a test end with it, also when the test dies without cleaning up
// (a sanitizer's abort, a time-out).
// The test starts this very program as a child that sets a helper up and then waits; the
// child is killed, and every process it had started must end by itself.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/dovecot_server.h"
#include "support/missing_tool.h"
#include "support/private_system_bus.h"

extern char** environ;

namespace {

constexpr const char* CHILD_VARIABLE = "LARKBELL_TIED_PROCESS_CHILD";
// Waiting for processes to come up or go, never for a result under test.
constexpr auto PROCESS_LIMIT = std::chrono::seconds(30);

// The parent process and state of process `pid`; false when it is gone.
bool ReadStat(pid_t pid, pid_t& parent, char& state) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream rest(text.substr(close + 1));
    long ppid = 0;
    rest >> state >> ppid;
    parent = static_cast<pid_t>(ppid);
    return true;
}

bool IsAlive(pid_t pid) {
    pid_t parent = 0;
    char state = 0;
    return ReadStat(pid, parent, state) && state != 'Z' && state != 'X';
}

// Every living process below `root`.
std::set<pid_t> Descendants(pid_t root) {
    std::set<pid_t> found{root};
    bool bGrew = true;
    while (bGrew) {
        bGrew = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const auto pid = static_cast<pid_t>(std::stol(name));
            pid_t parent = 0;
            char state = 0;
            if (found.count(pid) == 0 && ReadStat(pid, parent, state) && found.count(parent) != 0 &&
                state != 'Z') {
                found.insert(pid);
                bGrew = true;
            }
        }
    }
    found.erase(root);
    return found;
}

// Starts this program with only the child test `name`; its standard output on a pipe.
pid_t StartChild(const std::string& name, int& outputFd) {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TiedProcessChild." + name;
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    std::vector<std::string> environment{std::string(CHILD_VARIABLE) + "=1"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    outputFd = fds[0];
    return pid;
}

// Reads the child's output until it says "ready" (true) or ends (false).
bool WaitUntilReady(int fd) {
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.find("ready\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Starts child test `name`, kills it once its helpers run, and expects every helper to end.
void ExpectHelpersEndWithTheChild(const std::string& name) {
    int outputFd = -1;
    const pid_t child = StartChild(name, outputFd);
    ASSERT_GT(child, 0);
    const bool bReady = WaitUntilReady(outputFd);
    close(outputFd);
    const std::set<pid_t> helpers = Descendants(child);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(bReady);
    ASSERT_FALSE(helpers.empty());

    std::set<pid_t> alive = helpers;
    const auto deadline = std::chrono::steady_clock::now() + PROCESS_LIMIT;
    while (!alive.empty() && std::chrono::steady_clock::now() < deadline) {
        std::erase_if(alive, [](pid_t pid) { return !IsAlive(pid); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(alive.empty()) << alive.size() << " of " << helpers.size()
                               << " helper processes outlived the test";
    for (const pid_t pid : alive) {
        kill(pid, SIGKILL);
    }
}

bool IsChild() {
    return std::getenv(CHILD_VARIABLE) != nullptr;
}

// The child's part: its helpers run; it says so and waits to be killed.
[[noreturn]] void ReportReadyAndWait() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

TEST(TiedProcessChild, StartsABusWithAMock) {
    if (!IsChild()) {
        GTEST_SKIP() << "run by TiedProcessTest";
    }
    CPrivateSystemBus bus;
    ASSERT_TRUE(bus.IsRunning());
    ASSERT_TRUE(bus.StartTemplate("networkmanager", "org.freedesktop.NetworkManager"));
    ReportReadyAndWait();
}

TEST(TiedProcessChild, StartsDovecot) {
    if (!IsChild()) {
        GTEST_SKIP() << "run by TiedProcessTest";
    }
    CDovecotServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    ReportReadyAndWait();
}

TEST(TiedProcessTest, ThePrivateBusAndItsMockEndWithTheTest) {
    if (IsChild()) {
        GTEST_SKIP();
    }
    ExpectHelpersEndWithTheChild("StartsABusWithAMock");
}

TEST(TiedProcessTest, DovecotEndsWithTheTest) {
    if (IsChild()) {
        GTEST_SKIP();
    }
    LARKBELL_NEEDS_TOOL(!CDovecotServer::Binary().empty(), "dovecot", "dovecot-pop3d");
    ExpectHelpersEndWithTheChild("StartsDovecot");
}

}  // namespace
