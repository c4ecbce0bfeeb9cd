// SPDX-License-Identifier: GPL-3.0-or-later
// What the worker has to tell the frame while it lists the mailbox: the latest progress step
// and how many rows it appended. The worker only writes here and never waits for the frame;
// the frame takes everything that piled up at once, so a listing of thousands of messages
// costs the user-interface thread one update per look instead of two per message.
#pragma once

#include <optional>

#include "platform/mutex.h"
#include "platform/window_types.h"

struct SListingReport {
    bool bProgress = false;  // a progress step waits: the latest one is `progressId`, `percent`
    UINT progressId = 0;
    int percent = 0;
    int rowsAdded = 0;  // rows appended to the list since the last look
};

class CListingReports {
public:
    // Worker: a progress step, or one more row. Each returns true when the reader must be told
    // that something waits (the first report since its last Take); false when it has been
    // told already.
    bool AddProgress(UINT id, int percent);
    bool AddRow();

    // Reader: everything that waits, emptied; nothing when nothing does. Any thread.
    std::optional<SListingReport> Take();

private:
    // Marks the report waiting; true when it was not before.
    bool MarkWaiting() REQUIRES(m_mutex);

    CMutex m_mutex;
    SListingReport m_pending GUARDED_BY(m_mutex);
    bool m_bWaiting GUARDED_BY(m_mutex) = false;
};
