#include "shell/password_prompt.h"

#include "platform/ui_services.h"
#include "settings/settings.h"

bool AskPassword(IUiServices& ui, CSettings& settings) {
    const SPasswordAnswer answer = ui.AskPassword();
    settings.m_strPassword = answer.ok ? answer.strPassword : std::string();
    settings.WriteProfile();
    return answer.ok;
}
