// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/email_doc.h"

#include <algorithm>

#include "mailbox/spawn_command.h"
#include "res/string_ids.h"
#include "res/string_table.h"

// Holds the mail list, the selected row and the remembered message, tells the views about changes,
// and owns the worker thread from construction to destruction. The mutex guards the list and
// selection; SetSelection and MoveSelection change them under it and tell the views only after
// releasing it, so that a view can call back into the document. When the list is replaced,
// SelectAfterCheck finds the row again from m_selectedMail, which ClearMails and RestoreMails
// leave alone. Seen marks go both to the rows and to m_memory.
CEmailDoc::CEmailDoc(IWindowSystem& windows, HWND mainWindow, IUiServices& ui,
                     IProgramStarter& starter, CPopSession& session)
    : m_windows(windows),
      m_ui(ui),
      m_starter(starter),
      m_session(session),
      m_hMainWnd(mainWindow),
      m_worker([this] { WorkerMain(); }) {}

CEmailDoc::~CEmailDoc() {
    // The exit command has to come before the join, which would otherwise wait for a thread never
    // told to stop. The thread uses this object, so it must end before the members go.
    RequestCommand(WORKER_EXIT);
    m_worker.join();
    ClearMails();
}

void CEmailDoc::AddView(IEmailView& view) {
    m_views.push_back(&view);
}

void CEmailDoc::RemoveView(IEmailView& view) {
    std::erase(m_views, &view);
}

void CEmailDoc::UpdateAllViews(std::uint16_t nHint, const CEmailHint* pHint) {
    // A copy, so that a view may add or remove views while it is told.
    const std::vector<IEmailView*> views = m_views;
    // A view removed before its turn is still told from the copy, so it has to outlive this loop.
    for (IEmailView* view : views) {
        view->OnUpdate(nHint, pHint);
    }
}

bool CEmailDoc::OnNewDocument() {
    ClearMails();
    {
        CMutexLock lock(m_mutex);
        // ClearMails keeps the remembered message; without this reset SelectAfterCheck could
        // choose a row by a message of the former document.
        m_selectedMail.reset();
    }
    UpdateAllViews(0, nullptr);
    m_bFirstTransferDone.store(false);
    SetTitle(LoadString(IDS_MAIL_NOT_CHECKED));
    return true;
}

std::string CEmailDoc::GetTitle() const {
    return m_strTitle;
}

void CEmailDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    const std::vector<IEmailView*> views = m_views;
    for (IEmailView* view : views) {
        view->OnTitleChanged(m_strTitle);
    }
}

void CEmailDoc::ClearMails() {
    CMutexLock lock(m_mutex);
    m_mails = CMailArray();
    // -1 stands for no selected row; GetSelectedNumber turns it into 0.
    m_nSelected = -1;
}

int CEmailDoc::GetMailCount() const {
    CMutexLock lock(m_mutex);
    return static_cast<int>(m_mails.GetSize());
}

CMailArray CEmailDoc::GetMails() const {
    CMutexLock lock(m_mutex);
    return m_mails;
}

void CEmailDoc::GetMailFields(int index, std::string& from, std::string& subject, std::string& date,
                              std::uint32_t& size) const {
    CMutexLock lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_mails.GetSize()) {
        // A row outside the list leaves the four outputs as the caller set them.
        return;
    }
    m_mails.At(static_cast<std::size_t>(index)).Get(from, subject, date, size);
}

int CEmailDoc::GetSelectedNumber() const {
    CMutexLock lock(m_mutex);
    return m_nSelected + 1;
}

void CEmailDoc::SetSelection(int index) {
    {
        CMutexLock lock(m_mutex);
        if (index < 0 || static_cast<std::size_t>(index) >= m_mails.GetSize()) {
            return;
        }
        m_nSelected = index;
        RememberSelectedLocked();
    }
    const CEmailHint hint;
    UpdateAllViews(static_cast<std::uint16_t>(index), &hint);
}

// The caller holds m_mutex. Equal messages are told apart by their rank: with rows A B A and row 2
// selected, nEqualBefore is 1.
void CEmailDoc::RememberSelectedLocked() {
    if (m_nSelected < 0 || static_cast<std::size_t>(m_nSelected) >= m_mails.GetSize()) {
        m_selectedMail.reset();
        return;
    }
    SSelectedMail selected{m_mails.GetAt(static_cast<std::size_t>(m_nSelected)), 0};
    // By reference: a key held down runs this for every step through a long list.
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_nSelected); ++i) {
        if (m_mails.At(i).IsSameMessage(selected.entry)) {
            ++selected.nEqualBefore;
        }
    }
    m_selectedMail = std::move(selected);
}

