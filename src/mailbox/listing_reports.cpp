// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/listing_reports.h"

#include <utility>

// Merges listing progress and added rows into one pending report, guarded by m_mutex, until Take
// hands it over and resets it. Newer progress overwrites older while rows add up, and only the
// first addition after a Take returns true.
bool CListingReports::AddProgress(UINT id, int percent) {
    CMutexLock lock(m_mutex);
    m_pending.bProgress = true;
    m_pending.progressId = id;
    m_pending.percent = percent;
    return MarkWaiting();
}

bool CListingReports::AddRow() {
    CMutexLock lock(m_mutex);
    ++m_pending.rowsAdded;
    return MarkWaiting();
}

std::optional<SListingReport> CListingReports::Take() {
    CMutexLock lock(m_mutex);
    if (!m_bWaiting) {
        return std::nullopt;
    }
    m_bWaiting = false;
    return std::exchange(m_pending, SListingReport{});
}

bool CListingReports::MarkWaiting() {
    return !std::exchange(m_bWaiting, true);
}
