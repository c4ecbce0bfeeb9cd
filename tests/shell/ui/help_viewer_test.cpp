// SPDX-License-Identifier: GPL-3.0-or-later
// The help: every topic number the program asks for lands on an existing page and place, the
// pages link only to places that exist, and the window opens where it is asked to, also over
// a modal dialog.
#include "shell/ui/help_viewer.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <vector>

#include "shell/ui/help_topics.h"
#include "support/ui/qt_test_app.h"

namespace {

// What a help page offers: its title, the places on it, and where its links go.
struct SPage {
    bool bFound = false;
    QString strTitle;
    QStringList anchors;
    QStringList links;
};

// The page goes through Qt's rich-text importer, so the anchors and links are those a QTextBrowser
// would know, not whatever a text search of the HTML might turn up. A missing page comes back with
// bFound false and everything else empty.
SPage ReadPage(const QString& fileName) {
    SPage page;
    QFile file(QStringLiteral(":/help/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return page;
    }
    page.bFound = true;
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    page.strTitle = document.metaInformation(QTextDocument::DocumentTitle);
    // Qt keeps anchors as character formats on fragments of text, so the fragments of each block
    // are walked. A link whose text changes format half-way spans several fragments and is then
    // listed more than once, which only repeats a check.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            page.anchors += format.anchorNames();
            // A format can be an anchor by name alone; the href test keeps such places out of the
            // links.
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                page.links += format.anchorHref();
            }
        }
    }
    return page;
}

