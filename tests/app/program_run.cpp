#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/tied_process.h"

extern char** environ;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

CProgramRun::CProgramRun(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& folder, const std::string& input)
    : m_out(folder / "stdout.txt"), m_err(folder / "stderr.txt") {
    const std::filesystem::path in = folder / "stdin.txt";
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    std::vector<std::string> words = {binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words = TiedToTest(std::move(words));
    std::vector<char*> argv;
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

    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

CProgramRun::~CProgramRun() {
    if (m_pid > 0 && m_nStatus < 0) {
        kill(m_pid, SIGKILL);
        Wait();
    }
}

void CProgramRun::Signal(int signalNumber) {
    if (m_pid > 0 && m_nStatus < 0) {
        kill(m_pid, signalNumber);
    }
}

int CProgramRun::Wait() {
    if (m_pid <= 0 || m_nStatus >= 0) {
        return m_nStatus;
    }
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0) {
    }
    m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_nStatus;
}

bool CProgramRun::HasEnded() {
    if (m_nStatus >= 0 || m_pid <= 0) {
        return true;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        return false;
    }
    m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool CProgramRun::WaitForOutput(const std::string& part) {
    for (;;) {
        if (Output().find(part) != std::string::npos) {
            return true;
        }
        if (HasEnded()) {
            return Output().find(part) != std::string::npos;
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
