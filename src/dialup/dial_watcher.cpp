// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/dial_watcher.h"

#include "dialup/nm_protocol.h"
#include "platform/window_system.h"

// Keeps one record per active connection path and turns bus state changes into messages posted to
// the dialling window. Watch adds or replaces a record, Report updates it and posts, and Forget
// removes it. The mutex guards the map, because dialling calls and bus signals arrive on different
// threads.
void CDialWatcher::Watch(const QString& activePath, IWindowSystem& windows, HWND notifyWindow,
                         HRASCONN connection) {
    const CMutexLock lock(m_mutex);
    SDial dial;
    dial.pWindows = &windows;
    dial.hNotifyWindow = notifyWindow;
    dial.hConnection = connection;
    m_dials[activePath] = dial;
}

bool CDialWatcher::Forget(const QString& activePath) {
    const CMutexLock lock(m_mutex);
    const auto found = m_dials.find(activePath);
    if (found == m_dials.end()) {
        return false;
    }
    const bool bFailed = found->second.bFailed;
    m_dials.erase(found);
    return bFailed;
}

void CDialWatcher::ForgetAll() {
    const CMutexLock lock(m_mutex);
    m_dials.clear();
}

void CDialWatcher::Report(const QString& activePath, uint nmState, uint reason) {
    const SDialProgress progress = DialProgressFor(nmState, reason);
    if (!progress.bReport) {
        return;
    }
    const CMutexLock lock(m_mutex);
    const auto found = m_dials.find(activePath);
    // A finished dial keeps its record so that Forget can still tell how it ended; bOver only
    // silences further reports.
    if (found == m_dials.end() || found->second.bOver) {
        return;
    }
    SDial& dial = found->second;
    // Both flags are set before posting, and under the same lock, so Forget sees an outcome that
    // matches what the window was told.
    dial.bOver = progress.bFinal;
    dial.bFailed = progress.dwError != 0;
    // Under the lock, so that a hang-up that returned has seen the last notification.
    dial.pWindows->PostMessage(dial.hNotifyWindow, WM_RASDIALEVENT,
                               DialEventParam(progress.dwState, dial.hConnection),
                               static_cast<LPARAM>(progress.dwError));
}

void CDialWatcher::OnStateChanged(uint nmState, uint reason, const QDBusMessage& message) {
    Report(message.path(), nmState, reason);
}
