#include "shell/ui/email_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "mailbox/email_doc.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "res/menu_table.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "shell/ui/print_rows.h"

int ListCharWidth(const QFontMetricsF& metrics) {
    return std::max(1, qCeil(metrics.averageCharWidth()));
}

int ListLineHeight(const QFontMetricsF& metrics) {
    return std::max(1, qCeil(metrics.height()));
}

QString CutToChars(const QString& text, int chars) {
    qsizetype end = 0;
    for (int taken = 0; taken < chars && end < text.size(); ++taken) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

std::string FormatMailSize(std::uint32_t size) {
    std::string text = LoadString(IDS_LIST_SIZE_FORMAT);
    const std::string conversion = "%lu";
    const std::size_t at = text.find(conversion);
    if (at != std::string::npos) {
        text.replace(at, conversion.size(), std::to_string(size));
    }
    return text;
}

CEmailView::CEmailView(CEmailDoc& doc, SEmailViewHost host, QWidget* parent)
    : CRowView(parent), m_doc(doc), m_host(std::move(host)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_doc.AddView(*this);
    OnInitialUpdate();
}

CEmailView::~CEmailView() {
    m_doc.RemoveView(*this);
}

void CEmailView::SetHost(SEmailViewHost host) {
    m_host = std::move(host);
}

void CEmailView::Print() {
    RunPrintDialog(*this, Printer());
}

void CEmailView::PrintPreview() {
    RunPrintPreview(*this, Printer());
}

QPrinter& CEmailView::Printer() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *m_pPrinter;
}

void CEmailView::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination combination = event->keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_P)) {
        event->accept();
        Print();
    } else if (combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P)) {
        event->accept();
        PrintPreview();
    } else {
        CRowView::keyPressEvent(event);
    }
}

void CEmailView::OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) {
    if (pHint == nullptr) {
        RefreshAll();
        return;
    }
    // The hint carries only the low 16 bits of the row; the document knows the whole number.
    int row = nHint;
    const int selected = GetSelectedRow();
    if (selected >= 0 && static_cast<std::uint16_t>(selected & 0xFFFF) == nHint) {
        row = selected;
    }
    RefreshRow(row);
}

SEmailRowTexts CEmailView::RowTexts(int row) const {
    if (row < 0 || row >= m_doc.GetMailCount()) {
        return {};
    }
    std::string from;
    std::string subject;
    std::string date;
    std::uint32_t size = 0;
    m_doc.GetMailFields(row, from, subject, date, size);
    SEmailRowTexts texts;
    texts.strFrom = CutToChars(DisplayText(from), LIST_FROM_CHARS);
    texts.strDate = CutToChars(DisplayText(date), LIST_DATE_CHARS);
    texts.strSubject = CutToChars(DisplayText(subject), LIST_SUBJECT_CHARS);
    texts.strSize = CutToChars(QString::fromStdString(FormatMailSize(size)), LIST_SIZE_CHARS);
    texts.bUnseen = m_doc.IsUnseen(row);
    return texts;
}

void CEmailView::MeasureRow(const QFontMetricsF& metrics, int& cxRow, int& cyRow) const {
    cxRow = LIST_ROW_CHARS * ListCharWidth(metrics);
    cyRow = 2 * ListLineHeight(metrics);
}

int CEmailView::GetSelectedRow() const {
    return m_doc.GetSelectedNumber() - 1;
}

int CEmailView::CountRows() const {
    return m_doc.GetMailCount();
}

void CEmailView::DrawRow(const SRowCanvas& canvas, int row, int y, bool bSelected) const {
    QPainter& painter = canvas.painter;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const int h = ListLineHeight(metrics);
    const int a = ListCharWidth(metrics);
    painter.save();
    if (!canvas.bPrinting) {
        const QPalette& colours = palette();
        painter.fillRect(QRect(canvas.rcClip.left(), y, canvas.rcClip.width(), 2 * h),
                         colours.color(bSelected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(colours.color(bSelected ? QPalette::HighlightedText : QPalette::Text));
    }
    const SEmailRowTexts texts = RowTexts(row);
    if (texts.bUnseen && !canvas.bPrinting) {
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
    }
    const int second = LIST_SECOND_COLUMN * a;
    const int line1 = y + qCeil(metrics.ascent());
    const int line2 = line1 + h;
    painter.drawText(0, line1, texts.strFrom);
    painter.drawText(second, line1, texts.strDate);
    painter.drawText(0, line2, texts.strSubject);
    painter.drawText(second, line2, texts.strSize);
    painter.restore();
}

void CEmailView::StepSelection(bool bForward) {
    m_doc.MoveSelection(bForward);
}

void CEmailView::SelectRow(int row) {
    m_doc.SetSelection(row);
}

void CEmailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The right button acts when it is released.
        event->accept();
        return;
    }
    CRowView::mousePressEvent(event);
}

void CEmailView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        CRowView::mouseReleaseEvent(event);
        return;
    }
    const int row = RowAt(event->position().toPoint());
    if (row < 0) {
        CRowView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    OnRightButtonUp(row, event->globalPosition().toPoint());
}

void CEmailView::OnRightButtonUp(int row, const QPoint& globalPoint) {
    SelectRow(row);
    if (!m_host.fnIsIdle || !m_host.fnIsIdle()) {
        return;
    }
    // No parent: should the view go away while the menu runs, the menu is not deleted under
    // its own event loop.
    QMenu menu;
    menu.setObjectName(QStringLiteral("POPUP2"));
    for (const SMenuItem& item : ListMenuItems()) {
        if (item.eKind == EMenuItem::COMMAND) {
            menu.addAction(TableText(item.nTextId))->setData(item.nCommand);
        } else if (item.eKind == EMenuItem::SEPARATOR) {
            menu.addSeparator();
        }
    }
    const QPointer<CEmailView> self(this);
    const QAction* chosen = menu.exec(globalPoint - QPoint(menu.sizeHint().width(), 0));
    if (self == nullptr || chosen == nullptr || !m_host.fnRunCommand) {
        return;
    }
    m_host.fnRunCommand(chosen->data().toUInt());
}
