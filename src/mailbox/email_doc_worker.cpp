// SPDX-License-Identifier: GPL-3.0-or-later
// The worker side of the document: the command loop and the frame around each command body.
#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "platform/messages.h"

bool CEmailDoc::RequestCheck() {
    RequestCommand(WORKER_CHECK);
    return true;
}

void CEmailDoc::RequestView() {
    m_nViewNumber = GetSelectedNumber();
    RequestCommand(WORKER_VIEW);
}

void CEmailDoc::RequestDelete() {
    m_nDeleteNumber = GetSelectedNumber();
    RequestCommand(WORKER_DELETE);
}

void CEmailDoc::RequestCommand(int command) {
    // Cleared here rather than when the worker wakes: a Stop pressed before the worker got
    // going must still cancel the command it was meant for.
    if (command != WORKER_EXIT) {
        m_session.ClearCancel();
    }
    {
        CMutexLock lock(m_workerMutex);
        m_nCommand.store(command);
        m_bWake = true;
    }
    m_cvWorker.notify_one();
}

void CEmailDoc::ReportProgress(UINT id, int percent) {
    m_windows.SendMessage(m_hMainWnd.load(), WM_SHOW_PROGRESS, id, percent);
}

void CEmailDoc::ReportListingProgress(UINT id, int percent) {
    AnnounceListingReport(m_listingReports.AddProgress(id, percent));
}

void CEmailDoc::ReportRowAdded() {
    AnnounceListingReport(m_listingReports.AddRow());
}

void CEmailDoc::AnnounceListingReport(bool bTell) {
    if (bTell) {
        m_windows.PostMessage(m_hMainWnd.load(), WM_LISTING_REPORT, 0, 0);
    }
}

void CEmailDoc::WorkerMain() {
    for (;;) {
        {
            CMutexLock lock(m_workerMutex);
            m_workerMutex.Wait(m_cvWorker, [this]() REQUIRES(m_workerMutex) { return m_bWake; });
            m_bWake = false;
        }
        const int command = m_nCommand.load();
        switch (command) {
            case WORKER_CHECK:
                RunCommand(&CEmailDoc::CheckMail, WM_CHECK_DONE);
                break;
            case WORKER_VIEW:
                RunCommand(&CEmailDoc::ViewMail, WM_VIEW_DONE);
                break;
            case WORKER_DELETE:
                RunCommand(&CEmailDoc::DeleteMail, WM_DELETE_DONE);
                break;
            case WORKER_EXIT:
                m_nCommand.store(0);
                return;
            default:
                break;
        }
        CMutexLock lock(m_workerMutex);
        if (!m_bWake) {
            m_nCommand.store(0);
        }
    }
}

void CEmailDoc::RunCommand(int (CEmailDoc::*body)(), UINT doneMessage) {
    const HWND mainWindow = m_hMainWnd.load();
    m_windows.SetTimer(mainWindow, TIMER_PROGRESS, PROGRESS_TIMER_MS);
    const int result = (this->*body)();
    m_windows.KillTimer(mainWindow, TIMER_PROGRESS);
    // The result travels sign-extended, so a handler reading it as an int sees -1 as -1.
    m_windows.SendMessage(mainWindow, doneMessage, static_cast<WPARAM>(static_cast<LPARAM>(result)),
                          0);
    m_startingMailbox = SStoredMailbox();
}