// Looks for the remembered message by its rank among equals: with nEqualBefore 1, rows A B A A
// give row 2, while rows B A give row 1, the last match. No match, or nothing remembered, gives
// row 0.
int CEmailDoc::SelectAfterCheck() {
    int row = 0;
    {
        CMutexLock lock(m_mutex);
        if (m_selectedMail) {
            int equal = 0;
            for (std::size_t i = 0; i < m_mails.GetSize(); ++i) {
                if (m_mails.At(i).IsSameMessage(m_selectedMail->entry)) {
                    // The n-th of equal messages is taken for the n-th, or the last there is.
                    row = static_cast<int>(i);
                    if (equal++ == m_selectedMail->nEqualBefore) {
                        break;
                    }
                }
            }
            if (equal == 0) {
                row = 0;
            }
        }
    }
    SetSelection(row);
    // Read back instead of returning `row`, because SetSelection changes nothing on an empty list:
    // with m_nSelected at -1 the result is then -1.
    return GetSelectedNumber() - 1;
}

void CEmailDoc::MoveSelection(bool bDown) {
    int selected = 0;
    {
        CMutexLock lock(m_mutex);
        const int count = static_cast<int>(m_mails.GetSize());
        // From no selection (-1) a step down lands on row 0 if there is one; at either end nothing
        // changes and the views are not told.
        if (bDown && m_nSelected < count - 1) {
            ++m_nSelected;
        } else if (!bDown && m_nSelected > 0) {
            --m_nSelected;
        } else {
            return;
        }
        selected = m_nSelected;
        RememberSelectedLocked();
    }
    const CEmailHint hint;
    UpdateAllViews(static_cast<std::uint16_t>(selected), &hint);
}

std::string CEmailDoc::ExpandSpawnCommand(const std::string& commandTemplate) const {
    return ExpandSpawnTemplate(commandTemplate, static_cast<std::uint32_t>(GetMailCount()));
}

int CEmailDoc::GetUnseenCount() const {
    CMutexLock lock(m_mutex);
    int unseen = 0;
    for (std::size_t i = 0; i < m_mails.GetSize(); ++i) {
        unseen += m_mails.At(i).m_bUnseen ? 1 : 0;
    }
    return unseen;
}

bool CEmailDoc::IsUnseen(int index) const {
    CMutexLock lock(m_mutex);
    return index >= 0 && static_cast<std::size_t>(index) < m_mails.GetSize() &&
           m_mails.At(static_cast<std::size_t>(index)).m_bUnseen;
}

void CEmailDoc::MarkAllSeen() {
    {
        CMutexLock lock(m_mutex);
        // Only rows that change are written, so that a list shared with the memory stays
        // shared when everything was seen already.
        for (std::size_t i = 0; i < m_mails.GetSize(); ++i) {
            if (m_mails.At(i).m_bUnseen) {
                m_mails.ElementAt(i).m_bUnseen = false;
            }
        }
    }
    m_memory.MarkAllSeen();
}

// Returns how many rows changed. A row given twice counts once, since its first turn clears the
// flag: {2, 2, 99} in a list of five with row 2 unseen gives 1.
int CEmailDoc::MarkSeen(const std::vector<int>& rows) {
    std::vector<std::string> uids;
    int changed = 0;
    {
        CMutexLock lock(m_mutex);
        for (const int row : rows) {
            if (row < 0 || static_cast<std::size_t>(row) >= m_mails.GetSize() ||
                !m_mails.At(static_cast<std::size_t>(row)).m_bUnseen) {
                continue;
            }
            CMailEntry& mail = m_mails.ElementAt(static_cast<std::size_t>(row));
            mail.m_bUnseen = false;
            ++changed;
            // m_memory is told by id, so a message without one is marked in the list only.
            if (!mail.m_strUid.empty()) {
                uids.push_back(mail.m_strUid);
            }
        }
    }
    if (!uids.empty()) {
        m_memory.MarkSeen(uids);
    }
    return changed;
}

// Puts back the list but no row, and does not tell the views; the remembered message stays, so
// SelectAfterCheck can find the row again.
void CEmailDoc::RestoreMails(const CMailArray& previous) {
    CMutexLock lock(m_mutex);
    m_mails = previous;
    m_nSelected = -1;
}
