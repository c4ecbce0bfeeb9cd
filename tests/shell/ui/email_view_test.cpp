// SPDX-License-Identifier: GPL-3.0-or-later
// The mail list on screen: what a row shows, the highlight, keys, clicks and the pop-up.
#include "shell/ui/email_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QtMath>
#include <functional>

#include "list_view_fixture.h"
#include "mailbox/email_doc.h"
#include "res/command_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The strings come by value and are moved on, so literals, temporaries and built strings all
// serve. `size` is a count of bytes: 656 is shown as "656 bytes".
STestMail MailWith(std::string from, std::string subject, std::string date, std::uint32_t size) {
    return {std::move(from), std::move(subject), std::move(date), size};
}

// Whether some pixel of `image` in `area` satisfies `test`.
bool AnyPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    // QRect's bottom() and right() are the last row and column inside it, hence `<=`. An empty
    // area has right() = left - 1, so nothing is tested and the answer is false. The area must lie
    // inside the image: outside it pixelColor() gives an invalid colour, which differs from every
    // real one and would pass for ink.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// Asks for one pixel that differs, so the search ends at the first. For an empty area the answer
// is true.
bool AllPixels(const QImage& image, const QRect& area, const QColor& colour) {
    return !AnyPixel(image, area, [&](QColor pixel) { return pixel != colour; });
}

// Hands every pop-up menu that opens while it lives to `answer`, which must close it.
class CPopupWatcher {
public:
    // A polling timer, because the tests look at the result as soon as the click or key returns,
    // without pumping events: the answer has to come from inside the event loop that the open menu
    // runs. The lambda holds `this`, so the watcher must stay where it was made; the connection
    // ends with the timer.
    explicit CPopupWatcher(std::function<void(QMenu&)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The cast gives null both when no pop-up is open and when the active one is not a
            // menu.
            if (menu != nullptr && menu->isVisible()) {
                // Counts timer ticks that found a menu, not menus. A menu that the answer left
                // open would be counted again 5 ms later, so a count of 1 also tells that it was
                // closed.
                ++m_nShown;
                m_answer(*menu);
            }
        });
        m_timer.start();
    }
    int Shown() const { return m_nShown; }

private:
    // Declared before the timer and so destroyed after it: no tick can reach a callback that is
    // already gone.
    std::function<void(QMenu&)> m_answer;
    QTimer m_timer;
    int m_nShown = 0;
};

class EmailViewTest : public ListViewTest {
protected:
    // A point in the row, `eighths` of its height down: 4 is the middle, and with rows 40 pixels
    // high RowPoint(2, 7) is at y = 80 + 35 = 115. The scroll position is not taken off, so it
    // fits a list scrolled to the top. A row past the last gives a point below the rows.
    QPoint RowPoint(int row, int eighths = 4) const {
        return {10, row * RowHeight() + eighths * RowHeight() / 8};
    }
    void Key(Qt::Key key) { QTest::keyClick(m_pView.get(), key); }
    // Clicks go to the viewport, which is the widget that gets the mouse in a scroll area; keys go
    // to the view itself.
    void Click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(m_pView->viewport(), button, {}, point);
    }
};

// Two hours east of UTC, whatever the machine's zone; the locale named, whatever the machine's.
const QTimeZone TEST_ZONE(2 * 3600);
const QLocale TEST_LOCALE(QLocale::English, QLocale::UnitedStates);
// Noon on a Sunday, the day the row dates are measured from. It must stay below TEST_ZONE, since
// the constants of one file are initialised in the order they stand.
const QDateTime TEST_NOW(QDate(2024, 9, 29), QTime(12, 0), TEST_ZONE);

