// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/row_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

CRowGeometry Geometry(int cx, int cy) {
    CRowGeometry geometry;
    geometry.SetRowMetrics(cx, cy);
    return geometry;
}

struct SRangeCase {
    int top;
    int bottom;
    int count;
    bool partly;
    int first;
    int last;
};

TEST(RowGeometryTest, RowRangeOfRect) {
    // Rows 20 pixels tall.
    const SRangeCase cases[] = {
        {0, 100, 10, false, 0, 4},    // bottom edge excluded: rows 0-4 whole
        {0, 100, 10, true, 0, 5},     // touching rows: 0..5 (the band's end is row 5's top)
        {10, 90, 10, false, 1, 3},    // rows 1..3 whole; rows 0 and 4 only partly
        {10, 90, 10, true, 0, 4},     // partly covered rows 0 and 4 count
        {0, 100, 3, true, 0, 2},      // never past the last row
        {0, 100, 0, true, 0, -1},     // no rows: empty
        {55, 56, 10, true, 2, 2},     // a 1 x 1 rectangle: the row under the point
        {59, 60, 10, true, 2, 3},     // ... at the last pixel of row 2
        {250, 251, 10, true, 12, 9},  // below the last row: first past the end, empty
        {5, 15, 10, false, 1, 0},     // a window shorter than a row shows no row whole
    };
    const CRowGeometry geometry = Geometry(300, 20);
    for (const SRangeCase& c : cases) {
        const SRowRange range = geometry.RowRangeOfRect(c.top, c.bottom, c.count, c.partly);
        EXPECT_EQ(range.nFirst, c.first) << c.top << ".." << c.bottom << " partly " << c.partly;
        EXPECT_EQ(range.nLast, c.last) << c.top << ".." << c.bottom << " partly " << c.partly;
    }
}

