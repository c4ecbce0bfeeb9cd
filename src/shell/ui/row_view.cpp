// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/row_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/dialog_controls.h"
#include "res/string_ids.h"

// Shows a scrollable list of rows of equal height and draws it on screen and on paper through the
// same OnDraw. CountRows, MeasureRow, GetSelectedRow and DrawRow supply the content, while
// m_geometry does the arithmetic on rows, pages and scroll positions. It holds one set of row
// metrics for both uses: the screen functions refresh it before they rely on it, and
// OnBeginPrinting replaces it until OnEndPrinting. The refresh functions compare the row count
// first and reset the scroll ranges when it changed, because a scroll bar cuts a new position to
// its current range.
CRowView::CRowView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Right-button events reach the view itself as presses and releases; a derived view
    // decides what a right click does.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The viewport is a widget of its own with its own policy, and the mouse events arrive there
    // first.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Every row paints its own band on screen; the rest of the viewport is the base colour.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

CRowView::~CRowView() = default;

void CRowView::RefreshRow(int row) {
    const int count = CountRows();
    RefreshScreenMetrics();
    if (m_geometry.TakeCountChange(count)) {
        ResetScrollSizes();
    }
    // Read after the ranges are reset, since a shorter range may already have moved the scroll
    // bars.
    const QPoint origin = ScrollOrigin();
    const std::optional<int> target =
        m_geometry.ScrollTargetForRow(row, origin.y(), viewport()->height(), count);
    if (target) {
        // Bringing a row into view here also returns to the left edge; ScrollToRow keeps the
        // horizontal position.
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(*target);
    }
    // RowRect uses the current scroll position, so both bands are worked out only after scrolling.
    viewport()->update(RowRect(row));
    // The row selected before has to be painted again too, or its highlight would stay on screen.
    if (const std::optional<int> previous = m_geometry.TakeSelectionChange(GetSelectedRow())) {
        viewport()->update(RowRect(*previous));
    }
}

void CRowView::ScrollToRow(int row) {
    const int count = CountRows();
    RefreshScreenMetrics();
    if (m_geometry.TakeCountChange(count)) {
        ResetScrollSizes();
    }
    const std::optional<int> target =
        m_geometry.ScrollTargetForRow(row, ScrollOrigin().y(), viewport()->height(), count);
    if (target) {
        verticalScrollBar()->setValue(*target);
    }
    viewport()->update();
}

std::vector<int> CRowView::RowsShownWhole() {
    std::vector<int> rows;
    const int first = RowAt(QPoint(0, 0));
    if (first < 0) {
        return rows;
    }
    const QRect shown = viewport()->rect();
    for (int row = first; row < CountRows(); ++row) {
        const QRect band = RowRect(row);
        if (band.top() >= shown.bottom()) {
            break;
        }
        // Rows cut off at either edge are left out. With rows 30 high, a viewport 100 high and a
        // scroll position of 10, row 0 covers -10 to 19 and row 3 covers 80 to 109, so the answer
        // is rows 1 and 2.
        if (band.top() >= shown.top() && band.bottom() <= shown.bottom()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void CRowView::RefreshRowAt(int row, int offset) {
    RefreshScreenMetrics();
    if (m_geometry.TakeCountChange(CountRows())) {
        ResetScrollSizes();
    }
    // `offset` is the distance wanted between the top of the viewport and the row: a row top at
    // 300 with an offset of 40 scrolls to 260. The scroll bar cuts this to its range, and
    // RefreshRow may then scroll once more.
    verticalScrollBar()->setValue(m_geometry.RowTop(row) - offset);
    RefreshRow(row);
}

void CRowView::RefreshAll() {
    RefreshScreenMetrics();
    if (m_geometry.TakeCountChange(CountRows())) {
        ResetScrollSizes();
    }
    viewport()->update();
}

void CRowView::OnInitialUpdate() {
    m_geometry.InitialUpdate(CountRows(), GetSelectedRow());
}

int CRowView::OnBeginPrinting(const QFontMetricsF& metrics, int pageHeight) {
    // From here to OnEndPrinting the row sizes are in printer units. A screen function called in
    // between, such as RowAt, would put the screen sizes back and spoil the page bands.
    RefreshRowMetrics(metrics);
    return m_geometry.BeginPrinting(pageHeight, CountRows());
}

void CRowView::OnPrint(QPainter& painter, int page, int pageWidth) {
    const SPageBand band = m_geometry.PageBand(page);
    painter.save();
    // Moves the page's band of the list to the top of the paper: a band from 960 to 1920 is drawn
    // 960 higher.
    painter.translate(0, -band.nTop);
    const QRect clip(0, band.nTop, pageWidth, band.nBottom - band.nTop);
    painter.setClipRect(clip);
    // The last value tells the drawing code that this is paper; paintEvent passes false.
    OnDraw(SRowCanvas{painter, clip, true});
    painter.restore();
}

void CRowView::OnEndPrinting() {
    RefreshScreenMetrics();
}

int CRowView::RowAt(const QPoint& point) {
    RefreshScreenMetrics();
    const QPoint logical = point + ScrollOrigin();
    const int count = CountRows();
    // Looks up a strip one pixel high at the point. Only the height counts, so a click to the
    // right of a row's text still finds the row.
    const SRowRange range = m_geometry.RowRangeOfRect(logical.y(), logical.y() + 1, count, true);
    // A point below the last row gives -1.
    return range.nFirst <= count - 1 ? range.nFirst : -1;
}

void CRowView::paintEvent(QPaintEvent* event) {
    RefreshScreenMetrics();
    QPainter painter(viewport());
    painter.setFont(font());
    const QPoint origin = ScrollOrigin();
    painter.translate(-origin);
    // The painter works in list coordinates, so the exposed area has to be shifted the same way:
    // at a scroll position of 200, an area starting at 10 becomes one starting at 210.
    OnDraw(SRowCanvas{painter, event->rect().translated(origin), false});
}

void CRowView::resizeEvent(QResizeEvent* event) {
    ResetScrollSizes();
    QAbstractScrollArea::resizeEvent(event);
}

void CRowView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Home:
            SelectRow(0);
            break;
        case Qt::Key_End:
            SelectRow(CountRows() - 1);
            break;
        case Qt::Key_Up:
            StepSelection(false);
            break;
        case Qt::Key_Down:
            StepSelection(true);
            break;
        case Qt::Key_PageUp:
            // The page keys only scroll and leave the selection alone, unlike the arrow keys, Home
            // and End.
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            // Skips the accept below, so that the base class decides whether the key goes on to
            // the parent.
            return;
    }
    event->accept();
}

void CRowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int row = RowAt(event->position().toPoint());
    // A click below the last row keeps the selection as it is.
    if (row >= 0) {
        SelectRow(row);
    }
    event->accept();
}

