// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_view_fixture.h"

#include <QFontMetrics>
#include <QScrollBar>

#include "support/ui/qt_test_app.h"

ListViewTest::ListViewTest() {
    TestApplication();
    SEmailViewHost host;
    // Read at each call, so a test can change m_bIdle after the view was built.
    host.fnIsIdle = [this] { return m_bIdle; };
    host.fnRunCommand = [this](UINT command) { m_commands.push_back(command); };
    m_pView = std::make_unique<CEmailView>(*m_pDoc, host);
    QPalette colours = m_pView->palette();
    colours.setColor(QPalette::Base, TEST_BASE);
    colours.setColor(QPalette::Text, TEST_TEXT);
    colours.setColor(QPalette::Highlight, TEST_HIGHLIGHT);
    colours.setColor(QPalette::HighlightedText, TEST_HIGHLIGHTED_TEXT);
    m_pView->setPalette(colours);
    // Without frame and scroll bars the viewport has exactly the size given to resize(), which
    // ShowSized relies on.
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ListViewTest::~ListViewTest() {
    // The view is built on the document and calls back into this object, so it goes while both are
    // still whole.
    m_pView.reset();
}

void ListViewTest::Fill(const std::vector<STestMail>& mails) {
    ASSERT_EQ(CheckServer(mails), static_cast<int>(mails.size()));
    m_pDoc->UpdateAllViews(0, nullptr);
}

void ListViewTest::ShowSized(int halfRows, int chars) {
    // Multiplying before halving keeps odd counts exact: 5 half rows of 20 pixels make 50, a view
    // that ends in the middle of its third row.
    m_pView->resize(chars * CharWidth(), halfRows * RowHeight() / 2);
    m_pView->show();
    ASSERT_TRUE(PumpEventsUntil([this] { return m_pView->viewport()->isVisible(); }));
}

QImage ListViewTest::Picture() const {
    return m_pView->viewport()->grab().toImage();
}

int ListViewTest::CharWidth() const {
    return ListCharWidth(QFontMetricsF(m_pView->font(), m_pView->viewport()));
}

int ListViewTest::ScrollY() const {
    return m_pView->verticalScrollBar()->value();
}
