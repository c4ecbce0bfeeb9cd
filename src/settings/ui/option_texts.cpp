// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/option_texts.h"

#include <array>

#include "platform/ui/dialog_controls.h"

namespace {

struct SOptionText {
    UINT nId;
    const char* pszText;
};

constexpr std::array OPTION_TEXTS = {
    SOptionText{IDS_POP_SECURITY, "S&ecurity"},
    SOptionText{IDS_POP_SECURITY_NONE, "None"},
    SOptionText{IDS_POP_SECURITY_STLS, "STLS"},
    SOptionText{IDS_POP_SECURITY_TLS, "TLS"},
    SOptionText{IDS_POP_PORT, "Po&rt"},
    SOptionText{IDS_POP_PORT_DEFAULT, "Default"},
    SOptionText{IDS_POP_CA_FILE, "&CA File"},
    SOptionText{IDS_POP_CA_BROWSE, "&Browse"},
    SOptionText{IDS_POP_CA_FILTER_NAME, "Certificate Files"},
    SOptionText{IDS_POP_CA_FILTER_PATTERN, "*.pem *.crt"},
    SOptionText{IDS_POP_CA_BROWSE_TITLE, "Choose a file of certificate authorities"},
    SOptionText{IDS_POP_PASSWORD_STORE, "&Keep passwords in"},
    SOptionText{IDS_POP_STORE_KEYRING, "the desktop's keyring"},
    SOptionText{IDS_POP_STORE_FILE, "the settings file, enciphered"},
    SOptionText{IDS_POP_AUTHENTICATION, "Sign-&in"},
    SOptionText{IDS_POP_AUTH_AUTO, "Automatic (the strongest the server offers)"},
    SOptionText{IDS_NOT_DESKTOP, "&Desktop Notification"},
    SOptionText{IDS_OPT_NOT_STORED,
                "The settings were not all stored: %1. They are kept for the next try."},
    SOptionText{IDS_DLG_ALL_FILES_NAME, "All files"},
    SOptionText{IDS_DLG_ALL_FILES_PATTERN, "*"},
    SOptionText{IDS_DLG_WHATS_THIS, "&What's This?"},
};

}  // namespace

QString OptionText(UINT id) {
    for (const SOptionText& entry : OPTION_TEXTS) {
        if (entry.nId == id) {
            return QString::fromUtf8(entry.pszText);
        }
    }
    return TableText(id);
}
