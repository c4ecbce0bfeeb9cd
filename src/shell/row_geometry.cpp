// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/row_geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Held as 64-bit values because std::clamp needs all three arguments to have one type.
constexpr std::int64_t INT_TOP = std::numeric_limits<int>::max();
constexpr std::int64_t INT_BOTTOM = std::numeric_limits<int>::min();

// Products of rows and heights are formed in 64 bits and held to the int range, so a wild
// row number gives a far-away position instead of undefined behaviour.
int Clamp(std::int64_t value) {
    return static_cast<int>(std::clamp(value, INT_BOTTOM, INT_TOP));
}

}  // namespace

void CRowGeometry::SetRowMetrics(int cxRow, int cyRow) {
    // A negative width becomes 0. The height stays at least 1 because nearly every calculation
    // here divides by it.
    m_cxRow = std::max(cxRow, 0);
    m_cyRow = std::max(cyRow, 1);
}

int CRowGeometry::RowTop(int row) const {
    return Clamp(static_cast<std::int64_t>(row) * m_cyRow);
}

int CRowGeometry::MaxRows() const {
    // The last row whose bottom edge still fits in an int. For height 20 that is row 107374181,
    // which ends at 2147483640.
    return std::numeric_limits<int>::max() / m_cyRow - 1;
}

SRowRange CRowGeometry::RowRangeOfRect(int top, int bottom, int count, bool partly) const {
    // For whole rows the first index rounds up and the last is pulled back by the same amount.
    // With height 20, top 30 and bottom 90, partly gives rows 1 to 4, otherwise 2 to 3.
    const std::int64_t d = partly ? 0 : m_cyRow - 1;
    SRowRange range;
    range.nFirst = Clamp((top + d) / m_cyRow);
    range.nLast = std::min(Clamp((bottom - d) / m_cyRow), count - 1);
    return range;
}

SScrollSizes CRowGeometry::ScrollSizes(int clientHeight, int count) const {
    SScrollSizes sizes;
    sizes.total = {m_cxRow, RowTop(std::min(count, MaxRows()))};
    // A page is one row less than fits, so paging keeps a row in view: height 100 with rows of 20
    // moves 80. The maximum below keeps at least one row for small windows.
    const int pageRows = clientHeight / m_cyRow - 1;
    sizes.page = {m_cxRow / 5, std::max(m_cyRow, RowTop(pageRows))};
    sizes.line = {m_cxRow / 20, m_cyRow};
    return sizes;
}

void CRowGeometry::InitialUpdate(int count, int selected) {
    // Seeds both remembered values, so the Take methods report only later changes, each once.
    m_nLastCount = count;
    m_nLastSelected = selected;
}

bool CRowGeometry::TakeCountChange(int count) {
    if (count == m_nLastCount) {
        return false;
    }
    m_nLastCount = count;
    return true;
}

std::optional<int> CRowGeometry::ScrollTargetForRow(int row, int scrollY, int clientHeight,
                                                    int count) const {
    if (row < 0) {
        return std::nullopt;
    }
    const int bottom = Clamp(static_cast<std::int64_t>(scrollY) + clientHeight);
    const SRowRange visible = RowRangeOfRect(scrollY, bottom, count, false);
    if (row < visible.nFirst) {
        return RowTop(row);
    }
    if (row > visible.nLast) {
        // Puts the row's bottom edge at the window's bottom: row 10 of height 20 in a window of
        // 100 gives 200 + 20 - 100 = 120.
        return std::max(0, Clamp(static_cast<std::int64_t>(RowTop(row)) + m_cyRow - clientHeight));
    }
    return std::nullopt;
}

std::optional<int> CRowGeometry::TakeSelectionChange(int selected) {
    if (selected == m_nLastSelected) {
        return std::nullopt;
    }
    const int previous = m_nLastSelected;
    m_nLastSelected = selected;
    return previous;
}

SDrawPlan CRowGeometry::DrawPlan(int clipTop, int clipBottom, int count) const {
    SDrawPlan plan;
    if (count <= 0) {
        return plan;
    }
    plan.rows = RowRangeOfRect(clipTop, clipBottom, count, true);
    const int limit = MaxRows();
    if (!plan.rows.IsEmpty() && plan.rows.nLast > limit) {
        // If the clip area starts beyond the limit, its own first row is marked instead of limit +
        // 1.
        plan.nTooManyRow = std::max(plan.rows.nFirst, limit + 1);
        plan.rows.nLast = limit;
    }
    return plan;
}

int CRowGeometry::BeginPrinting(int pageHeight, int count) {
    m_nRowsPerPage = std::max(1, pageHeight / m_cyRow);
    const std::int64_t printable = std::clamp<std::int64_t>(count, 0, MaxRows() + 1);
    // Rounds up to count a part-filled last page: 45 rows at 10 per page give 54 / 10 = 5, and no
    // rows give 0.
    return Clamp((printable + m_nRowsPerPage - 1) / m_nRowsPerPage);
}

SPageBand CRowGeometry::PageBand(int page) const {
    // Uses the row count set by BeginPrinting, which must run first. Bands hold whole rows, so
    // none is split; pages count from 1.
    const std::int64_t pageHeight = static_cast<std::int64_t>(m_nRowsPerPage) * m_cyRow;
    const std::int64_t top = (static_cast<std::int64_t>(page) - 1) * pageHeight;
    return {Clamp(top), Clamp(top + pageHeight)};
}