void CRowView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press of the double click has already selected the row, so nothing more happens
    // here.
    event->accept();
}

void CRowView::scrollContentsBy(int dx, int dy) {
    // Moves the pixels already painted, so that only the strip coming into view needs painting.
    viewport()->scroll(dx, dy);
}

void CRowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // A new font can change the row height, and with it the scroll ranges.
        ResetScrollSizes();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void CRowView::RefreshScreenMetrics() {
    RefreshRowMetrics(QFontMetricsF(font(), viewport()));
}

void CRowView::RefreshRowMetrics(const QFontMetricsF& metrics) {
    int cxRow = 0;
    // Starts at 1, so that a MeasureRow which sets nothing does not leave rows without height.
    int cyRow = 1;
    MeasureRow(metrics, cxRow, cyRow);
    m_geometry.SetRowMetrics(cxRow, cyRow);
}

void CRowView::ResetScrollSizes() {
    RefreshScreenMetrics();
    const QSize client = viewport()->size();
    const SScrollSizes sizes = m_geometry.ScrollSizes(client.height(), CountRows());
    QScrollBar* vertical = verticalScrollBar();
    // The highest position puts the end of the list at the bottom edge: 1000 pixels of rows in a
    // viewport of 300 scroll up to 700. A list shorter than the viewport gives 0 instead of a
    // negative range.
    vertical->setRange(0, std::max(0, sizes.total.cy - client.height()));
    vertical->setPageStep(sizes.page.cy);
    vertical->setSingleStep(sizes.line.cy);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, sizes.total.cx - client.width()));
    horizontal->setPageStep(std::max(1, sizes.page.cx));
    horizontal->setSingleStep(std::max(1, sizes.line.cx));
}

void CRowView::OnDraw(const SRowCanvas& canvas) const {
    // QRect::bottom() is the last pixel inside, while the plan takes the end after it: a clip from
    // 210 with a height of 90 has its bottom at 299 and passes 300.
    const SDrawPlan plan =
        m_geometry.DrawPlan(canvas.rcClip.top(), canvas.rcClip.bottom() + 1, CountRows());
    // The notice about too many rows can be due even when no row is, so both must be absent to
    // stop here.
    if (plan.rows.IsEmpty() && plan.nTooManyRow < 0) {
        return;
    }
    const int selected = GetSelectedRow();
    for (int row = plan.rows.nFirst; row <= plan.rows.nLast; ++row) {
        DrawRow(canvas, row, m_geometry.RowTop(row), row == selected);
    }
    if (plan.nTooManyRow >= 0) {
        // In floating point: the last row's top may lie closer to the int limit than the
        // font's ascent.
        const qreal baseline = static_cast<qreal>(m_geometry.RowTop(plan.nTooManyRow)) +
                               canvas.painter.fontMetrics().ascent();
        canvas.painter.drawText(QPointF(0, baseline), TableText(IDS_LIST_TOO_MANY_ROWS));
    }
}

QRect CRowView::RowRect(int row) const {
    // In viewport coordinates, so the result holds only until the next scroll or change of row
    // metrics.
    const int top = m_geometry.RowTop(row) - ScrollOrigin().y();
    return QRect(0, top, viewport()->width(), m_geometry.RowHeight());
}

QPoint CRowView::ScrollOrigin() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}
