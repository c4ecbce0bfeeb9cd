// The QApplication of a GUI test process, on the offscreen platform, and a way to let the
// event loop run until something has happened.
#pragma once

#include <QApplication>
#include <functional>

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
