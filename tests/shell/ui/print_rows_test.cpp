// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the list: whole rows per page into real PDF files, the page range, plain paper,
// the preview and its PDF export, and the rows past the addressable limit.
#include "shell/ui/print_rows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <vector>

#include "list_view_fixture.h"
#include "support/ui/qt_test_app.h"

namespace {

// The page objects of the PDF file at `path`.
int PdfPages(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives -1, a value no page count can equal, so a PDF that was
    // never written is told apart from one without pages.
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Latin-1 turns each byte into exactly one character, so the binary streams in the PDF cannot
    // make the conversion fail or lose text around them.
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead leaves out the "/Type /Pages" nodes of the page tree, which would otherwise be
    // counted along with the pages themselves.
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

class PrintRowsTest : public ListViewTest {
protected:
    PrintRowsTest() : m_strPdf(QString::fromStdString((m_dir / "list.pdf").string())) {}

    // A PDF printer at 72 dots per inch whose pages, without margins, hold the heading and
    // `halfRows` / 2 rows of the list.
    void PreparePrinter(QPrinter& printer, int halfRows) const {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(72);
        printer.setOutputFileName(m_strPdf);
        // The metrics are taken for the printer, not the screen, so that the row and heading
        // heights below are in the printer's own units.
        const QFontMetricsF metrics(m_pView->font(), &printer);
        const int rowHeight = ListRowHeight(metrics);
        const int heading = PrintHeadingHeight(m_pView->PrintHeading(), metrics);
        // At 72 dots per inch one point is one device unit, so the heights go in as they are. With
        // 21 half rows and a row height of 14, the room below the heading is 21 * 14 / 2 = 147:
        // ten rows and half a row to spare, which must stay empty.
        const QPageSize size(QSizeF(400, heading + halfRows * rowHeight / 2), QPageSize::Point,
                             QString(), QPageSize::ExactMatch);
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        // The printer reports its page height in whole units, so this checks that the size it
        // really took still holds the intended number of whole rows, for instance 21 / 2 = 10.
        ASSERT_EQ((printer.height() - heading) / rowHeight, halfRows / 2);
    }

    const QString m_strPdf;
};

TEST_F(PrintRowsTest, TwentyFiveRowsAtTenPerPageMakeThreePages) {
    Fill(Mails("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    QPrinter printer;
    PreparePrinter(printer, 21);
    // 25 rows at ten to a page fill two pages and leave five rows for a third.
    EXPECT_EQ(PrintRowView(*m_pView, printer), 3);
    EXPECT_EQ(m_pView->RowsPerPage(), 10);
    EXPECT_EQ(PdfPages(m_strPdf), 3);
}

TEST_F(PrintRowsTest, PrintsOnlyThePagesOfTheChosenRange) {
    Fill(Mails("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    QPrinter printer;
    PreparePrinter(printer, 21);
    printer.setPrintRange(QPrinter::PageRange);
    // The range runs past the end on purpose: only three pages exist, so of 2 to 9 just pages 2
    // and 3 are printed.
    printer.setFromTo(2, 9);
    EXPECT_EQ(PrintRowView(*m_pView, printer), 2);
    EXPECT_EQ(PdfPages(m_strPdf), 2);
}

TEST_F(PrintRowsTest, AnEmptyListPrintsNothing) {
    QPrinter printer;
    PreparePrinter(printer, 21);
    EXPECT_EQ(PrintRowView(*m_pView, printer), 0);
    EXPECT_FALSE(QFile::exists(m_strPdf));
}

TEST_F(PrintRowsTest, PaperShowsTheSelectedRowWithoutHighlight) {
    Fill(Mails("ABC"));
    // Row 1 is selected so that a highlight colour carried over to paper would show up as a
    // coloured pixel in the scan below.
    m_pDoc->SetSelection(1);
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&page);
        painter.setFont(m_pView->font());
        // The pages have to be worked out before one is printed. The metrics and the height come
        // from the same image that is painted on, and page numbers start at 1.
        ASSERT_EQ(m_pView->OnBeginPrinting(QFontMetricsF(m_pView->font(), &page), page.height()),
                  1);
        m_pView->OnPrint(painter, 1, page.width());
        m_pView->OnEndPrinting();
    }
    bool dark = false;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            ASSERT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue())
                << "a coloured pixel at " << x << "," << y;
            // Without this a blank page would pass too, since white has equal red, green and blue.
            dark = dark || pixel.lightness() < 100;
        }
    }
    EXPECT_TRUE(dark) << "the rows are printed";
}

TEST_F(PrintRowsTest, ThePreviewShowsThePagesAndSavesThemAsPdf) {
    Fill(Mails("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    QPrinter printer;
    PreparePrinter(printer, 21);
    printer.setOutputFileName(QString());
    // The name is given without an extension; the file is looked for as "saved.pdf" at the end, so
    // the export has to add it.
    const QString saved = QString::fromStdString((m_dir / "saved").string());
    int previewPages = -1;
    // RunPrintPreview returns only when the preview closes, so the answer has to be arranged
    // before the call.
    AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& preview) {
        previewPages = preview.findChild<QPrintPreviewWidget*>()->pageCount();
        auto* save = preview.findChild<QAction*>(QString::fromUtf8(SAVE_PDF_ACTION_NAME));
        ASSERT_NE(save, nullptr);
        // The file dialog opens inside the save action's trigger, so its answer is in turn
        // arranged before triggering it.
        AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            dialog.selectFile(saved);
            // QFileDialog makes accept() protected, while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(dialog).accept();
        });
        save->trigger();
        preview.reject();
    });
    RunPrintPreview(*m_pView, printer);
    EXPECT_EQ(previewPages, 3);
    EXPECT_EQ(PdfPages(saved + ".pdf"), 3);
}

