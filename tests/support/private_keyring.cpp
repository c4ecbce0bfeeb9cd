// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_keyring.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/child_process.h"

// Runs a D-Bus session bus and, on request, a gnome-keyring secret service inside one folder,
// apart from the desktop's own. The constructor works in a fixed order: folders, bus, bus address,
// then keyring, because Environment() hands that address to whatever starts later. Start forks the
// daemons with that environment, and Shell runs commands in it, for the readiness check as well as
// for SecretTool and Lock. m_bRunning becomes true only after the last step asked for has
// succeeded.
extern char** environ;

namespace {

const char* const KEYRING_PASSWORD = "keyring password of the test";

// Variables of the machine's own desktop that must not reach the processes started here.
bool IsDesktopVariable(const std::string& entry) {
    for (const char* prefix : {"DBUS_", "DISPLAY=", "WAYLAND_", "XDG_", "HOME=", "KDE_",
                               "DESKTOP_SESSION=", "GNOME_", "SSH_AUTH_SOCK="}) {
        // Matches at the start only. Entries with "=" name one variable exactly, the others a
        // whole family such as XDG_.
        if (entry.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

bool CPrivateKeyring::DaemonInstalled() {
    return ::access("/usr/bin/gnome-keyring-daemon", X_OK) == 0;
}

CPrivateKeyring::CPrivateKeyring(const std::filesystem::path& folder, bool bWithKeyring,
                                 bool bWithCollection)
    : m_folder(folder) {
    // These become HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR in Environment(). A runtime directory
    // has to be accessible to its owner alone, hence the mode.
    for (const char* sub : {"home", "data", "run"}) {
        std::filesystem::create_directories(m_folder / sub);
        ::chmod((m_folder / sub).c_str(), 0700);
    }
    const auto config = m_folder / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before dbus-daemon reads it.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir="
        << m_folder.string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    m_nBus =
        Start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address"},
              -1, out[1]);
    // Leaves the daemon holding the only write end, so a daemon that exits without printing its
    // address brings the read to end of file.
    close(out[1]);
    m_strAddress = m_nBus > 0 ? ReadFirstLine(out[0]) : std::string();
    close(out[0]);
    if (m_strAddress.empty()) {
        return;
    }
    if (!bWithKeyring) {
        m_bRunning = true;
        return;
    }
    int in[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    // With --unlock the daemon takes the password from standard input, which creates or opens the
    // login collection. Without it, standard input is /dev/null and no password is given.
    if (bWithCollection) {
        m_nKeyring =
            Start({"gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"},
                  in[0], -1);
    } else {
        m_nKeyring =
            Start({"gnome-keyring-daemon", "--components=secrets", "--foreground"}, -1, -1);
    }
    close(in[0]);
    const std::string password = KEYRING_PASSWORD;
    const bool bFed = !bWithCollection || write(in[1], password.data(), password.size()) ==
                                              static_cast<ssize_t>(password.size());
    // Closing the write end marks the end of the password. It has to come before the wait below,
    // or the daemon would go on reading.
    close(in[1]);
    const auto deadline = std::chrono::steady_clock::now() + CHILD_START_LIMIT;
    while (bFed && m_nKeyring > 0 && std::chrono::steady_clock::now() < deadline) {
        // The daemon is ready once it owns its bus name; a started process alone does not show
        // that. NameHasOwner only asks, so the check does not make the bus start a service.
        if (Shell("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                  "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                  "string:org.freedesktop.secrets 2>/dev/null")
                .find("boolean true") != std::string::npos) {
            m_bRunning = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The keyring goes first, as it is a client of the bus.
CPrivateKeyring::~CPrivateKeyring() {
    StopChild(m_nKeyring);
    StopChild(m_nBus);
}

pid_t CPrivateKeyring::Start(const std::vector<std::string>& arguments, int stdinFd,
                             int stdoutFd) const {
    std::vector<std::string> environment = Environment();
    // The test's remaining variables follow. The filter covers every name that Environment() sets,
    // so no variable appears twice with different values.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!IsDesktopVariable(*entry)) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<std::string> argumentCopy = arguments;
    // Both arrays are built before the fork, because the child may not allocate memory. The
    // strings behind them must live until execve.
    std::vector<char*> argv = NullTerminated(argumentCopy);
    std::vector<char*> envp = NullTerminated(environment);
    const std::string program = "/usr/bin/" + arguments.front();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on. Ends with the test's process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test's process ended between fork and prctl, no death signal would come. A
        // changed parent reveals that case, and the child leaves by itself.
        if (getppid() != parent) {
            _exit(127);
        }
        const int devNull = open("/dev/null", O_RDWR);
        // Copies made by dup2 lose the close-on-exec flag, so the pipe ends survive execve as
        // standard streams while the originals close.
        dup2(stdinFd >= 0 ? stdinFd : devNull, STDIN_FILENO);
        dup2(stdoutFd >= 0 ? stdoutFd : devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // A failed fork returns -1 here, and the constructor accepts only a pid above 0.
    return pid;
}

std::vector<std::string> CPrivateKeyring::Environment() const {
    // A system bus where nothing listens: the daemon looks for one, and must not find the
    // machine's.
    return {"DBUS_SESSION_BUS_ADDRESS=" + m_strAddress,
            "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (m_folder / "no-system-bus").string(),
            "HOME=" + (m_folder / "home").string(),
            "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "XDG_RUNTIME_DIR=" + (m_folder / "run").string(),
            "XDG_CURRENT_DESKTOP=GNOME",
            "DESKTOP_SESSION=gnome",
            "KDE_SESSION_VERSION=",
            "KDE_FULL_SESSION=",
            "DISPLAY=",
            "WAYLAND_DISPLAY="};
}

// The variables are set by env on top of the test's own environment. They are quoted, but
// `command` is left to the shell so that redirections work; in a pipeline only its first program
// would get them. A failed popen gives empty output.
std::string CPrivateKeyring::Shell(const std::string& command) const {
    std::string line = "env";
    for (const std::string& entry : Environment()) {
        line += " " + Quoted(entry);
    }
    line += " " + command;
    FILE* pipe = popen(line.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return output;
}

std::string CPrivateKeyring::SecretTool(const std::string& arguments) const {
    return Shell("secret-tool " + arguments + " 2>&1");
}

bool CPrivateKeyring::Lock() const {
    // Judged by the printed text, not by an exit status: the reply lists the object paths that
    // were locked, so the collection's path must appear in it.
    return Shell(
               "dbus-send --session --print-reply --dest=org.freedesktop.secrets "
               "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
               "array:objpath:/org/freedesktop/secrets/collection/login 2>&1")
               .find("collection/login") != std::string::npos;
}