// Each case pairs a raw header with the text the row should show; one row is then followed into
// the tool tip and onto paper, where nothing is shortened.
TEST_F(EmailViewTest, RowsShowTheSendersNameTheLocalDateShortAndTheSize) {
    struct SRowCase {
        const char* from;
        const char* date;
        std::uint32_t size;
        QString shownFrom;
        QString shownDate;
        QString shownSize;
    };
    // Expected times and days are made by the locale too, not written out, so they follow the
    // locale data of the Qt in use.
    const auto time = [](int h, int m) {
        return TEST_LOCALE.toString(QTime(h, m), QLocale::ShortFormat);
    };
    // QLocale counts days from 1 for Monday to 7 for Sunday, so 4 is the Thursday, 26 September,
    // and 1 the Monday, 23 September.
    const auto weekday = [&](int day, int h, int m) {
        return TEST_LOCALE.dayName(day, QLocale::ShortFormat) + " " + time(h, m);
    };
    // Sizes step by 1024: 11264 / 1024 = 11 kB and 1572864 / 1048576 = 1.5 MB. The times are moved
    // to the test zone, so 08:15 +0000 reads 10:15. A date that can't be parsed is shown as it was
    // written.
    const SRowCase cases[] = {
        {"Ann Example <ann@example.org>", "Sun, 29 Sep 2024 08:15:00 +0000", 656, "Ann Example",
         time(10, 15), "656 bytes"},
        // 23:30 in London is already the next day here.
        {"=?UTF-8?Q?J=C3=B6rg?= <j@example.org>", "Sat, 28 Sep 2024 23:30:00 -0000", 11264,
         QStringLiteral(u"J\u00F6rg"), time(1, 30), "11 kB"},
        {"bob@example.org", "Thu, 26 Sep 2024 09:00:00 +0200", 1572864, "bob@example.org",
         weekday(4, 9, 0), "1.5 MB"},
        {"carol@example.org (Carol)", "Mon, 23 Sep 2024 09:00:00 +0200", 0, "Carol",
         weekday(1, 9, 0), "0 bytes"},
        {"dan@example.org", "Sun, 22 Sep 2024 09:00:00 +0200", 1, "dan@example.org",
         TEST_LOCALE.toString(QDate(2024, 9, 22), QLocale::ShortFormat), "1 bytes"},
        {"No Author", "when the moon is full", 2048, "No Author", "when the moon is full", "2 kB"},
    };
    std::vector<STestMail> mails;
    for (const SRowCase& c : cases) {
        mails.push_back(MailWith(c.from, "subject", c.date, c.size));
    }
    Fill(mails);
    // With this "now" the cases stand on both sides of each limit: the 29th is today and shows a
    // time, the 23rd is six days back and still shows its weekday, the 22nd is seven days back and
    // shows a date.
    m_pView->SetDateContext(TEST_ZONE, TEST_LOCALE, TEST_NOW);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const SRowCase& c = cases[row];
        const SEmailRowTexts texts = m_pView->RowTexts(row);
        EXPECT_EQ(texts.strFrom, c.shownFrom) << c.from;
        EXPECT_EQ(texts.strDate, c.shownDate) << c.date;
        EXPECT_EQ(texts.strSize, c.shownSize) << c.size;
    }
    // The tip holds every text whole: the address, the full date, the size in bytes.
    const QString tip = m_pView->RowTexts(1).strToolTip;
    EXPECT_TRUE(tip.contains(QStringLiteral(u"From: J\u00F6rg <j@example.org>")))
        << tip.toStdString();
    EXPECT_TRUE(
        tip.contains("Date: " + TEST_LOCALE.toString(QDate(2024, 9, 29), QLocale::LongFormat) +
                     " " + time(1, 30)))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains("Subject: subject")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Size: 11264 bytes")) << tip.toStdString();
    // Paper shows the texts whole.
    const SEmailPrintTexts paper = m_pView->PrintTexts(1);
    EXPECT_EQ(paper.strFrom, QStringLiteral(u"J\u00F6rg <j@example.org>"));
    EXPECT_EQ(paper.strSize, "11264 bytes");
    EXPECT_TRUE(tip.contains("Date: " + paper.strDate)) << tip.toStdString();
    // The six rows are 0 to 5. One past the end and -1 must both give empty texts.
    EXPECT_EQ(m_pView->RowTexts(6).strSize, QString());
    EXPECT_EQ(m_pView->RowTexts(-1).strFrom, QString());
}

// The event is sent straight to the viewport, so the test doesn't wait for the pointer to rest.
// QToolTip reads text that looks like HTML as rich text; the angle brackets must arrive escaped,
// or the address would vanish as a tag and the subject would turn bold.
TEST_F(EmailViewTest, TheToolTipOfARowShowsItsWholeTextsAsPlainText) {
    Fill({MailWith("Ann <ann@example.org>", "<b>bold?</b>", "Mon, 1 Jan 2024", 10)});
    ShowSized(4, 80);
    const QPoint point(5, RowHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, point, m_pView->viewport()->mapToGlobal(point));
    QApplication::sendEvent(m_pView->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Ann &lt;ann@example.org&gt;"))
        << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains("&lt;b&gt;bold?&lt;/b&gt;"))
        << QToolTip::text().toStdString();
    // The tip belongs to the whole application and would otherwise outlast this test.
    QToolTip::hideText();
}

