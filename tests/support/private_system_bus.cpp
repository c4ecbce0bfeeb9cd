#include "support/private_system_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/tied_process.h"

extern char** environ;

namespace {

// Waiting for another process to come up, never for a result under test.
constexpr auto START_LIMIT = std::chrono::seconds(20);

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-test-system-bus-%1").arg(++counter);
}

// Starts `arguments` with `extraEnvironment` added, its standard output on `stdoutFd` (or
// /dev/null when -1), its standard error the test's unless `bQuiet`. -1 when it could not
// start.
pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
            int stdoutFd, bool bQuiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (bQuiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    arguments = TiedToTest(std::move(arguments));
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

void Stop(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
    pid = -1;
}

// The first line that `fd` delivers, without its line feed; empty when none comes in time.
std::string ReadLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0) {
            continue;
        }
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

}  // namespace

CPrivateSystemBus::CPrivateSystemBus() : m_strConnectionName(NextConnectionName()) {
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    // Quiet: it complains of every limit it may not raise as a user without privileges.
    m_nDaemon =
        Spawn({"dbus-daemon", "--session", "--nofork", "--print-address"}, {}, pipeFds[1], true);
    close(pipeFds[1]);
    if (m_nDaemon > 0) {
        m_strAddress = ReadLine(pipeFds[0]);
    }
    close(pipeFds[0]);
    if (!m_strAddress.empty()) {
        QDBusConnection::connectToBus(QString::fromStdString(m_strAddress), m_strConnectionName);
    }
}

CPrivateSystemBus::~CPrivateSystemBus() {
    QDBusConnection::disconnectFromBus(m_strConnectionName);
    Stop(m_nMock);
    Stop(m_nDaemon);
}

bool CPrivateSystemBus::IsRunning() const {
    return m_nDaemon > 0 && Connection().isConnected();
}

QDBusConnection CPrivateSystemBus::Connection() const {
    return QDBusConnection(m_strConnectionName);
}

bool CPrivateSystemBus::StartTemplate(const std::string& templateName, const QString& busName) {
    if (!IsRunning() || m_nMock > 0) {
        return false;
    }
    m_nMock = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--template", templateName},
                    {"DBUS_SYSTEM_BUS_ADDRESS=" + m_strAddress}, -1, false);
    if (m_nMock <= 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Connection().interface()->isServiceRegistered(busName)) {
            return true;
        }
        if (waitpid(m_nMock, nullptr, WNOHANG) == m_nMock) {
            m_nMock = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
