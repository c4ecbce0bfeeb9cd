#include "mail/locate.h"

#include <algorithm>
#include <cstdint>

#include "mail/pop_session.h"
#include "res/string_ids.h"

int Locate(CPopSession& session, const CMailEntry& entry, int index, int count) {
    if (count <= 0 || index < 0) {
        return 0;
    }
    const int start = static_cast<int>(std::min<std::int64_t>(std::int64_t{index} + 1, count));
    for (int i = start; i >= 1; --i) {
        // 64-bit: 80 * (i - 1) does not fit an int for the largest counts.
        const auto percent =
            static_cast<int>(80 * std::int64_t{i - 1} / (std::int64_t{start} + 1) + 10);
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
