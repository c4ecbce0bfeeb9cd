// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of a scrolling column of equal-height rows: which rows a rectangle covers,
// the scroll sizes, where to scroll so that a newly selected row is shown whole, which rows
// to repaint, and how the rows fall onto printed pages. It draws nothing and knows no
// toolkit, so the list view and its printing share it and tests check it without a screen.
//
// Coordinates are logical pixels, y growing downwards, row r occupying [r * cy, (r + 1) * cy).
// Rectangles are given as top and bottom with the bottom edge excluded.
#pragma once

#include <optional>

// The inclusive range of rows [first, last]; empty when last < first.
struct SRowRange {
    int nFirst = 0;
    int nLast = -1;

    bool IsEmpty() const { return nLast < nFirst; }
};

// A width and a height.
struct SRowExtent {
    int cx = 0;
    int cy = 0;
};

// The three sizes a scroll area needs: the whole list, one page step, one line step.
struct SScrollSizes {
    SRowExtent total;
    SRowExtent page;
    SRowExtent line;
};

// What one paint of the clip band [top, bottom) draws: the rows [nFirst, nLast], then, when
// nTooManyRow is not -1, the text "Too many rows" at that row's position.
struct SDrawPlan {
    SRowRange rows;
    int nTooManyRow = -1;
};

// The vertical band of one printed page, [top, bottom) in list coordinates.
struct SPageBand {
    int nTop = 0;
    int nBottom = 0;
};

class CRowGeometry {
public:
    // Takes the row size a view measured for its device. A height below 1 is taken as 1 so
    // that no division by zero can follow; a negative width as 0.
    void SetRowMetrics(int cxRow, int cyRow);
    int RowWidth() const { return m_cxRow; }
    int RowHeight() const { return m_cyRow; }

    // row * row height, held to the int range.
    int RowTop(int row) const;

    // The most rows the list can address: (2147483647 / row height) - 1.
    int MaxRows() const;

    // The rows that the band [top, bottom) covers. With `partly`, every row it touches;
    // without, only the rows it covers whole. The last row is at most count - 1, so with no
    // rows the range is empty. Divisions truncate toward zero.
    SRowRange RowRangeOfRect(int top, int bottom, int count, bool partly) const;

    // The scroll sizes for `count` rows in a client area `clientHeight` pixels tall: the
    // whole list (at most MaxRows rows), a page of the whole rows that fit less one of
    // overlap but at least one row, and a line of one row; widths a fifth and a twentieth of
    // the row width.
    SScrollSizes ScrollSizes(int clientHeight, int count) const;

    // Remembers the row count and the selected row at the view's first update.
    void InitialUpdate(int count, int selected);

    // True once each time the row count differs from the one last seen here (and remembers
    // the new one): the scroll sizes must then be reset.
    bool TakeCountChange(int count);

    // Where to scroll so that `row` is shown whole, for a client area showing [scrollY,
    // scrollY + clientHeight): to the row's top when it lies above the fully visible rows,
    // to put its bottom on the window's bottom (but not above 0) when it lies below them,
    // nullopt when it is already visible whole or is no row (negative).
    std::optional<int> ScrollTargetForRow(int row, int scrollY, int clientHeight, int count) const;

    // When `selected` differs from the row remembered as selected, returns that earlier row
    // (to be repainted) and remembers `selected`; otherwise nullopt.
    std::optional<int> TakeSelectionChange(int selected);
    int LastSelected() const { return m_nLastSelected; }

    // What painting the clip band [clipTop, clipBottom) of `count` rows draws: every row the
    // band touches, but none past MaxRows; the first such row shows "Too many rows".
    SDrawPlan DrawPlan(int clipTop, int clipBottom, int count) const;

    // Starts printing `count` rows on pages `pageHeight` pixels tall (with the row metrics
    // of the printer): sets the rows per page (at least one, so a page shorter than a row
    // still prints) and returns the number of pages, 0 when there are no rows. At most the
    // MaxRows + 1 rows that can be drawn are printed.
    int BeginPrinting(int pageHeight, int count);
    int RowsPerPage() const { return m_nRowsPerPage; }

    // The band of page `page` (counted from 1): whole rows only, so no row is cut at a foot.
    SPageBand PageBand(int page) const;

private:
    int m_cxRow = 0;
    int m_cyRow = 1;
    int m_nLastSelected = 0;
    int m_nLastCount = 0;
    int m_nRowsPerPage = 1;
};
