// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: our own HTML pages, compiled into the program, in a text browser with
// Back, Forward and Contents. Help topic numbers open the page or the place on a page that
// answers them.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;

// The address of the help pages in the program's resources.
inline constexpr const char* HELP_BASE_URL = "qrc:/help/";

// Makes the help pages readable under HELP_BASE_URL (":/help/" for QFile). Idempotent; the
// viewer calls it itself.
void RegisterHelpPages();

// The address of `topic` in the help pages; the contents for 0 and unknown numbers.
QUrl HelpTopicUrl(unsigned topic);

class CHelpViewer final : public QWidget {
    Q_OBJECT

public:
    // A window of its own (also when `parent` is set: it then closes with its parent), at the
    // contents, not yet shown.
    explicit CHelpViewer(QWidget* parent = nullptr);

    // Opens the page of `topic` and brings the window to the front. When a modal dialog is
    // open, the window first becomes that dialog's own, so that the help can be read and
    // scrolled while the dialog waits.
    void ShowHelpTopic(unsigned topic);

    QTextBrowser& Browser() const { return *m_pBrowser; }

private:
    QTextBrowser* m_pBrowser;
};

// What the front end hands to CQtUiServices::SetHelpHandler: opens topics in one help window,
// made on first use as a window of `owner` (may be null) and made again after it was closed
// or destroyed. GUI thread.
std::function<void(unsigned topic)> MakeHelpHandler(QWidget* owner);