TEST_F(PrintRowsTest, TheListsKeysOpenThePrintDialogAndThePreview) {
    Fill(Mails("ABC"));
    ShowSized(6, 80);
    bool dialog = false;
    AnswerModal<QPrintDialog>([&](QPrintDialog& shown) {
        dialog = true;
        shown.reject();
    });
    QTest::keyClick(m_pView.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(dialog);

    int previewPages = -1;
    AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& shown) {
        previewPages = shown.findChild<QPrintPreviewWidget*>()->pageCount();
        shown.reject();
    });
    QTest::keyClick(m_pView.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(previewPages, 1);
}

// A row view of very many rows, so tall that the list cannot address all of them.
class CTallRows final : public CRowView {
public:
    static constexpr int ROW_HEIGHT = 32;
    // DrawRow is const, so the record of the drawn rows has to be mutable.
    mutable std::vector<int> m_drawn;

protected:
    // The height ignores the font, which keeps the row arithmetic of the test the same on every
    // machine.
    void MeasureRow(const QFontMetricsF&, int& cxRow, int& cyRow) const override {
        cxRow = 600;
        cyRow = ROW_HEIGHT;
    }
    int GetSelectedRow() const override { return -1; }
    // 100,000,000 rows of 32 units are 3,200,000,000 units high, more than an int can hold.
    int CountRows() const override { return 100000000; }
    void DrawRow(const SRowCanvas&, int row, int, bool) const override { m_drawn.push_back(row); }
    void StepSelection(bool) override {}
    void SelectRow(int) override {}
};

TEST_F(PrintRowsTest, TheLastPageEndsWithTooManyRowsAfterTheLastAddressableRow) {
    CTallRows view;
    // 2147483647 / 32 is 67108863 in whole numbers, so maxRows is 67108862. It is the index of the
    // last row drawn, which makes maxRows + 1 rows in all.
    const int maxRows = 2147483647 / CTallRows::ROW_HEIGHT - 1;
    QImage page(600, 10 * CTallRows::ROW_HEIGHT, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setFont(view.font());
        const int pages = view.OnBeginPrinting(QFontMetricsF(view.font(), &page), page.height());
        // This rounds up: 67108863 rows at ten to a page need 6710887 pages, the last of them only
        // partly filled.
        ASSERT_EQ(pages, (maxRows + 1 + 9) / 10);
        view.OnPrint(painter, pages, page.width());
    }
    // The last page starts at row 67108860, so three rows are expected on it: 67108860, 67108861
    // and 67108862.
    const int firstOnPage = (maxRows + 1) / 10 * 10;
    std::vector<int> expected;
    for (int row = firstOnPage; row <= maxRows; ++row) {
        expected.push_back(row);
    }
    EXPECT_EQ(view.m_drawn, expected);

    // The text stands where the next row would.
    QImage text(page.width(), CTallRows::ROW_HEIGHT, QImage::Format_RGB32);
    text.fill(Qt::white);
    {
        QPainter painter(&text);
        painter.setFont(view.font());
        // drawText takes the baseline, so starting at the ascent puts the top of the text at the
        // top of the row.
        painter.drawText(QPointF(0, painter.fontMetrics().ascent()), "Too many rows");
    }
    // Three rows stand above the text, so it starts at 3 * 32 = 96.
    const int top = (maxRows + 1 - firstOnPage) * CTallRows::ROW_HEIGHT;
    EXPECT_EQ(page.copy(0, top, text.width(), text.height()), text);
    QImage blank(text.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // If no text could be drawn at all, both pictures would be white and the comparison above
    // would prove nothing.
    EXPECT_NE(text, blank);
}

}  // namespace

TEST_F(PrintRowsTest, EveryPageIsHeadedWithTheAccountAndTheTimeAndDatesAreWhole) {
    m_pSettings->m_strUserName = "bob";
    m_pSettings->m_strServerName = "pop.example.org";
    // Fixing the time zone, the locale and the current time makes the expected strings independent
    // of the machine and the day.
    m_pView->SetDateContext(QTimeZone::utc(), QLocale::c(),
                            QDateTime(QDate(2027, 1, 4), QTime(21, 40), QTimeZone::utc()));
    EXPECT_EQ(m_pView->PrintHeading().toStdString(),
              "Mailbox bob@pop.example.org, printed Monday, 4 January 2027 21:40:00");
    Fill(Mails("AB"));
    EXPECT_EQ(m_pView->PrintTexts(0).strDate.toStdString(), "Monday, 1 January 2024 00:00:00");
    QPrinter printer;
    // The printer is prepared after the account is set, because the page height includes that of
    // the heading with these names.
    PreparePrinter(printer, 21);
    EXPECT_EQ(PrintRowView(*m_pView, printer), 1);
}