TEST_F(EmailViewTest, PaintsTheSelectedBandInTheHighlightColours) {
    // Eighty '#' characters give row 0 plenty of dark ink to find in the sender's column.
    Fill({MailWith(std::string(80, '#'), "first", "Mon, 1 Jan 2024", 10),
          MailWith("ann@example.org", "second", "Tue, 2 Jan 2024", 20)});
    m_pDoc->SetSelection(1);
    ShowSized(6, 120);
    const QImage picture = Picture();
    const int h = RowHeight();
    const int a = CharWidth();
    // The last column but one, where the rows are expected to show bare background, so that one
    // pixel tells the colour of the band.
    const int right = picture.width() - 2;

    // Row 0 covers y = 0 to h - 1 and row 1 starts at h. The line between them is the last pixel
    // row of row 0, which is why h - 1 is looked at below.
    EXPECT_EQ(picture.pixelColor(right, h / 2), TEST_BASE);
    EXPECT_EQ(picture.pixelColor(right, h + h / 2), TEST_HIGHLIGHT);
    EXPECT_EQ(picture.pixelColor(right, 2 * h + h / 2), TEST_BASE) << "below the last row";
    EXPECT_NE(picture.pixelColor(right, h - 1), TEST_BASE) << "the line between two messages";

    // Row 1: its text in the highlighted-text colour, on the band.
    EXPECT_TRUE(
        AnyPixel(picture, QRect(0, h, 30 * a, h), [](QColor pixel) { return pixel.red() > 200; }));
    // Row 0: dark text on the base colour; the date in a lighter, secondary colour.
    EXPECT_TRUE(AnyPixel(picture, QRect(0, 0, 30 * a, h / 2),
                         [](QColor pixel) { return pixel.lightness() < 60; }));
    const SEmailRowLayout layout = m_pView->Layout();
    // Only the upper half of the row, where the date stands; the size is on the line under it.
    const QRect date(layout.nSecondX, 0, layout.nSecondWidth, h / 2);
    EXPECT_TRUE(AnyPixel(picture, date, [](QColor pixel) { return pixel != TEST_BASE; }));
    // The same darkness limit that the sender's text passes above: the date has ink, but none as
    // dark.
    EXPECT_FALSE(AnyPixel(picture, date, [](QColor pixel) { return pixel.lightness() < 60; }));
}

// The background has a lightness of 30, so a text left in a colour meant for light palettes would
// fall short of the limits below.
TEST_F(EmailViewTest, InADarkPaletteEveryTextStandsOutFromItsBackground) {
    QPalette dark = m_pView->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    m_pView->setPalette(dark);
    Fill({MailWith("ann@example.org", "subject", "Mon, 1 Jan 2024", 20)});
    ShowSized(4, 120);
    const QImage picture = Picture();
    const SEmailRowLayout layout = m_pView->Layout();
    const int h = RowHeight();
    const auto brightest = [&](const QRect& area) {
        int most = 0;
        // AnyPixel serves as a plain walk here: answering false each time keeps it from stopping
        // early, so the whole area is seen.
        AnyPixel(picture, area, [&](QColor pixel) {
            most = std::max(most, pixel.lightness());
            return false;
        });
        return most;
    };
    // The height of h - 2 leaves out the line at the row's bottom, whose colour must not count as
    // text.
    EXPECT_GT(brightest(QRect(0, 0, layout.nFirstWidth, h - 2)), 180) << "sender and subject";
    EXPECT_GT(brightest(QRect(layout.nSecondX, 0, layout.nSecondWidth, h - 2)), 120)
        << "date and size";
}

