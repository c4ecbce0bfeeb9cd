#include "shell/password_prompt.h"

#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"

bool AskPassword(IUiServices& ui, CSettings& settings) {
    SPasswordAnswer answer = ui.AskPassword();
    while (answer.ok && HasLineBreakOrNul(answer.strPassword)) {
        ui.MessageBox(LoadString(IDS_ERR_LINE_BREAK), MB_OK | MB_ICONEXCLAMATION, 0);
        answer = ui.AskPassword();
    }
    settings.m_strPassword = answer.ok ? answer.strPassword : std::string();
    settings.WriteProfile();
    return answer.ok;
}
