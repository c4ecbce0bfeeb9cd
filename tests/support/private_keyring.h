// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop keyring of one test's own: a session bus (a dbus-daemon that starts nothing by
// itself) and, when asked, a real gnome-keyring-daemon on it with a new keyring unlocked by a
// password. Both processes end with this object, and with the test's process should it die
// first. Programs under test reach them through Environment().
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class CPrivateKeyring {
public:
    // The files live in `folder`. `bWithKeyring`: false for a bus where no Secret Service runs.
    // `bWithCollection`: false for a Secret Service that nobody has unlocked yet, as in a
    // fresh dbus-run-session: it has no collection at all, no default one either.
    explicit CPrivateKeyring(const std::filesystem::path& folder, bool bWithKeyring = true,
                             bool bWithCollection = true);
    ~CPrivateKeyring();
    CPrivateKeyring(const CPrivateKeyring&) = delete;
    CPrivateKeyring& operator=(const CPrivateKeyring&) = delete;

    // Whether gnome-keyring-daemon is installed (scripts/deps.sh installs it).
    static bool DaemonInstalled();

    // The bus runs and, when asked for, the keyring owns org.freedesktop.secrets on it.
    bool IsRunning() const { return m_bRunning; }

    // NAME=VALUE entries that point a program at this bus and keyring, and away from the
    // machine's own desktop (no display, so no unlock prompt can appear).
    std::vector<std::string> Environment() const;

    // Runs secret-tool with `arguments` (already quoted for the shell) against this keyring;
    // its standard output and error (where it writes the attributes of what it finds).
    std::string SecretTool(const std::string& arguments) const;

    // Locks the keyring's default collection; true when it is locked.
    bool Lock() const;

private:
    // Runs `command` through the shell with Environment(); its standard output.
    std::string Shell(const std::string& command) const;
    pid_t Start(const std::vector<std::string>& arguments, int stdinFd, int stdoutFd) const;

    std::filesystem::path m_folder;
    pid_t m_nBus = -1;
    pid_t m_nKeyring = -1;
    std::string m_strAddress;
    bool m_bRunning = false;
};
