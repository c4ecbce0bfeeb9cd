// SPDX-License-Identifier: GPL-3.0-or-later
// Telling the user about new mail: wave, beep, the spawned program, the desktop notification
// and the message box, each switched by its own setting.
#include <string>
#include <vector>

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

// The most new messages the desktop notification names one by one.
constexpr std::size_t NAMED_NEW_MAX = 5;

std::string WithCount(UINT id, std::size_t count) {
    std::string text = LoadString(id);
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(count));
    }
    return text;
}

// `text` from a header with every C0 control and DEL written as "\xNN": a NUL would keep the
// notification from being sent at all (neither a program's argument nor a D-Bus string can
// hold one), and the others have no business in a pop-up.
std::string NotificationField(const std::string& text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += DIGITS[byte >> 4];
            shown += DIGITS[byte & 0xFu];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

std::string NewMailNotificationText(const CMailArray& mails) {
    // The rows themselves, not copies: a first check may find the whole box new.
    std::vector<const CMailEntry*> fresh;
    for (std::size_t i = 0; i < mails.GetSize(); ++i) {
        if (mails.At(i).m_bNew) {
            fresh.push_back(&mails.At(i));
        }
    }
    std::string text = fresh.size() == 1 ? LoadString(IDS_ONE_NEW_MESSAGE)
                                         : WithCount(IDS_N_NEW_MESSAGES, fresh.size());
    for (std::size_t i = 0; i < fresh.size() && i < NAMED_NEW_MAX; ++i) {
        text += "\n" + NotificationField(fresh[i]->m_strFrom) + ": " +
                NotificationField(fresh[i]->m_strSubject);
    }
    if (fresh.size() > NAMED_NEW_MAX) {
        text += "\n" + WithCount(IDS_AND_MORE, fresh.size() - NAMED_NEW_MAX);
    }
    return text;
}

bool CEmailDoc::NotifyNewMail() {
    const SCommandSettings& settings = m_settings;

    if (settings.m_bPlayWave) {
        // A sound that is missing or cannot be played is no reason to bother the user.
        if (const auto wave = ResolveWaveFile(settings.m_strWaveFilename)) {
            m_ui.PlayWave(wave->string(), false);
        }
    }

    if (settings.m_bSpeakerBeep) {
        m_ui.Beep();
    }

    // The first transfer's backlog is skipped only where there is one: a remembered mailbox
    // announces nothing that an earlier run announced, so all it finds is new.
    const bool bSkipBacklog = settings.m_bSpawnNotOnFirstTransfer &&
                              !settings.m_bRememberSeenMail && !m_bFirstTransferDone.load();
    if (bSkipBacklog || !settings.m_bSpawnProgram) {
        m_bFirstTransferDone.store(true);
    } else {
        const std::string command = ExpandSpawnCommand(settings.m_strSpawnProgramFilename);
        if (m_starter.StartProgram(command) != 0 && settings.m_bMessageBoxOnErrors) {
            m_ui.MessageBox(LoadString(IDS_ERR_SPAWN), MB_OK, NOTIFY_HELP_CONTEXT);
        }
    }

    if (settings.m_bDesktopNotification) {
        return m_ui.ShowDesktopNotification(LoadString(IDS_NEW_MAIL),
                                            NewMailNotificationText(GetMails()));
    }
    return true;
}

void CEmailDoc::ShowNewMailBox() {
    m_ui.MessageBox(LoadString(IDS_NEW_MAIL), MB_OK, NOTIFY_HELP_CONTEXT);
}
