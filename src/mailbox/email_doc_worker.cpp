// SPDX-License-Identifier: GPL-3.0-or-later
// The worker side of the document: the command loop and the frame around each command body.
#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "platform/messages.h"
#include "settings/settings.h"

// Queues mailbox commands for a worker loop and frames the running of each one. RequestCommand
// stores the command, its row number and a copy of the settings under m_workerMutex, then raises
// m_bWake. WorkerMain wakes, moves the copy into m_settings and the number into m_nJobNumber,
// which the command bodies read, and hands the matching body to RunCommand, which sends the result
// to the main window.
SCommandSettings CommandSettingsOf(const CSettings& settings) {
    SCommandSettings copy;
    copy.account = MailboxAccountOf(settings);
    copy.m_bRememberSeenMail = settings.m_bRememberSeenMail;
    copy.m_bPlayWave = settings.m_bPlayWave;
    copy.m_strWaveFilename = settings.m_strWaveFilename;
    copy.m_bSpeakerBeep = settings.m_bSpeakerBeep;
    copy.m_bMessageBox = settings.m_bMessageBox;
    copy.m_bMessageBoxOnErrors = settings.m_bMessageBoxOnErrors;
    copy.m_bDesktopNotification = settings.m_bDesktopNotification;
    copy.m_bSpawnProgram = settings.m_bSpawnProgram;
    copy.m_bSpawnNotOnFirstTransfer = settings.m_bSpawnNotOnFirstTransfer;
    copy.m_strSpawnProgramFilename = settings.m_strSpawnProgramFilename;
    return copy;
}

bool CEmailDoc::RequestCheck() {
    RequestCommand(WORKER_CHECK);
    return true;
}

void CEmailDoc::RequestView() {
    RequestCommand(WORKER_VIEW, GetSelectedNumber());
}

void CEmailDoc::RequestDelete() {
    RequestCommand(WORKER_DELETE, GetSelectedNumber());
}

void CEmailDoc::RequestCommand(int command, int number) {
    // Cleared here rather than when the worker wakes: a Stop pressed before the worker got
    // going must still cancel the command it was meant for.
    if (command != WORKER_EXIT) {
        m_session.ClearCancel();
    }
    {
        CMutexLock lock(m_workerMutex);
        if (command != WORKER_EXIT) {
            const CSettings& settings = GetSettings();
            m_session.UseSettings(settings);
            m_requestedSettings = CommandSettingsOf(settings);
        }
        if (command == WORKER_VIEW) {
            m_nViewNumber = number;
        } else if (command == WORKER_DELETE) {
            m_nDeleteNumber = number;
        }
        // There is one command slot and no queue, so a request made before the worker picks up the
        // previous one replaces it.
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
    // False means an earlier report has not been taken yet, and the Take that collects it returns
    // this addition as well, so a second message would be superfluous.
    if (bTell) {
        m_windows.PostMessage(m_hMainWnd.load(), WM_LISTING_REPORT, 0, 0);
    }
}

void CEmailDoc::WorkerMain() {
    for (;;) {
        {
            CMutexLock lock(m_workerMutex);
            // Waiting on the flag rather than on the bare notification covers a request made while
            // the worker was busy, as well as a spurious wakeup.
            m_workerMutex.Wait(m_cvWorker, [this]() REQUIRES(m_workerMutex) { return m_bWake; });
            m_bWake = false;
            // The body works on this copy, so a settings change made while it runs takes effect
            // with the next request.
            m_settings = m_requestedSettings;
            m_nJobNumber = m_nCommand.load() == WORKER_VIEW ? m_nViewNumber : m_nDeleteNumber;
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
        // A request that arrived while the body ran has set m_bWake and stored its command.
        // Clearing the command then would lose it, so it is left for the next pass, which does not
        // wait.
        if (!m_bWake) {
            m_nCommand.store(0);
        }
    }
}

void CEmailDoc::RunCommand(int (CEmailDoc::*body)(), UINT doneMessage) {
    const HWND mainWindow = m_hMainWnd.load();
    // The timer spans just the body and is killed before the done message goes out.
    m_windows.SetTimer(mainWindow, TIMER_PROGRESS, PROGRESS_TIMER_MS);
    const int result = (this->*body)();
    m_windows.KillTimer(mainWindow, TIMER_PROGRESS);
    // The result travels sign-extended, so a handler reading it as an int sees -1 as -1.
    m_windows.SendMessage(mainWindow, doneMessage, static_cast<WPARAM>(static_cast<LPARAM>(result)),
                          0);
    m_startingMailbox = SStoredMailbox();
}
