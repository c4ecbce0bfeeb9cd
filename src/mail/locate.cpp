// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/locate.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mail/pop_session.h"
#include "res/string_ids.h"

int Locate(CPopSession& session, const CMailEntry& entry, int index, int count) {
    if (count <= 0 || index < 0) {
        return 0;
    }
    // With index 4 and count 3 the search starts at min(5, 3) = 3, as message 5 no longer exists.
    // The sum is 64-bit because index + 1 could overflow an int.
    const int start = static_cast<int>(std::min<std::int64_t>(std::int64_t{index} + 1, count));
    for (int i = start; i >= 1; --i) {
        // 64-bit: 80 * (i - 1) does not fit an int for the largest counts.
        const auto percent =
            static_cast<int>(80 * std::int64_t{i - 1} / (std::int64_t{start} + 1) + 10);
        // The percentage falls as the search moves down: a start of 3 shows 50, 30 and 10.
        session.ShowProgress(IDS_PROGRESS_SEARCHING, percent);
        CMailEntry fresh;
        if (session.GetHeader(i, fresh) != 1) {
            return -1;
        }
        if (fresh == entry) {
            return i;
        }
    }
    return 0;
}

int LocateById(CPopSession& session, const std::string& uid, int index, int count) {
    if (count <= 0 || index < 0) {
        return 0;
    }
    session.ShowProgress(IDS_PROGRESS_SEARCHING, 10);
    // An old number beyond `count` cannot be asked for, so the search goes straight to the full
    // listing.
    if (index < count) {
        std::string found;
        const int answer = session.GetUid(index + 1, found);
        if (answer < 0) {
            return -1;
        }
        if (answer == 0) {
            return LOCATE_NO_IDS;
        }
        if (found == uid) {
            return index + 1;
        }
    }
    std::vector<std::string> uids;
    const int answer = session.GetUids(count, uids);
    if (answer < 0) {
        return -1;
    }
    if (answer == 0) {
        return LOCATE_NO_IDS;
    }
    // Relies on the ids being in message order, with message 1 at position 0; if an id occurs
    // twice, the lowest number is returned.
    for (std::size_t i = 0; i < uids.size(); ++i) {
        if (uids[i] == uid) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}
