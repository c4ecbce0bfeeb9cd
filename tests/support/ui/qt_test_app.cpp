// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/qt_test_app.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

// Both waits poll from the event loop: PumpEventsUntil holds its caller in short nested loops,
// while WhenLoopRuns returns at once and leaves a repeating timer, which also fires inside a modal
// dialog's exec().
void PrepareTestPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

QApplication& TestApplication() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    Q_ASSERT(app != nullptr);
    return *app;
}

bool PumpEventsUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limitMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void WhenLoopRuns(std::function<bool()> action, int limitMs) {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    // The application owns the timer, so it must exist by now.
    auto timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    // Shared `elapsed` outlives this function, which returns before the first tick.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, action, limitMs] {
        if (action() || elapsed->elapsed() > limitMs) {
            timer->stop();
            // Deleting the timer directly would destroy this lambda while it runs.
            timer->deleteLater();
        }
    });
    timer->start();
}