TEST(RowGeometryTest, MaxRowsAndRowTops) {
    const CRowGeometry geometry = Geometry(300, 32);
    EXPECT_EQ(geometry.MaxRows(), 2147483647 / 32 - 1);
    EXPECT_EQ(geometry.RowTop(3), 96);
    EXPECT_EQ(geometry.RowTop(geometry.MaxRows() + 1), (2147483647 / 32) * 32);
    EXPECT_EQ(geometry.RowTop(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST(RowGeometryTest, AZeroRowHeightIsTakenAsOne) {
    const CRowGeometry geometry = Geometry(-5, 0);
    EXPECT_EQ(geometry.RowHeight(), 1);
    EXPECT_EQ(geometry.RowWidth(), 0);
    EXPECT_EQ(geometry.RowRangeOfRect(0, 4, 10, true).nLast, 4);
}

struct SScrollCase {
    int clientHeight;
    int count;
    int totalCy;
    int pageCy;
};

TEST(RowGeometryTest, ScrollSizes) {
    const SScrollCase cases[] = {
        {200, 30, 600, 180},  // 10 rows fit: page of 9 rows, one row of overlap
        {205, 30, 600, 180},  // a partial row does not count
        {39, 30, 600, 20},    // shorter than two rows: still pages by one row
        {0, 30, 600, 20},     // no client area at all
        {200, 0, 0, 180},     // no rows
    };
    const CRowGeometry geometry = Geometry(300, 20);
    for (const SScrollCase& c : cases) {
        const SScrollSizes sizes = geometry.ScrollSizes(c.clientHeight, c.count);
        EXPECT_EQ(sizes.total.cx, 300);
        EXPECT_EQ(sizes.total.cy, c.totalCy) << c.clientHeight << " " << c.count;
        EXPECT_EQ(sizes.page.cx, 60);
        EXPECT_EQ(sizes.page.cy, c.pageCy) << c.clientHeight << " " << c.count;
        EXPECT_EQ(sizes.line.cx, 15);
        EXPECT_EQ(sizes.line.cy, 20);
    }
}

TEST(RowGeometryTest, TheScrollRangeStopsAtMaxRows) {
    const CRowGeometry geometry = Geometry(300, 1 << 20);  // MaxRows = 2047 - 1
    const SScrollSizes sizes = geometry.ScrollSizes(100, 1000000);
    EXPECT_EQ(sizes.total.cy, 2046 * (1 << 20));
}

struct SScrollTargetCase {
    int row;
    int scrollY;
    int clientHeight;
    std::optional<int> target;
};

TEST(RowGeometryTest, ScrollTargetShowsTheRowWhole) {
    // Rows 20 tall, 30 rows, a window of 100 pixels: rows [scrollY/20 ...] visible.
    const SScrollTargetCase cases[] = {
        {2, 0, 100, std::nullopt},  // inside the fully visible rows 0..4
        {4, 0, 100, std::nullopt},
        {5, 0, 100, 20},              // below: its bottom (120) meets the window's bottom
        {5, 0, 110, 10},              // row 5 only partly shown at the bottom: scroll by 10
        {12, 0, 100, 160},            // far below
        {3, 100, 100, 60},            // above: to the row's top
        {4, 90, 100, 80},             // row 4 partly hidden at the top
        {5, 90, 100, std::nullopt},   // rows 5..8 are whole
        {0, 0, 10, std::nullopt},     // a window shorter than a row: the top row counts as shown
        {1, 0, 10, 30},               // and the next one is brought up to the bottom edge
        {-1, 40, 100, std::nullopt},  // no row: no scroll
    };
    const CRowGeometry geometry = Geometry(300, 20);
    for (const SScrollTargetCase& c : cases) {
        EXPECT_EQ(geometry.ScrollTargetForRow(c.row, c.scrollY, c.clientHeight, 30), c.target)
            << "row " << c.row << " at " << c.scrollY << " in " << c.clientHeight;
    }
}

TEST(RowGeometryTest, ScrollTargetIsNeverAboveZero) {
    const CRowGeometry geometry = Geometry(300, 20);
    // A row past the end of a short list in a tall window: its bottom lies above the
    // window's bottom, and the view stays at the top.
    EXPECT_EQ(geometry.ScrollTargetForRow(3, 0, 500, 2), 0);
}

TEST(RowGeometryTest, SelectionAndCountChangesAreReportedOnce) {
    CRowGeometry geometry = Geometry(300, 20);
    geometry.InitialUpdate(4, 1);
    EXPECT_FALSE(geometry.TakeCountChange(4));
    EXPECT_TRUE(geometry.TakeCountChange(5));
    EXPECT_FALSE(geometry.TakeCountChange(5));

    EXPECT_EQ(geometry.TakeSelectionChange(1), std::nullopt);
    EXPECT_EQ(geometry.TakeSelectionChange(3), 1);
    EXPECT_EQ(geometry.LastSelected(), 3);
    EXPECT_EQ(geometry.TakeSelectionChange(-1), 3);
    EXPECT_EQ(geometry.TakeSelectionChange(-1), std::nullopt);
}

TEST(RowGeometryTest, DrawPlanPaintsTouchedRowsOnly) {
    const CRowGeometry geometry = Geometry(300, 20);
    const SDrawPlan plan = geometry.DrawPlan(30, 70, 10);
    EXPECT_EQ(plan.rows.nFirst, 1);
    EXPECT_EQ(plan.rows.nLast, 3);
    EXPECT_EQ(plan.nTooManyRow, -1);
    EXPECT_TRUE(geometry.DrawPlan(0, 400, 0).rows.IsEmpty());
    EXPECT_TRUE(geometry.DrawPlan(300, 400, 10).rows.IsEmpty());  // below the last row
}

TEST(RowGeometryTest, DrawPlanStopsPastMaxRows) {
    const int cy = 1 << 29;  // MaxRows = 3 - 1 = 2
    const CRowGeometry geometry = Geometry(300, cy);
    ASSERT_EQ(geometry.MaxRows(), 2);
    const SDrawPlan plan = geometry.DrawPlan(0, std::numeric_limits<int>::max(), 10);
    EXPECT_EQ(plan.rows.nFirst, 0);
    EXPECT_EQ(plan.rows.nLast, 2);
    EXPECT_EQ(plan.nTooManyRow, 3);
}

struct SPrintCase {
    int pageHeight;
    int count;
    int rowsPerPage;
    int pages;
};

TEST(RowGeometryTest, PageCount) {
    const SPrintCase cases[] = {
        {200, 25, 10, 3},  // 25 rows at 10 a page: 3 pages, the last with 5 rows
        {209, 25, 10, 3},  // a partial row at the foot is left blank
        {200, 30, 10, 3}, {200, 31, 10, 4}, {200, 0, 10, 0},  // nothing to print
        {10, 3, 1, 3},  // a page shorter than a row still prints one row a page
    };
    for (const SPrintCase& c : cases) {
        CRowGeometry geometry = Geometry(300, 20);
        EXPECT_EQ(geometry.BeginPrinting(c.pageHeight, c.count), c.pages)
            << c.pageHeight << " " << c.count;
        EXPECT_EQ(geometry.RowsPerPage(), c.rowsPerPage);
    }
}

TEST(RowGeometryTest, PrintingStopsAtTheDrawableRows) {
    CRowGeometry geometry = Geometry(300, 1 << 29);  // MaxRows 2: rows 0..2 can be drawn
    EXPECT_EQ(geometry.BeginPrinting(1 << 29, 100), 3);
}

TEST(RowGeometryTest, PageBandsHoldWholeRows) {
    CRowGeometry geometry = Geometry(300, 20);
    geometry.BeginPrinting(209, 25);
    EXPECT_EQ(geometry.PageBand(1).nTop, 0);
    EXPECT_EQ(geometry.PageBand(1).nBottom, 200);
    EXPECT_EQ(geometry.PageBand(3).nTop, 400);
    EXPECT_EQ(geometry.PageBand(3).nBottom, 600);
    const SDrawPlan last = geometry.DrawPlan(400, 600, 25);
    EXPECT_EQ(last.rows.nFirst, 20);
    EXPECT_EQ(last.rows.nLast, 24);
}

}  // namespace
