// The mail list on screen: what a row shows, the highlight, keys, clicks and the pop-up.
#include "shell/ui/email_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <functional>

#include "list_view_fixture.h"
#include "mailbox/email_doc.h"
#include "res/command_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

STestMail MailWith(std::string from, std::string subject, std::string date, std::uint32_t size) {
    return {std::move(from), std::move(subject), std::move(date), size};
}

// Whether some pixel of `image` in `area` satisfies `test`.
bool AnyPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

bool AllPixels(const QImage& image, const QRect& area, const QColor& colour) {
    return !AnyPixel(image, area, [&](QColor pixel) { return pixel != colour; });
}

// Hands every pop-up menu that opens while it lives to `answer`, which must close it.
class CPopupWatcher {
public:
    explicit CPopupWatcher(std::function<void(QMenu&)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu != nullptr && menu->isVisible()) {
                ++m_nShown;
                m_answer(*menu);
            }
        });
        m_timer.start();
    }
    int Shown() const { return m_nShown; }

private:
    std::function<void(QMenu&)> m_answer;
    QTimer m_timer;
    int m_nShown = 0;
};

class EmailViewTest : public ListViewTest {
protected:
    QPoint RowPoint(int row, int eighths = 4) const {
        return {10, row * RowHeight() + eighths * RowHeight() / 8};
    }
    void Key(Qt::Key key) { QTest::keyClick(m_pView.get(), key); }
    void Click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(m_pView->viewport(), button, {}, point);
    }
};

TEST_F(EmailViewTest, RowsShowTheirTextsCutToTheirColumnsAsPlainText) {
    const std::string eighty = std::string(40, 'a') + std::string(40, 'b');
    std::string accents;
    for (int i = 0; i < 70; ++i) {
        accents += "\xC3\xA9";  // U+00E9 in UTF-8
    }
    Fill({MailWith(eighty, std::string(70, 's'), std::string(50, 'd'), 4294967295u),
          MailWith(accents, "Caf\xE9 <b>menu</b> &amp;", "Tue, 2 Jan 2024", 0)});

    const SEmailRowTexts first = m_pView->RowTexts(0);
    EXPECT_EQ(first.strFrom, QString::fromStdString(eighty.substr(0, 60)));
    EXPECT_EQ(first.strSubject, QString(60, u's'));
    EXPECT_EQ(first.strDate, QString(40, u'd'));
    EXPECT_EQ(first.strSize, QStringLiteral("4294967295 bytes"));

    const SEmailRowTexts second = m_pView->RowTexts(1);
    EXPECT_EQ(second.strFrom, QString(60, QChar(0xE9)));
    EXPECT_EQ(second.strSubject, QStringLiteral(u"Caf\u00E9 <b>menu</b> &amp;"));
    EXPECT_EQ(second.strSize, QStringLiteral("0 bytes"));

    EXPECT_EQ(m_pView->RowTexts(2).strSize, QString());
    EXPECT_EQ(m_pView->RowTexts(-1).strFrom, QString());
}

