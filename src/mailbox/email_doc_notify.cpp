// Telling the user about new mail: wave, beep, the spawned program, the desktop notification
// and the message box, each switched by its own setting.
#include <string>

#include "mailbox/data_files.h"
#include "mailbox/email_doc.h"
#include "platform/program_starter.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

namespace {

// The help context of the notification's message boxes.
constexpr unsigned NOTIFY_HELP_CONTEXT = 1;

// "<n> Messages in Box", then the sender and the subject of the newest message.
std::string DesktopNotificationText(int count, const std::string& from,
                                    const std::string& subject) {
    std::string text;
    if (count == 0) {
        text = LoadString(IDS_NO_MESSAGES);
    } else if (count == 1) {
        text = LoadString(IDS_ONE_MESSAGE);
    } else {
        text = LoadString(IDS_N_MESSAGES);
        if (const std::size_t at = text.find("%d"); at != std::string::npos) {
            text.replace(at, 2, std::to_string(count));
        }
    }
    text += "\n" + LoadString(IDS_DLG_MAIL_FROM) + " " + from;
    text += "\n" + LoadString(IDS_DLG_MAIL_SUBJECT) + " " + subject;
    return text;
}

}  // namespace

void CEmailDoc::NotifyNewMail() {
    const CSettings& settings = GetSettings();

    if (settings.m_bPlayWave) {
        // A sound that is missing or cannot be played is no reason to bother the user.
        if (const auto wave = ResolveWaveFile(settings.m_strWaveFilename)) {
            m_ui.PlayWave(wave->string(), false);
        }
    }

    if (settings.m_bSpeakerBeep) {
        m_ui.Beep();
    }

    if ((!m_bFirstTransferDone.load() && settings.m_bSpawnNotOnFirstTransfer) ||
        !settings.m_bSpawnProgram) {
        m_bFirstTransferDone.store(true);
    } else {
        const std::string command = ExpandSpawnCommand(settings.m_strSpawnProgramFilename);
        if (m_starter.StartProgram(command) != 0 && settings.m_bMessageBoxOnErrors) {
            m_ui.MessageBox(LoadString(IDS_ERR_SPAWN), MB_OK, NOTIFY_HELP_CONTEXT);
        }
    }

    if (settings.m_bDesktopNotification) {
        const CMailArray mails = GetMails();
        std::string from;
        std::string subject;
        if (mails.GetSize() != 0) {
            const CMailEntry newest = mails.GetAt(mails.GetSize() - 1);
            from = newest.m_strFrom;
            subject = newest.m_strSubject;
        }
        m_ui.ShowDesktopNotification(
            LoadString(IDS_NEW_MAIL),
            DesktopNotificationText(static_cast<int>(mails.GetSize()), from, subject));
    }

    if (settings.m_bMessageBox) {
        m_ui.MessageBox(LoadString(IDS_NEW_MAIL), MB_OK, NOTIFY_HELP_CONTEXT);
    }
}
