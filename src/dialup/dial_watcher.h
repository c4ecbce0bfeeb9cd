// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the dials under way: each one's active connection reports its state changes, and
// the watcher turns them into dial notifications for the window that dialled. It lives on a
// thread of its own, where the bus delivers the signals; the dialling thread tells it of new
// dials and of hang-ups and may feed it a state it read itself.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <map>

#include "dialup/ras_link.h"
#include "platform/mutex.h"

class IWindowSystem;

class CDialWatcher final : public QObject {
    Q_OBJECT

public:
    // Follows the dial with handle `connection` of the active connection at `activePath`,
    // whose notifications go to `notifyWindow` of `windows` and name the handle. Any thread.
    void Watch(const QString& activePath, IWindowSystem& windows, HWND notifyWindow,
               HRASCONN connection);

    // Stops following `activePath`; nothing more is reported for it. True when the dial had
    // already ended in failure (its connection is down or going down). Any thread.
    bool Forget(const QString& activePath);

    // Stops following every dial. Any thread.
    void ForgetAll();

    // The active connection at `activePath` reached `nmState` for `reason`: the dialling
    // window hears of it, once the dial is over never again. Unknown paths are ignored. Any
    // thread.
    void Report(const QString& activePath, uint nmState, uint reason);

public slots:
    // The active connection's StateChanged signal; the message names its path.
    void OnStateChanged(uint nmState, uint reason, const QDBusMessage& message);

private:
    struct SDial {
        IWindowSystem* pWindows = nullptr;
        HWND hNotifyWindow = HWND_NONE;
        HRASCONN hConnection = 0;
        bool bOver = false;    // connected or failed: nothing more to say
        bool bFailed = false;  // the connection went down before it came up
    };

    CMutex m_mutex;
    std::map<QString, SDial> m_dials GUARDED_BY(m_mutex);
};
