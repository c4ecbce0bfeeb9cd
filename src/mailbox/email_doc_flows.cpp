// SPDX-License-Identifier: GPL-3.0-or-later
// The bodies of WORKER_VIEW and WORKER_DELETE: find the selected message again in a new
// conversation, then fetch or delete it.
#include <optional>

#include "mail/locate.h"
#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "mailbox/fetched_text.h"
#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

namespace {

// Progress at which every flow disconnects.
constexpr int DISCONNECT_PERCENT = 95;

}  // namespace

std::optional<CMailEntry> CEmailDoc::EntryAt(int index) const {
    CMutexLock lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_mails.GetSize()) {
        return std::nullopt;
    }
    return m_mails.GetAt(static_cast<std::size_t>(index));
}

int CEmailDoc::LocateOnServer(const CMailEntry& entry, int index, int& count) {
    ReportProgress(IDS_PROGRESS_CONNECTING, 0);
    count = m_session.Connect();
    if (count < 0) {
        ReportProgress(IDS_PROGRESS_DISCONNECTING, DISCONNECT_PERCENT);
        m_session.Disconnect(-1);
        return -1;
    }
    int number = LOCATE_NO_IDS;
    if (m_settings.m_bRememberSeenMail && !entry.m_strUid.empty()) {
        number = LocateById(m_session, entry.m_strUid, index, count);
    }
    if (number == LOCATE_NO_IDS) {
        number = Locate(m_session, entry, index, count);
    }
    if (number <= 0) {
        ReportProgress(IDS_PROGRESS_DISCONNECTING, DISCONNECT_PERCENT);
        m_session.Disconnect(-1);
        if (number == 0) {
            RemoveGoneRow(index, entry);
            ShowNotFound();
        }
        return -1;
    }
    return number;
}

void CEmailDoc::RemoveGoneRow(int index, const CMailEntry& entry) {
    CMutexLock lock(m_mutex);
    const auto row = static_cast<std::size_t>(index);
    if (index < 0 || row >= m_mails.GetSize() || !m_mails.At(row).IsSameMessage(entry)) {
        return;
    }
    m_mails.RemoveAt(row);
    RememberSelectedLocked();
}

void CEmailDoc::ShowNotFound() {
    m_ui.MessageBox(LoadString(IDS_ERR_NOT_FOUND), MB_OK, 0);
}

int CEmailDoc::ViewMail() {
    const int q = m_nJobNumber - 1;
    const std::optional<CMailEntry> entry = EntryAt(q);
    if (!entry) {
        // The row went away since the request: nothing to look for on the server.
        ShowNotFound();
        return 0;
    }
    int count = 0;
    const int number = LocateOnServer(*entry, q, count);
    if (number < 0) {
        return 0;
    }

    SQuickViewFields fields;
    GetMailFields(q, fields.strFrom, fields.strSubject, fields.strDate, fields.dwSize);
    ReportProgress(IDS_PROGRESS_DOWNLOADING, 30);
    std::string text;
    const int result = m_session.FetchMessage(number, text, fields.dwSize);
    ReportProgress(IDS_PROGRESS_DISCONNECTING, DISCONNECT_PERCENT);
    m_session.Disconnect(count);

    // Shown whatever the fetch gave: after a failure the user sees what did arrive.
    SFetchedParts parts = SplitFetchedText(text);
    fields.strHeader = std::move(parts.strHeader);
    fields.strBody = std::move(parts.strBody);
    SReadableMessage readable = ReadableFetchedText(text, fields.dwSize);
    fields.strReaderHeader = std::move(readable.strHeader);
    fields.strReaderText = std::move(readable.strText);
    m_ui.RunQuickViewDialog(fields);
    return result;
}

int CEmailDoc::DeleteMail() {
    const int q = m_nJobNumber - 1;
    SDeleteDialogFields fields;
    GetMailFields(q, fields.strFrom, fields.strSubject, fields.strDate, fields.dwSize);
    if (m_ui.RunDeleteDialog(fields) != IDYES) {
        // Declined: no connection, and the frame must not report a failed delete.
        m_session.MarkCancelled();
        return 0;
    }
    const std::optional<CMailEntry> entry = EntryAt(q);
    if (!entry) {
        ShowNotFound();
        return 0;
    }
    int count = 0;
    const int number = LocateOnServer(*entry, q, count);
    if (number < 0) {
        return 0;
    }

    ReportProgress(IDS_PROGRESS_DELETING, 90);
    const int deleted = m_session.DeleteMessage(number);
    ReportProgress(IDS_PROGRESS_DISCONNECTING, DISCONNECT_PERCENT);
    // QUIT is what makes the server carry the deletion out, so only its accepted reply counts
    // as done; after a Stop it is not sent and the server keeps the message, so the row stays
    // and no success is claimed.
    bool bRemoved = false;
    if (deleted == 1) {
        bRemoved = m_session.DisconnectAfterDelete(count);
    } else {
        m_session.Disconnect(count);
    }
    if (m_session.IsCancelled()) {
        return 0;
    }

    if (bRemoved) {
        CMutexLock lock(m_mutex);
        if (static_cast<std::size_t>(q) < m_mails.GetSize()) {
            // The later rows move up, as the server renumbers its messages.
            m_mails.RemoveAt(static_cast<std::size_t>(q));
            // The message that took the deleted one's row is the one selected now.
            RememberSelectedLocked();
        }
    }
    return bRemoved ? 1 : 0;
}
