// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_starter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <system_error>
#include <thread>

namespace {

// Reads a command line word by word. One object per line.
class CCommandLineSplitter {
public:
    explicit CCommandLineSplitter(const std::string& line) : m_strLine(line) {}

    std::optional<std::vector<std::string>> Split();

private:
    bool AtEnd() const { return m_nPos >= m_strLine.size(); }
    char Next() { return m_strLine[m_nPos++]; }

    // Each reader starts after its opening character; false when the line is malformed.
    bool ReadSingleQuoted();
    bool ReadDoubleQuoted();
    bool ReadEscaped();

    void EndWord();

    const std::string& m_strLine;
    std::size_t m_nPos = 0;
    std::string m_strWord;
    bool m_bInWord = false;  // a quoted empty part still makes a word
    std::vector<std::string> m_arWords;
};

std::optional<std::vector<std::string>> CCommandLineSplitter::Split() {
    while (!AtEnd()) {
        const char c = Next();
        bool ok = true;
        if (c == ' ' || c == '\t') {
            EndWord();
        } else if (c == '\n') {
            // A shell would start a second command here; we run exactly one.
            ok = false;
        } else if (c == '\'') {
            ok = ReadSingleQuoted();
        } else if (c == '"') {
            ok = ReadDoubleQuoted();
        } else if (c == '\\') {
            ok = ReadEscaped();
        } else {
            m_strWord += c;
            m_bInWord = true;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    EndWord();
    return std::move(m_arWords);
}

bool CCommandLineSplitter::ReadSingleQuoted() {
    m_bInWord = true;
    while (!AtEnd()) {
        const char c = Next();
        if (c == '\'') {
            return true;
        }
        m_strWord += c;
    }
    return false;
}

bool CCommandLineSplitter::ReadDoubleQuoted() {
    m_bInWord = true;
    while (!AtEnd()) {
        const char c = Next();
        if (c == '"') {
            return true;
        }
        if (c != '\\' || AtEnd()) {
            m_strWord += c;
            continue;
        }
        const char escaped = Next();
        if (escaped == '\n') {
            continue;  // a line continuation: both characters go
        }
        if (escaped != '"' && escaped != '\\' && escaped != '$' && escaped != '`') {
            m_strWord += '\\';
        }
        m_strWord += escaped;
    }
    return false;
}

bool CCommandLineSplitter::ReadEscaped() {
    if (AtEnd()) {
        return false;
    }
    const char escaped = Next();
    if (escaped != '\n') {
        m_strWord += escaped;
        m_bInWord = true;
    }
    return true;
}

void CCommandLineSplitter::EndWord() {
    if (m_bInWord) {
        m_arWords.push_back(std::move(m_strWord));
        m_strWord.clear();
        m_bInWord = false;
    }
}

// The spawn attributes: the child gets an empty signal mask, default dispositions for every
// signal and a process group of its own, so that a Ctrl+C meant for us does not end it.
class CSpawnAttributes {
public:
    CSpawnAttributes() { m_nError = posix_spawnattr_init(&m_attr); }
    ~CSpawnAttributes() {
        if (m_nError == 0) {
            posix_spawnattr_destroy(&m_attr);
        }
    }
    CSpawnAttributes(const CSpawnAttributes&) = delete;
    CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;

    // 0 when the attributes are ready, else the errno value of the step that failed.
    int Prepare();
    const posix_spawnattr_t* Get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr{};
    int m_nError = 0;
};

int CSpawnAttributes::Prepare() {
    if (m_nError != 0) {
        return m_nError;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
    int error = posix_spawnattr_setflags(&m_attr, flags);
    if (error == 0) {
        error = posix_spawnattr_setsigmask(&m_attr, &noSignals);
    }
    if (error == 0) {
        error = posix_spawnattr_setsigdefault(&m_attr, &allSignals);
    }
    if (error == 0) {
        error = posix_spawnattr_setpgroup(&m_attr, 0);
    }
    return error;
}

// The child's descriptors: standard input from /dev/null, so that it never reads what is
// typed for us; standard output joined to our standard error, so that nothing it prints
// mixes with what we print for scripts (a listing, JSON); standard error shared; nothing
// else of ours, whether or not its opener marked it close-on-exec.
class CSpawnFileActions {
public:
    CSpawnFileActions() { m_nError = posix_spawn_file_actions_init(&m_actions); }
    ~CSpawnFileActions() {
        if (m_nError == 0) {
            posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    CSpawnFileActions(const CSpawnFileActions&) = delete;
    CSpawnFileActions& operator=(const CSpawnFileActions&) = delete;

    // 0 when the actions are ready, else the errno value of the step that failed.
    int Prepare() {
        int error = m_nError;
        if (error == 0) {
            error = posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null",
                                                     O_RDONLY, 0);
        }
        if (error == 0) {
            error = posix_spawn_file_actions_adddup2(&m_actions, STDERR_FILENO, STDOUT_FILENO);
        }
        if (error == 0) {
            error = posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        }
        return error;
    }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    int m_nError = 0;
};

// Waits for the child on a thread of its own so that it leaves no zombie. The thread exists
// before the child does: when no thread can be made, nothing is started.
int SpawnAndReap(std::vector<std::string> arguments) {
    CSpawnAttributes attributes;
    const int attrError = attributes.Prepare();
    if (attrError != 0) {
        return attrError;
    }
    CSpawnFileActions fileActions;
    const int actionsError = fileActions.Prepare();
    if (actionsError != 0) {
        return actionsError;
    }

    std::promise<pid_t> spawned;
    std::thread reaper;
    try {
        reaper = std::thread([child = spawned.get_future()]() mutable {
            const pid_t pid = child.get();
            if (pid > 0) {
                while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
                }
            }
        });
    } catch (const std::system_error& e) {
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error =
        posix_spawnp(&pid, argv[0], fileActions.Get(), attributes.Get(), argv.data(), environ);
    // glibc reaps a child whose exec failed itself and reports the exec's errno here.
    spawned.set_value(error == 0 ? pid : -1);
    reaper.detach();
    return error;
}

bool HasNulByte(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& commandLine) {
    return CCommandLineSplitter(commandLine).Split();
}

int CProgramStarter::StartProgram(const std::string& commandLine) {
    std::optional<std::vector<std::string>> words = SplitCommandLine(commandLine);
    if (!words) {
        return EINVAL;
    }
    return StartArguments(*words);
}

int CProgramStarter::StartArguments(const std::vector<std::string>& arguments) {
    // A NUL would silently cut an argument short at the exec.
    if (arguments.empty() || HasNulByte(arguments)) {
        return EINVAL;
    }
    return SpawnAndReap(arguments);
}
