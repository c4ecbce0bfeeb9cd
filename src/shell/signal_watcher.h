// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM turned into an ordinary call on a thread of its own, through a self-pipe:
// the handler only writes the signal's number, so nothing unsafe runs inside it.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

class CSignalWatcher {
public:
    // Installs the handlers; `onSignal` then runs on the watcher's thread with the signal's
    // number, once per signal. Only one watcher may exist at a time.
    explicit CSignalWatcher(std::function<void(int)> onSignal);
    // Puts the previous handlers back and ends the thread.
    ~CSignalWatcher();
    CSignalWatcher(const CSignalWatcher&) = delete;
    CSignalWatcher& operator=(const CSignalWatcher&) = delete;

    // False when the pipe or the thread could not be made (signals then act as before).
    bool Active() const { return m_thread.joinable(); }

private:
    void Run();

    std::function<void(int)> m_onSignal;
    int m_readFd = -1;
    int m_writeFd = -1;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    std::thread m_thread;
};
