// SPDX-License-Identifier: GPL-3.0-or-later
// The QApplication of a GUI test process, on the offscreen platform, and a way to let the
// event loop run until something has happened.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>

// Chooses the offscreen platform unless QT_QPA_PLATFORM names another. Before the
// QApplication is made.
void PrepareTestPlatform();

// The process's QApplication, which the GUI tests' main makes on the main thread.
QApplication& TestApplication();

// Runs the Qt event loop until `done` returns true; false when `limitMs` passed first. The
// limit only keeps a broken test from hanging; nothing is measured.
bool PumpEventsUntil(const std::function<bool()>& done, int limitMs = 20000);

// Runs `action` from the event loop as soon as it turns (for answering a modal dialog that
// the code under test is about to open), retrying every few milliseconds while `action`
// returns false, for at most `limitMs`.
void WhenLoopRuns(std::function<bool()> action, int limitMs = 20000);

// Activation comes from the window system some time after a window shows. A test that looks
// at it waits for it this long at most, then goes on (and fails), so that it cannot hang.
inline constexpr int ACTIVATION_LIMIT_MS = 15000;

// Once a modal dialog of type T is showing and active (or has been showing for
// ACTIVATION_LIMIT_MS), hands it to `answer`, which reads it and ends it. For dialogs that
// the code under test opens with exec() and whose activation the test looks at.
template <typename T>
void AnswerActiveModal(std::function<void(T&)> answer) {
    auto shownFor = std::make_shared<QElapsedTimer>();
    WhenLoopRuns(
        [answer, shownFor] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            if (!shownFor->isValid()) {
                shownFor->start();
            }
            if (!dialog->isActiveWindow() && shownFor->elapsed() < ACTIVATION_LIMIT_MS) {
                return false;
            }
            answer(*dialog);
            return true;
        },
        2 * ACTIVATION_LIMIT_MS);
}

// Once a modal dialog of type T is showing, hands it to `answer` (which reads it and ends
// it). For dialogs that the code under test opens with exec().
template <typename T>
void AnswerModal(std::function<void(T&)> answer) {
    WhenLoopRuns([answer] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return false;
        }
        answer(*dialog);
        return true;
    });
}