TEST_F(EmailViewTest, CutsNeverSplitACharacter) {
    const QString clef = QString::fromUcs4(U"\U0001D11E\U0001D11E\U0001D11E");
    EXPECT_EQ(CutToChars(clef, 2), clef.left(4));
    EXPECT_EQ(CutToChars(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(CutToChars(QStringLiteral("abc"), 0), QString());
}

TEST_F(EmailViewTest, PaintsTheSelectedBandInTheHighlightColoursAndCutsTheSender) {
    Fill({MailWith(std::string(80, '#'), "first", "Mon, 1 Jan 2024", 10),
          MailWith("ann@example.org", "second", "Tue, 2 Jan 2024", 20)});
    m_pDoc->SetSelection(1);
    ShowSized(6, 120);
    const QImage picture = Picture();
    const int h = RowHeight();
    const int a = CharWidth();
    const int right = picture.width() - 2;

    EXPECT_EQ(picture.pixelColor(right, h / 2), TEST_BASE);
    EXPECT_EQ(picture.pixelColor(right, h + h / 2), TEST_HIGHLIGHT);
    EXPECT_EQ(picture.pixelColor(right, 2 * h + h / 2), TEST_BASE) << "below the last row";

    // Row 1: its text in the highlighted-text colour, on the band.
    EXPECT_TRUE(
        AnyPixel(picture, QRect(0, h, 30 * a, h), [](QColor pixel) { return pixel.red() > 200; }));
    // Row 0: dark text on the base colour.
    EXPECT_TRUE(AnyPixel(picture, QRect(0, 0, 30 * a, h / 2),
                         [](QColor pixel) { return pixel.lightness() < 100; }));

    // The sender's 60th character is drawn; from there to the date's column nothing.
    const QFontMetricsF metrics(m_pView->font(), m_pView->viewport());
    const int x59 = qCeil(metrics.horizontalAdvance(QString(59, u'#')));
    const int x60 = qCeil(metrics.horizontalAdvance(QString(60, u'#')));
    const QRect sixtieth(x59 + 1, 0, x60 - x59 - 2, h / 2);
    const QRect sixtyFirst(x60 + 1, 0, 61 * a - x60 - 2, h / 2);
    ASSERT_GT(sixtyFirst.width(), 0);
    EXPECT_TRUE(AnyPixel(picture, sixtieth, [](QColor pixel) { return pixel != TEST_BASE; }));
    EXPECT_TRUE(AllPixels(picture, sixtyFirst, TEST_BASE));
}

TEST_F(EmailViewTest, KeysMoveTheSelectionAndPageTheWindow) {
    Fill(Mails("ABCDE"));
    ShowSized(3, 80);  // one and a half rows: a page is still one row
    const int h = RowHeight();
    struct SStep {
        Qt::Key key;
        int nSelected;
        int nScrollY;
    };
    const SStep steps[] = {
        {Qt::Key_Down, 0, 0},
        {Qt::Key_Down, 1, 2 * h - 3 * h / 2},
        {Qt::Key_Home, 0, 0},
        {Qt::Key_Up, 0, 0},
        {Qt::Key_PageDown, 0, h},
        {Qt::Key_PageDown, 0, 2 * h},
        {Qt::Key_PageUp, 0, h},
        {Qt::Key_End, 4, 5 * h - 3 * h / 2},
        {Qt::Key_Down, 4, 5 * h - 3 * h / 2},
        {Qt::Key_Up, 3, 3 * h},
    };
    for (const SStep& step : steps) {
        Key(step.key);
        EXPECT_EQ(Selected(), step.nSelected) << step.key;
        EXPECT_EQ(ScrollY(), step.nScrollY) << step.key;
    }
}

TEST_F(EmailViewTest, DownOntoAPartlyHiddenRowPutsItsBottomOnTheWindowsBottom) {
    Fill(Mails("ABCDE"));
    ShowSized(5, 80);
    const int h = RowHeight();
    const int client = m_pView->viewport()->height();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(ScrollY(), 0) << "row 1 is shown whole";
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(ScrollY(), 3 * h - client);

    // As after a check: row 0 selected is scrolled into view at the top.
    m_pDoc->SetSelection(0);
    EXPECT_EQ(ScrollY(), 0);
}

TEST_F(EmailViewTest, WithNoRowsEndAndClicksSelectNothingAndNothingIsDrawn) {
    ShowSized(4, 80);
    Key(Qt::Key_End);
    Key(Qt::Key_Down);
    Click(RowPoint(0));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0);
    const QImage picture = Picture();
    EXPECT_TRUE(AllPixels(picture, picture.rect(), TEST_BASE));
}

TEST_F(EmailViewTest, ALeftClickSelectsTheRowUnderItAndBelowTheLastRowNothing) {
    Fill(Mails("ABC"));
    ShowSized(10, 80);
    Click(RowPoint(2, 7));  // lower half of the last row
    EXPECT_EQ(Selected(), 2);
    Click(RowPoint(3, 4));
    EXPECT_EQ(Selected(), 2);
    Click(RowPoint(0, 1));
    EXPECT_EQ(Selected(), 0);
    EXPECT_THAT(m_commands, IsEmpty());
}

TEST_F(EmailViewTest, ARightClickWhileIdleSelectsAndOffersViewAndDelete) {
    Fill(Mails("ABC"));
    ShowSized(10, 100);
    const QPoint point(60 * CharWidth(), RowPoint(1).y());
    const QPoint global = m_pView->viewport()->mapToGlobal(point);
    QStringList texts;
    int right = 0;
    CPopupWatcher watcher([&](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            texts.push_back(action->text());
        }
        right = menu.geometry().right();
        menu.setActiveAction(menu.actions().at(1));
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    Click(point, Qt::RightButton);
    EXPECT_EQ(watcher.Shown(), 1);
    EXPECT_EQ(texts, QStringList({"&View Selected Mail", "&Delete Selected Mail"}));
    EXPECT_NEAR(right, global.x(), 1) << "the pop-up's right edge is at the pointer";
    EXPECT_EQ(Selected(), 1);
    EXPECT_THAT(m_commands, ElementsAre(ID_MAIL_DELETE_SELECTED));
}

TEST_F(EmailViewTest, ARightClickOnlySelectsWhileAnOperationRunsAndBelowTheRowsDoesNothing) {
    Fill(Mails("ABC"));
    ShowSized(10, 80);
    CPopupWatcher watcher([](QMenu& menu) { menu.close(); });

    m_bIdle = false;
    Click(RowPoint(2), Qt::RightButton);
    EXPECT_EQ(Selected(), 2);

    m_bIdle = true;
    Click(RowPoint(4), Qt::RightButton);
    EXPECT_EQ(Selected(), 2);

    EXPECT_EQ(watcher.Shown(), 0);
    EXPECT_THAT(m_commands, IsEmpty());
}

TEST_F(EmailViewTest, AFullUpdateAfterTheListEmptiedResetsTheScrollRange) {
    Fill(Mails("ABCDE"));
    ShowSized(4, 80);
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), 3 * RowHeight());
    m_pDoc->ClearMails();
    m_pDoc->UpdateAllViews(0, nullptr);
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), 0);
    const QImage picture = Picture();
    EXPECT_TRUE(AllPixels(picture, picture.rect(), TEST_BASE));
}

}  // namespace