// Both columns in sight at any width: the date and size against the right edge, the sender
// and subject cut with "…" before them.
TEST_F(EmailViewTest, BothColumnsAreInSightAt300And500And1200Pixels) {
    QFont font = m_pView->font();
    font.setPixelSize(12);
    m_pView->setFont(font);
    Fill({MailWith(std::string(90, 'W') + " <w@example.org>", std::string(90, 'S'),
                   "Mon, 1 Jan 2024 10:00:00 +0000", 123456)});
    m_pView->SetDateContext(TEST_ZONE, TEST_LOCALE, TEST_NOW);
    // Measured for the viewport, the surface the list is painted on, so the widths worked out here
    // agree with those drawn. The font must be set before this and before the two sizes below are
    // read.
    const QFontMetricsF metrics(m_pView->font(), m_pView->viewport());
    const int a = CharWidth();
    const int h = RowHeight();
    // The narrowest width tried has to hold both columns; otherwise a horizontal scroll range
    // would be right and the check for 0 in the loop would be wrong.
    ASSERT_LE(MinimumRowWidth(a), 300);
    for (const int width : {300, 500, 1200}) {
        m_pView->resize(width, 2 * h);
        m_pView->show();
        // The new size may reach the viewport only after some events. Equal widths also mean that
        // no vertical scroll bar takes room, as one row in a window two rows high needs none.
        ASSERT_TRUE(PumpEventsUntil([&] { return m_pView->viewport()->width() == width; }));
        const SEmailRowLayout layout = m_pView->Layout();
        EXPECT_EQ(m_pView->horizontalScrollBar()->maximum(), 0) << width;
        EXPECT_LE(layout.nSecondX + layout.nSecondWidth, width) << width;
        // Half a character of slack for rounding.
        EXPECT_GE(layout.nFirstWidth, LIST_MIN_FIRST_CHARS * a - a / 2) << width;
        EXPECT_LT(layout.nFirstX + layout.nFirstWidth, layout.nSecondX) << width;
        // From the nominal width on, the second column keeps its fixed place; below it the column
        // moves left to stay in sight.
        if (width >= NominalRowWidth(a)) {
            EXPECT_EQ(layout.nSecondX, LIST_SECOND_COLUMN * a) << width;
        }

        const QImage picture = Picture();
        const auto inked = [&](int left, int right, int top) {
            // When the right end is not beyond the left, the width becomes 0 and the empty area
            // counts as not inked.
            return AnyPixel(picture, QRect(left, top, std::max(0, right - left), h / 3),
                            [](QColor pixel) { return pixel != TEST_BASE; });
        };
        // Each line is sampled in a strip a third of the row high, starting an eighth below the
        // margin: for h = 48, 16 pixels from 6 below it. That keeps the strip within one line of
        // text.
        const int line1 = LIST_ROW_MARGIN + h / 8;
        const int line2 = line1 + ListLineHeight(metrics);
        // The date and the size, whole, in the second column.
        EXPECT_TRUE(inked(layout.nSecondX, width, line1)) << width;
        EXPECT_TRUE(inked(layout.nSecondX, width, line2)) << width;
        // 123456 / 1024 is about 120.6, shown rounded as 121.
        EXPECT_EQ(m_pView->RowTexts(0).strSize, "121 kB");
        EXPECT_LE(metrics.horizontalAdvance(m_pView->RowTexts(0).strDate), layout.nSecondWidth);
        // The sender and the subject cut where their column ends, marked with "…", and
        // nothing after them.
        const SEmailRowTexts texts = m_pView->RowTexts(0);
        for (const auto& [text, top] :
             {std::pair(texts.strFrom, line1), std::pair(texts.strSubject, line2)}) {
            // The same cut that the row should have made, worked out again from the whole text to
            // find where the drawing must end.
            const QString cut = metrics.elidedText(text, Qt::ElideRight, layout.nFirstWidth);
            EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << width;
            const int end = layout.nFirstX + qCeil(metrics.horizontalAdvance(cut));
            // Ink in the last two characters' width shows that the text reaches its end; the check
            // after it starts 2 pixels further on, to allow for smoothed edges.
            EXPECT_TRUE(inked(end - 2 * a, end, top)) << width;
            EXPECT_FALSE(inked(end + 2, layout.nSecondX - 1, top)) << width;
        }
    }
}