// Whether `url` (in the help pages) names an existing page and, with a fragment, a place on it.
::testing::AssertionResult LeadsSomewhere(const QUrl& url) {
    const SPage page = ReadPage(url.fileName());
    if (!page.bFound) {
        return ::testing::AssertionFailure() << "no page " << url.toString().toStdString();
    }
    // Without a fragment the URL means the top of the page, so the page being there is enough.
    if (url.hasFragment() && !page.anchors.contains(url.fragment())) {
        return ::testing::AssertionFailure() << "no place " << url.toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

class HelpViewerTest : public ::testing::Test {
protected:
    // The application comes first, then the pages, which the tests read under ":/help/" and
    // "qrc:/help/".
    HelpViewerTest() {
        TestApplication();
        RegisterHelpPages();
    }
};

TEST_F(HelpViewerTest, EveryTopicNumberOfTheProgramOpensAnExistingPlace) {
    // The option pages, the sheet's buttons, the controls of each page (the secure connection
    // and the desktop notification among them) and of the login dialog, the new-mail box,
    // and the contents.
    std::vector<unsigned> topics = {0,    1,    500,  501,  502,  503,  504,  2001,
                                    2002, 2003, 2004, 3001, 3002, 3004, 3005, 3006,
                                    4001, 4002, 4005, 5001, 5002, 5003, 7001, 7002};
    for (unsigned topic = 1001; topic <= 1009; ++topic) {
        topics.push_back(topic);
    }
    topics.push_back(1011);  // the sign-in
    topics.push_back(1012);  // the OAuth sign-in's button
    for (unsigned topic = 6001; topic <= 6008; ++topic) {
        topics.push_back(topic);
    }
    for (unsigned topic = 10001; topic <= 10006; ++topic) {
        topics.push_back(topic);
    }
    QStringList optionPages;
    for (const unsigned topic : topics) {
        const QUrl url = HelpTopicUrl(topic);
        EXPECT_EQ(url.scheme(), QStringLiteral("qrc")) << topic;
        EXPECT_TRUE(LeadsSomewhere(url)) << topic;
        // Checked both ways: topic 0 must open index.html and no other topic may. A number that
        // fell back to the contents would pass the line above, since that page exists, but fails
        // here.
        EXPECT_EQ(url.fileName() == QStringLiteral("index.html"), topic == 0) << topic;
        if (topic >= 10001) {
            EXPECT_FALSE(url.hasFragment()) << topic;
            optionPages += url.fileName();
        }
    }
    // Six topics always add six names; only without the repeats does the size count different
    // pages.
    optionPages.removeDuplicates();
    EXPECT_EQ(optionPages.size(), 6) << "each options page has a page of its own";
    // The list has 49 different numbers: 24 written out, 9 from 1001 on, the 2 sign-ins, 8 from
    // 6001 on and 6 from 10001 on. A topic added to HelpTopics() has to be added here too.
    EXPECT_EQ(HelpTopics().size(), topics.size()) << "no topic beyond those the program asks";
    // These two test the helper itself: if LeadsSomewhere accepted everything, the loop above
    // would prove nothing.
    EXPECT_FALSE(LeadsSomewhere(QUrl(QStringLiteral("qrc:/help/index.html#no-such-place"))));
    EXPECT_FALSE(LeadsSomewhere(QUrl(QStringLiteral("qrc:/help/no-such-page.html"))));
}

TEST_F(HelpViewerTest, NumbersWithoutATopicOpenTheContents) {
    // Numbers in gaps (3003 lies between the topics 3002 and 3004) and the largest 32-bit value.
    for (const unsigned topic : {2u, 999u, 3003u, 4294967295u}) {
        EXPECT_EQ(HelpTopicUrl(topic), QUrl(QStringLiteral("qrc:/help/index.html"))) << topic;
    }
}

TEST_F(HelpViewerTest, EveryPageHasATitleAndLinksOnlyToExistingPlaces) {
    const QStringList files = QDir(QStringLiteral(":/help")).entryList({"*.html"});
    // If the folder were empty the loop would pass without having checked a page.
    ASSERT_GE(files.size(), 10);
    int links = 0;
    for (const QString& file : files) {
        const SPage page = ReadPage(file);
        links += static_cast<int>(page.links.size());
        EXPECT_FALSE(page.strTitle.isEmpty()) << file.toStdString();
        // Links are resolved against their own page, as a browser does, so a bare "#place" in
        // a.html becomes qrc:/help/a.html#place. Targets with another scheme are left alone, which
        // keeps the test off the network.
        const QUrl base = QUrl(QStringLiteral("qrc:/help/")).resolved(QUrl(file));
        for (const QString& link : page.links) {
            const QUrl target = base.resolved(QUrl(link));
            if (target.scheme() == QStringLiteral("qrc")) {
                EXPECT_TRUE(LeadsSomewhere(target))
                    << file.toStdString() << " -> " << link.toStdString();
            }
        }
    }
    EXPECT_GT(links, 50) << "the links were read";
}

TEST_F(HelpViewerTest, ShowsTheWindowAtTheTopicAndGoesBack) {
    CHelpViewer viewer;
    viewer.ShowHelpTopic(1003);
    ASSERT_TRUE(PumpEventsUntil([&] { return viewer.isVisible(); }));
    EXPECT_TRUE(viewer.isWindow());
    EXPECT_EQ(viewer.Browser().source(), HelpTopicUrl(1003));
    // The source only names the page; a text from it shows that the content was loaded as well.
    EXPECT_TRUE(viewer.Browser().toPlainText().contains(QStringLiteral("Server Name")));

    viewer.ShowHelpTopic(0);
    EXPECT_EQ(viewer.Browser().source(), HelpTopicUrl(0));
    viewer.Browser().backward();
    EXPECT_EQ(viewer.Browser().source(), HelpTopicUrl(1003));
}

TEST_F(HelpViewerTest, TheHandlerKeepsOneWindowAndOpensItOverAModalDialog) {
    QWidget owner;
    const std::function<void(unsigned)> handler = MakeHelpHandler(&owner);
    handler(0);
    ASSERT_EQ(owner.findChildren<CHelpViewer*>().size(), 1);
    CHelpViewer* first = owner.findChild<CHelpViewer*>();
    handler(2004);
    EXPECT_EQ(owner.findChildren<CHelpViewer*>().size(), 1);
    EXPECT_EQ(first->Browser().source(), HelpTopicUrl(2004));

    bool shownInDialog = false;
    {
        // The inner block ends the sheet's life before the handler is called again, and a viewer
        // that is the sheet's child dies with it.
        QDialog sheet(&owner);
        // This has to be set up before exec(), which returns only once the dialog is closed. The
        // result is kept in a local because the viewer can't be asked afterwards.
        AnswerModal<QDialog>([&](QDialog& shown) {
            handler(10002);
            auto* viewer = shown.findChild<CHelpViewer*>();
            shownInDialog = viewer != nullptr && viewer->isVisible() && viewer->isWindow() &&
                            viewer->Browser().source() == HelpTopicUrl(10002);
            shown.reject();
        });
        sheet.exec();
    }
    EXPECT_TRUE(shownInDialog) << "the help belongs to the dialog, so the dialog does not block it";

    handler(1);
    // Looked up afresh, since `first` may point to a viewer that was destroyed with the dialog.
    auto* again = owner.findChild<CHelpViewer*>();
    ASSERT_NE(again, nullptr) << "made again after it went with the dialog";
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->Browser().source(), HelpTopicUrl(1));
}

}  // namespace
