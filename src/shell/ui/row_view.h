// SPDX-License-Identifier: GPL-3.0-or-later
// A scrolling column of equal-height rows, one of which may be selected. It knows nothing of
// what the rows hold: a derived view says how tall and wide a row is, how many rows there are,
// which one is selected, how one row is drawn and how the selection changes. This class does
// the rest: scroll range and steps, painting only the rows that the repainted area touches,
// showing a newly selected row whole and repainting just the old and the new selected rows,
// selection by mouse and keys, and the rows laid out page by page for printing.
//
// List coordinates: one unit is one pixel of the device being drawn, y growing downwards,
// row r occupying [r * row height, (r + 1) * row height). The arithmetic is CRowGeometry's.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <vector>

#include "shell/row_geometry.h"

class QFontMetricsF;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;

// One drawing pass: the painter, already set up so that it draws in list coordinates with
// the font of the view, the part of the list to be painted (list coordinates), and whether
// the pass goes to paper.
struct SRowCanvas {
    QPainter& painter;
    QRect rcClip;
    bool bPrinting = false;
};

class CRowView : public QAbstractScrollArea {
public:
    explicit CRowView(QWidget* parent = nullptr);
    ~CRowView() override;

    // Called after the selection has changed to `row` (or for -1, none): resets the scroll
    // sizes when the row count changed, scrolls so that the row is shown whole (its top at
    // the window's top when it lay above, its bottom at the window's bottom when it lay
    // below), and repaints that row and the row selected before.
    void RefreshRow(int row);

    // RefreshRow after scrolling so that the top of `row` lies `offset` pixels below the
    // window's top, as far as the list reaches: the row keeps its place in the window.
    void RefreshRowAt(int row, int offset);

    // The top of `row` in list coordinates.
    int RowTopOf(int row) const { return m_geometry.RowTop(row); }

    // Scrolls so that `row` is shown whole, as RefreshRow does, without touching the
    // selection.
    void ScrollToRow(int row);

    // The rows shown whole in the viewport now, first to last; empty without rows.
    std::vector<int> RowsShownWhole();

    // The viewport rectangle of `row`, the whole width of the viewport.
    QRect ViewportRectOf(int row) const { return RowRect(row); }

    // Called after the rows changed as a whole: resets the scroll sizes when the row count
    // changed, and repaints everything.
    void RefreshAll();

    // Remembers the row count and the selected row as they are now; the derived view calls
    // it once its rows can be counted.
    void OnInitialUpdate();

    // ---- Printing ----

    // Starts printing onto a device whose font metrics (the view's font on that device) are
    // `metrics` and whose pages are `pageHeight` pixels tall: measures a row for that device
    // and returns the number of pages, each holding only whole rows (0 with no rows).
    int OnBeginPrinting(const QFontMetricsF& metrics, int pageHeight);

    // Draws page `page` (from 1) of the last OnBeginPrinting with `painter`, whose origin is
    // the page's top left and whose font is the view's; `pageWidth` pixels wide. No row is
    // cut at the page's foot.
    void OnPrint(QPainter& painter, int page, int pageWidth);

    // Ends printing: the row metrics are the screen's again.
    void OnEndPrinting();

    // The line printed at the top of every page; empty: none. The derived view says.
    virtual QString PrintHeading() const { return {}; }

    // Rows on each page since the last OnBeginPrinting.
    int RowsPerPage() const { return m_geometry.RowsPerPage(); }

    // The row height on the screen, in pixels.
    int RowHeight() const { return m_geometry.RowHeight(); }

protected:
    // ---- What the derived view provides ----

    // The width and height of one row drawn with `metrics`. The height must not be 0.
    virtual void MeasureRow(const QFontMetricsF& metrics, int& cxRow, int& cyRow) const = 0;
    // The selected row, or -1.
    virtual int GetSelectedRow() const = 0;
    virtual int CountRows() const = 0;
    // Draws row `row` whose top is at `y` (list coordinates).
    virtual void DrawRow(const SRowCanvas& canvas, int row, int y, bool bSelected) const = 0;
    // Moves the selection one row forward or back; must end in RefreshRow when it changed.
    virtual void StepSelection(bool bForward) = 0;
    // Selects `row`; must end in RefreshRow when the selection changed.
    virtual void SelectRow(int row) = 0;

    // The row under `point` of the viewport (partly shown rows count), or -1 when no row is
    // there.
    int RowAt(const QPoint& point);

    // ---- Qt's events ----
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A double click does no more than its first click did.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    // Measures a row with the screen's metrics of the view's font.
    void RefreshScreenMetrics();
    // Measures a row with `metrics`.
    void RefreshRowMetrics(const QFontMetricsF& metrics);
    void ResetScrollSizes();
    // Draws the rows that touch `canvas.rcClip`, and "Too many rows" after the last row that
    // the list can address.
    void OnDraw(const SRowCanvas& canvas) const;
    // The viewport rectangle of `row`, the whole width of the viewport.
    QRect RowRect(int row) const;
    // The viewport's top left in list coordinates.
    QPoint ScrollOrigin() const;

    CRowGeometry m_geometry;
};