// Right to left (-reverse, or a language written so) the sender's column is on the right,
// its text ending at the column's right edge, and the date's on the left.
TEST_F(EmailViewTest, RightToLeftTheColumnsChangeSides) {
    QFont font = m_pView->font();
    font.setPixelSize(12);
    m_pView->setFont(font);
    Fill({MailWith("Ann <ann@example.org>", "Hi", "Mon, 1 Jan 2024 10:00:00 +0000", 1200)});
    m_pView->SetDateContext(TEST_ZONE, TEST_LOCALE, TEST_NOW);
    const int width = 500;
    const int h = RowHeight();
    m_pView->resize(width, 2 * h);
    m_pView->show();
    ASSERT_TRUE(PumpEventsUntil([&] { return m_pView->viewport()->width() == width; }));
    // Taken while the view still runs left to right. The checks below mirror it by hand: x becomes
    // width - x, so a column starting at 4 of 500 must end at 496.
    const SEmailRowLayout layout = m_pView->Layout();
    const int line1 = LIST_ROW_MARGIN + h / 8;
    // The leftmost and rightmost inked columns of the first text line.
    const auto inkedSpan = [&] {
        const QImage picture = Picture();
        // Starting values for a picture without ink: left stays at the width and right at -1,
        // which the checks below don't accept.
        int left = width;
        int right = -1;
        for (int x = 0; x < width; ++x) {
            if (AnyPixel(picture, QRect(x, line1, 1, h / 3),
                         [](QColor pixel) { return pixel != TEST_BASE; })) {
                left = std::min(left, x);
                right = x;
            }
        }
        return std::pair(left, right);
    };
    const auto [ltrLeft, ltrRight] = inkedSpan();
    EXPECT_LE(std::abs(ltrLeft - layout.nFirstX), 2);
    m_pView->setLayoutDirection(Qt::RightToLeft);
    const auto [rtlLeft, rtlRight] = inkedSpan();
    EXPECT_LE(std::abs(rtlRight - (width - layout.nFirstX)), 3);
    // The mirrored date column runs from width - nSecondX - nSecondWidth to width - nSecondX, and
    // the leftmost ink must fall inside it.
    EXPECT_GE(rtlLeft, width - layout.nSecondX - layout.nSecondWidth - 1);
    EXPECT_LT(rtlLeft, width - layout.nSecondX);
    EXPECT_NE(ltrRight, rtlRight);
}

// ElementsAre compares number and order, so the one list at the end also shows that the double
// click below the rows sent nothing.
TEST_F(EmailViewTest, EnterAndADoubleClickViewDeleteDeletesTheSelectedMessage) {
    Fill(Mails("ABC"));
    ShowSized(10, 80);
    Key(Qt::Key_Return);
    Key(Qt::Key_Delete);
    EXPECT_THAT(m_commands, IsEmpty()) << "nothing selected";

    m_pDoc->SetSelection(1);
    Key(Qt::Key_Return);
    // The Enter key of the number pad is another key code than Return and comes with its own
    // modifier.
    QTest::keyClick(m_pView.get(), Qt::Key_Enter, Qt::KeypadModifier);
    Key(Qt::Key_Delete);
    QTest::mouseDClick(m_pView->viewport(), Qt::LeftButton, {}, RowPoint(2));
    EXPECT_EQ(Selected(), 2);
    QTest::mouseDClick(m_pView->viewport(), Qt::LeftButton, {}, RowPoint(5));
    EXPECT_EQ(Selected(), 2) << "below the rows";
    EXPECT_THAT(m_commands, ElementsAre(ID_MAIL_VIEW_SELECTED, ID_MAIL_VIEW_SELECTED,
                                        ID_MAIL_DELETE_SELECTED, ID_MAIL_VIEW_SELECTED));
}

// After a check the selected message stays selected and in its place in the window, however
// many messages came and went before it.
TEST_F(EmailViewTest, ACheckKeepsTheSelectedMessageAndItsPlaceInTheWindow) {
    // In rows of height h: the window holds 3, so selecting row 6 scrolls to 7 - 3 = 4, and one
    // step further to 5. G then stands one row below the window's top, in the middle, where
    // scrolling it just into view at the top or bottom would not put it. As row 7 it needs a
    // scroll of 7 - 1 = 6.
    Fill(Mails("ABCDEFGHIJ"));
    ShowSized(6, 80);  // three rows
    const int h = RowHeight();
    m_pDoc->SetSelection(6);  // G, scrolled up to the window's bottom
    ASSERT_EQ(ScrollY(), 7 * h - m_pView->viewport()->height());
    m_pView->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(ScrollY(), 5 * h);
    const int offset = 6 * h - ScrollY();

    // Two new messages before G, one gone: G is row 7 now. As the frame does after a check.
    Fill(Mails("XYACDEFGHIJ"));
    // The order matters: the list is filled anew, the document finds the message's new row, and
    // then the views are told.
    EXPECT_EQ(m_pDoc->SelectAfterCheck(), 7);
    m_pDoc->UpdateAllViews(0, nullptr);
    EXPECT_EQ(Selected(), 7);
    EXPECT_EQ(ScrollY(), 7 * h - offset);

    // Gone: row 0, at the top.
    Fill(Mails("XYZ"));
    EXPECT_EQ(m_pDoc->SelectAfterCheck(), 0);
    EXPECT_EQ(ScrollY(), 0);
}

