// The body of WORKER_CHECK: one conversation that rebuilds the list, then the comparison
// with the list before it.
#include <cstdint>
#include <vector>

#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "mailbox/new_mail_detection.h"
#include "platform/messages.h"
#include "res/string_ids.h"

namespace {

// Percent shown while the headers are read: from 10 up to below 90.
int ListingPercent(int j, int n) {
    return static_cast<int>(80LL * (j - 1) / n + 10);
}

}  // namespace

int CEmailDoc::CheckMail() {
    ReportProgress(IDS_PROGRESS_CONNECTING, 0);
    const int old = GetMailCount();
    const int n = m_session.Connect();
    m_nServerCount.store(n < 0 ? 0 : n);
    if (n < 0) {
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(-1);
        return -1;
    }
    if (n == old) {
        // As many messages as rows: taken as unchanged, without reading a header.
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(n);
        return n;
    }

    const CMailArray previous = GetMails();
    ClearMails();
    for (int j = 1; j <= n; ++j) {
        ReportProgress(IDS_PROGRESS_LISTING, ListingPercent(j, n));
        CMailEntry entry;
        if (m_session.GetHeader(j, entry) <= 0) {
            ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
            m_session.Disconnect(-1);
            RestoreMails(previous);
            return -1;
        }
        {
            std::lock_guard lock(m_mutex);
            m_mails.Append(entry);
        }
        m_windows.SendMessage(m_hMainWnd.load(), WM_MAIL_ADDED, 0, 0);
    }

    ReportProgress(IDS_PROGRESS_SIZES, 90);
    {
        std::vector<std::uint32_t> sizes(static_cast<std::size_t>(n));
        if (m_session.GetSizes(sizes) == 1) {
            std::lock_guard lock(m_mutex);
            for (std::size_t i = 0; i < sizes.size() && i < m_mails.GetSize(); ++i) {
                m_mails.ElementAt(i).m_dwSize = sizes[i];
            }
        }
    }
    ReportProgress(IDS_PROGRESS_DISCONNECTING, 90);
    m_session.Disconnect(n);

    ReportProgress(IDS_PROGRESS_COMPARING, 95);
    if (HasNewMail(previous, GetMails())) {
        NotifyNewMail();
    }
    return n;
}
