// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/password_prompt.h"

#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"

namespace {

// "user@server", or whichever of the two is set.
std::string AccountName(const CSettings& settings) {
    // When one part is empty the sum is just the other part, so no stray "@" appears; with both
    // empty the name is empty.
    if (settings.m_strUserName.empty() || settings.m_strServerName.empty()) {
        return settings.m_strUserName + settings.m_strServerName;
    }
    return settings.m_strUserName + "@" + settings.m_strServerName;
}

}  // namespace

bool AskPassword(IUiServices& ui, CSettings& settings) {
    SPasswordAnswer answer = ui.AskPasswordFor(AccountName(settings));
    // Cancel ends the loop as well as acceptable text does, so a refused answer can still be
    // abandoned at the next prompt.
    while (answer.ok && HasControlCharacter(answer.strPassword)) {
        ui.MessageBox(LoadString(IDS_ERR_LINE_BREAK), MB_OK | MB_ICONEXCLAMATION, 0);
        answer = ui.AskPasswordFor(AccountName(settings));
    }
    settings.m_strPassword = answer.ok ? answer.strPassword : std::string();
    settings.WriteProfile();
    return answer.ok;
}

bool AskSignInPassword(IUiServices& ui, CSettings& settings) {
    SPasswordAnswer answer = ui.AskPasswordToSave(AccountName(settings), settings.m_bSavePassword);
    while (answer.ok && HasControlCharacter(answer.strPassword)) {
        ui.MessageBox(LoadString(IDS_ERR_LINE_BREAK), MB_OK | MB_ICONEXCLAMATION, 0);
        // The retry starts from the box state just given, not from the settings, so a changed tick
        // survives a refused password.
        answer = ui.AskPasswordToSave(AccountName(settings), answer.bSave);
    }
    // Leaving before the first assignment keeps the old password, the save flag and the stored
    // profile as they were.
    if (!answer.ok) {
        return false;
    }
    settings.m_strPassword = answer.strPassword;
    settings.m_bSavePassword = answer.bSave;
    settings.WriteProfile();
    return true;
}