// Each step starts from where the one before left the selection and the scroll, so the steps can't
// be reordered or dropped alone.
TEST_F(EmailViewTest, KeysMoveTheSelectionAndPageTheWindow) {
    Fill(Mails("ABCDE"));
    ShowSized(3, 80);  // one and a half rows: a page is still one row
    const int h = RowHeight();
    struct SStep {
        Qt::Key key;
        int nSelected;
        int nScrollY;
    };
    // With h = 40 the window is 60 high. Down to row 1 scrolls to 80 - 60 = 20, its bottom on the
    // window's bottom; the page keys move the window by 40 and leave the selection; End scrolls to
    // 200 - 60 = 140; Up to row 3 finds its top at 120, above the window, and scrolls there. Down
    // on the last row changes nothing.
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

// The window is two and a half rows high. With h = 40 it is 100, so row 2, which ends at 120,
// needs a scroll of 20, not a whole row.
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

// End must not take "the last row" of an empty list for row -1, and neither a band nor a line
// between rows may be painted.
TEST_F(EmailViewTest, WithNoRowsEndAndClicksSelectNothingAndNothingIsDrawn) {
    ShowSized(4, 80);
    Key(Qt::Key_End);
    Key(Qt::Key_Down);
    Click(RowPoint(0));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0);
    const QImage picture = Picture();
    EXPECT_TRUE(AllPixels(picture, picture.rect(), TEST_BASE));
}

// A click below the rows keeps the old selection, it doesn't clear it; and a single click selects
// without sending a command.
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
    // Far to the right of the row's start, so a menu opened at the row, as the keyboard does it,
    // would fail the check of the corner.
    const QPoint point(60 * CharWidth(), RowPoint(1).y());
    const QPoint global = m_pView->viewport()->mapToGlobal(point);
    QStringList texts;
    QPoint corner;
    // Runs while the click is still being handled, so the texts and the corner are filled in by
    // the time Click returns.
    CPopupWatcher watcher([&](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            texts.push_back(action->text());
        }
        corner = menu.geometry().topLeft();
        // Choosing the second entry with Return both closes the menu, as the watcher demands, and
        // shows that the entry is tied to the delete command.
        menu.setActiveAction(menu.actions().at(1));
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    Click(point, Qt::RightButton);
    EXPECT_EQ(watcher.Shown(), 1);
    EXPECT_EQ(texts, QStringList({"&View Selected Mail", "&Delete Selected Mail"}));
    EXPECT_EQ(corner, global) << "the pop-up opens at the pointer";
    EXPECT_EQ(Selected(), 1);
    EXPECT_THAT(m_commands, ElementsAre(ID_MAIL_DELETE_SELECTED));
}

TEST_F(EmailViewTest, ARightClickOnlySelectsWhileAnOperationRunsAndBelowTheRowsDoesNothing) {
    Fill(Mails("ABC"));
    ShowSized(10, 80);
    // No menu is expected. If one opened, closing it lets the click return, and the test fails at
    // the count instead of hanging.
    CPopupWatcher watcher([](QMenu& menu) { menu.close(); });

    m_bIdle = false;
    Click(RowPoint(2), Qt::RightButton);
    EXPECT_EQ(Selected(), 2);

    m_bIdle = true;
    // The middle of a fifth row, where there are three: inside the window but below the list.
    Click(RowPoint(4), Qt::RightButton);
    EXPECT_EQ(Selected(), 2);

    EXPECT_EQ(watcher.Shown(), 0);
    EXPECT_THAT(m_commands, IsEmpty());
}

TEST_F(EmailViewTest, AFullUpdateAfterTheListEmptiedResetsTheScrollRange) {
    Fill(Mails("ABCDE"));
    ShowSized(4, 80);
    // Five rows less the two that fit in the window.
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), 3 * RowHeight());
    m_pDoc->ClearMails();
    m_pDoc->UpdateAllViews(0, nullptr);
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), 0);
    const QImage picture = Picture();
    EXPECT_TRUE(AllPixels(picture, picture.rect(), TEST_BASE));
}

}  // namespace

