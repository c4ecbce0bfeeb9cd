// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/print_rows.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QtMath>
#include <algorithm>

#include "shell/ui/row_view.h"

namespace {

// Texts of the preview's PDF export, which the classic program did not have.
const char* const SAVE_PDF_TEXT = QT_TRANSLATE_NOOP("PrintRows", "Save as &PDF...");
// The macro only marks a text for the translation tools. The lookup happens at each use through
// translate(), whose context must stay "PrintRows" to find it.
const char* const SAVE_PDF_TIP = QT_TRANSLATE_NOOP("PrintRows", "Save the list as a PDF file");
const char* const SAVE_PDF_TITLE = QT_TRANSLATE_NOOP("PrintRows", "Save as PDF");
const char* const SAVE_PDF_FILTER = QT_TRANSLATE_NOOP("PrintRows", "PDF files (*.pdf)");
const char* const SAVE_PDF_FAILED =
    QT_TRANSLATE_NOOP("PrintRows", "The PDF file could not be written.");

// The pages [first, last] of `pages` that the printer's range asks for; empty when the range
// lies beyond the last page.
std::pair<int, int> PagesToPrint(const QPrinter& printer, int pages) {
    // A first page of 0 is how QPrinter says that no range is set. With no pages at all this gives
    // {1, 0}, which the caller reads as empty.
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0) {
        return {1, pages};
    }
    // Of 10 pages, the range 3 to 20 becomes {3, 10}, while 12 to 20 becomes {12, 10}, whose first
    // page lies after its last.
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pages) : pages;
    return {printer.fromPage(), last};
}

void SaveAsPdf(QPrintPreviewDialog& preview, CRowView& view) {
    QString path = QFileDialog::getSaveFileName(
        &preview, QCoreApplication::translate("PrintRows", SAVE_PDF_TITLE), QString(),
        QCoreApplication::translate("PrintRows", SAVE_PDF_FILTER));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    // The preview's own printer supplies the layout, so an orientation or paper size chosen in the
    // preview carries over to the file. Only a negative result is reported.
    if (PrintRowViewToPdf(view, path, *preview.printer()) < 0) {
        QMessageBox::warning(&preview, QCoreApplication::translate("PrintRows", SAVE_PDF_TITLE),
                             QCoreApplication::translate("PrintRows", SAVE_PDF_FAILED));
    }
}

void AddSaveAsPdf(QPrintPreviewDialog& preview, CRowView& view) {
    auto* action = new QAction(QCoreApplication::translate("PrintRows", SAVE_PDF_TEXT), &preview);
    action->setObjectName(QString::fromUtf8(SAVE_PDF_ACTION_NAME));
    action->setToolTip(QCoreApplication::translate("PrintRows", SAVE_PDF_TIP));
    action->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    // The lambda holds references, so the view must outlive the preview. With the preview as
    // context the connection ends along with it.
    QObject::connect(action, &QAction::triggered, &preview,
                     [&preview, &view] { SaveAsPdf(preview, view); });
    preview.addAction(action);
    // QPrintPreviewDialog has no accessor for its tool bar, so it is looked up among the children.
    // If there is none, the action still belongs to the dialog.
    if (auto* toolBar = preview.findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(action);
    }
}

// Draws `heading` in bold along the top of the page, cut to `width`.
void DrawHeading(QPainter& painter, const QString& heading, const QFont& font, int width) {
    // The saved state keeps the bold font from reaching the rows drawn afterwards.
    painter.save();
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    const QFontMetricsF metrics(bold, painter.device());
    // drawText takes the baseline, so the ascent puts the top of the letters at the top of the
    // page. The metrics are those of the painter's device, since screen metrics would cut the text
    // at the wrong place.
    painter.drawText(QPointF(0, metrics.ascent()),
                     metrics.elidedText(heading, Qt::ElideRight, width));
    painter.restore();
}

}  // namespace

int PrintHeadingHeight(const QString& heading, const QFontMetricsF& metrics) {
    // Rounded up to whole units: a line height of 15.3 gives 30.6 and so 31, and the rows begin
    // below the full gap.
    return heading.isEmpty() ? 0 : qCeil(2 * metrics.height());
}

int PrintRowView(CRowView& view, QPrinter& printer) {
    const QString heading = view.PrintHeading();
    const int headingHeight = PrintHeadingHeight(heading, QFontMetricsF(view.font(), &printer));
    // Switches the view to row sizes measured for the printer, so every way out from here on must
    // call OnEndPrinting. The heading's room comes off first: a page 1000 high with a heading of
    // 40 leaves 960 for rows.
    const int pages = view.OnBeginPrinting(QFontMetricsF(view.font(), &printer),
                                           printer.height() - headingHeight);
    const auto [first, last] = PagesToPrint(printer, pages);
    // Tested before the painter begins, so that an empty range starts no print job.
    if (first > last) {
        view.OnEndPrinting();
        return 0;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        view.OnEndPrinting();
        return -1;
    }
    painter.setFont(view.font());
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        // The printer already stands on a fresh page when painting begins, so only later pages ask
        // for one. A failure leaves the loop with too low a count, which turns the result into -1
        // below.
        if (page != first && !printer.newPage()) {
            break;
        }
        if (headingHeight > 0) {
            DrawHeading(painter, heading, view.font(), printer.width());
        }
        painter.save();
        // OnPrint draws its band from y = 0, so the origin is moved below the heading.
        painter.translate(0, headingHeight);
        view.OnPrint(painter, page, printer.width());
        painter.restore();
        ++printed;
    }
    // Ending the painter finishes the job and can itself fail, so it comes before the verdict.
    // Pages 3 to 5 count as written only when 3 were printed.
    const bool written = painter.end() && printed == last - first + 1;
    view.OnEndPrinting();
    return written ? printed : -1;
}

int PrintRowViewToPdf(CRowView& view, const QString& path, const QPrinter& layoutFrom) {
    // The resolution too, so that the file shows the very pages of the preview.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setResolution(layoutFrom.resolution());
    pdf.setPageLayout(layoutFrom.pageLayout());
    pdf.setOutputFileName(path);
    // The new printer has no page range, so the file gets the whole list even if `layoutFrom` is
    // limited to some pages.
    return PrintRowView(view, pdf);
}

int RunPrintDialog(CRowView& view, QPrinter& printer) {
    QPrintDialog dialog(&printer, view.window());
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    return PrintRowView(view, printer);
}

void RunPrintPreview(CRowView& view, QPrinter& printer) {
    QPrintPreviewDialog preview(&printer, view.window());
    // The preview asks for a painting when it opens and again after each change of layout, so
    // PrintRowView can run many times and has to leave the view with its screen metrics each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&view](QPrinter* target) { PrintRowView(view, *target); });
    AddSaveAsPdf(preview, view);
    preview.exec();
}
