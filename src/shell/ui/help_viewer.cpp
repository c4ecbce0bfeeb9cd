// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/help_viewer.h"

#include <QCoreApplication>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "platform/ui/dialog_controls.h"
#include "shell/ui/help_topics.h"

// The pages live in a resource file compiled into a static library, so it is registered by
// hand before first use; outside any namespace, as the resource's functions are.
void RegisterHelpPages() {
    // The local static runs the lambda on the first call alone, so each viewer may call this
    // again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(larkbell_help);
        return true;
    }();
    static_cast<void>(registered);
}

namespace {

// Only marked for translation here; the constructor looks it up under the same context,
// "HelpViewer", and the two must agree.
const char* const HELP_TITLE = QT_TRANSLATE_NOOP("HelpViewer", "Larkbell Help");
const char* const BACK_TEXT = "&Back";
const char* const FORWARD_TEXT = "&Forward";
const char* const CONTENTS_TEXT = "&Contents";

QAction* AddTool(QToolBar& bar, const char* text, const char* iconName) {
    QAction* action =
        bar.addAction(QIcon::fromTheme(QString::fromLatin1(iconName)), QString::fromUtf8(text));
    return action;
}

}  // namespace

QUrl HelpTopicUrl(unsigned topic) {
    // The slash at the end of the base matters: topic 1008 resolves to
    // "qrc:/help/options_pop3.html#port", but without the slash "help" would be replaced by the
    // page name.
    return QUrl(QString::fromLatin1(HELP_BASE_URL))
        .resolved(QUrl(QString::fromStdString(HelpTopicLocation(topic))));
}

CHelpViewer::CHelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Must come before the first setSource below, which reads a page from the resources.
    RegisterHelpPages();
    setWindowTitle(QCoreApplication::translate("HelpViewer", HELP_TITLE));
    m_pBrowser = new QTextBrowser;
    // Links to web pages go to the desktop's browser; our own pages open here.
    m_pBrowser->setOpenExternalLinks(true);

    auto* bar = new QToolBar;
    QAction* back = AddTool(*bar, BACK_TEXT, "go-previous");
    QAction* forward = AddTool(*bar, FORWARD_TEXT, "go-next");
    QAction* contents = AddTool(*bar, CONTENTS_TEXT, "go-home");
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // There is no history yet; the browser's signals connected below switch the two buttons from
    // then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_pBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_pBrowser, &QTextBrowser::forward);
    // Goes through setSource like any other page, so Back returns from the contents to the page
    // left.
    connect(contents, &QAction::triggered, this,
            [this] { m_pBrowser->setSource(HelpTopicUrl(0)); });
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pBrowser);
    resize(640, 560);
    m_pBrowser->setSource(HelpTopicUrl(0));
}

void CHelpViewer::ShowHelpTopic(unsigned topic) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != this && !modal->isAncestorOf(this)) {
        const QSize size = this->size();
        // setParent hides the window, so the test further down places it again and show() brings
        // it back. As a child of the dialog, it is also destroyed with it.
        setParent(modal, Qt::Window);
        resize(size);
    }
    m_pBrowser->setSource(HelpTopicUrl(topic));
    if (!isVisible()) {
        // Over what asked for help, and never partly off the screen.
        PlaceInsideScreen(*this, modal != nullptr ? modal : parentWidget());
    }
    show();
    BringToFront(*this);
}

std::function<void(unsigned topic)> MakeHelpHandler(QWidget* owner) {
    // Copies of the returned function share this one pointer, so they share one window as well.
    // The QPointer inside turns null when the viewer is destroyed, and the next call then makes a
    // new one.
    auto viewer = std::make_shared<QPointer<CHelpViewer>>();
    QPointer<QWidget> guardedOwner(owner);
    return [viewer, guardedOwner](unsigned topic) {
        if (viewer->isNull()) {
            *viewer = new CHelpViewer(guardedOwner.data());
            // Without an owner no parent would delete the viewer, so it deletes itself when
            // closed.
            if (guardedOwner.isNull()) {
                (*viewer)->setAttribute(Qt::WA_DeleteOnClose);
            }
        }
        (*viewer)->ShowHelpTopic(topic);
    };
}