// The bus test in accessibility_bus_test.cpp expects these same names from another process; a
// change to their wording or to Mails() has to be made in both.
TEST_F(EmailViewTest, AScreenReaderFindsOneNamedItemPerMessage) {
    Fill(Mails("ABC"));
    m_pView->SetDateContext(QTimeZone::utc(), QLocale::c(), QDateTime());
    ShowSized(10, 80);
    // Qt keeps the interface and its lifetime; the test must not delete it.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_pView.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // Stops the test here if the count is wrong, as the loop below relies on three children.
    ASSERT_EQ(list->childCount(), 3);
    const QStringList names = {
        "A@example.org, Subject A, Monday, 1 January 2024 00:00:00, 1000 bytes",
        "B@example.org, Subject B, Monday, 1 January 2024 00:00:00, 1 kB",
        "C@example.org, Subject C, Monday, 1 January 2024 00:00:00, 1 kB",
    };
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* item = list->child(row);
        ASSERT_NE(item, nullptr) << row;
        EXPECT_EQ(item->role(), QAccessible::ListItem) << row;
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), names[row].toStdString()) << row;
        EXPECT_EQ(item->parent(), list) << row;
        // parent() and indexOfChild() have to undo child(), since a reader walks the tree both up
        // and down.
        EXPECT_EQ(list->indexOfChild(item), row) << row;
        // The same object each time it is asked for.
        EXPECT_EQ(list->child(row), item) << row;
        EXPECT_TRUE(item->state().selectable) << row;
        // Where the row is on the screen, so a reader can follow the pointer.
        EXPECT_EQ(list->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
    // One past the last row gives null, not an item without a message.
    EXPECT_EQ(list->child(3), nullptr);
}

TEST_F(EmailViewTest, TheSelectionAndFocusOfTheReaderFollowTheKeys) {
    Fill(Mails("ABC"));
    m_pView->SetDateContext(QTimeZone::utc(), QLocale::c(), QDateTime());
    ShowSized(10, 80);
    // A widget has the focus only while its window is the active one, and activation may take some
    // events, hence the wait before any state is read.
    QApplication::setActiveWindow(m_pView.get());
    m_pView->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return m_pView->hasFocus(); }, ACTIVATION_LIMIT_MS));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_pView.get());
    ASSERT_NE(list, nullptr);

    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(), 1);
    QAccessibleInterface* focused = list->focusChild();
    ASSERT_NE(focused, nullptr);
    // Compares pointers, which holds because the list hands out the same object for a row each
    // time.
    EXPECT_EQ(focused, list->child(1));
    EXPECT_TRUE(focused->state().selected);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_FALSE(list->child(0)->state().focused);
    Key(Qt::Key_End);
    EXPECT_EQ(list->focusChild(), list->child(2));
    EXPECT_TRUE(list->child(2)->state().focused);
}

TEST_F(EmailViewTest, TheMenuKeyAndShiftF10OpenThePopUpAtTheSelectedRow) {
    Fill(Mails("ABC"));
    ShowSized(10, 80);
    m_pDoc->SetSelection(2);
    // With no pointer to go by, the menu's corner belongs at the left start of the row's text and
    // halfway down the row, less what is scrolled away.
    const int firstX = m_pView->Layout().nFirstX;
    const QPoint expected = m_pView->viewport()->mapToGlobal(
        QPoint(firstX, 2 * RowHeight() + RowHeight() / 2 - ScrollY()));
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        QPoint corner;
        // A new watcher for each key, so each count starts at 0 and the earlier timer is gone
        // before the next menu opens.
        CPopupWatcher watcher([&](QMenu& menu) {
            corner = menu.geometry().topLeft();
            menu.close();
        });
        QTest::keyClick(m_pView.get(), keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(watcher.Shown(), 1);
        EXPECT_EQ(corner, expected) << "at the selected row, not at the pointer";
    }
    // Opening and closing the menu leaves the selection alone and sends no command.
    EXPECT_EQ(Selected(), 2);
    EXPECT_THAT(m_commands, IsEmpty());
    // Without a selection there is no row to act on, so nothing opens.
    m_pDoc->OnNewDocument();
    m_pDoc->UpdateAllViews(0, nullptr);
    CPopupWatcher none([](QMenu& menu) { menu.close(); });
    Key(Qt::Key_Menu);
    EXPECT_EQ(none.Shown(), 0);
}
