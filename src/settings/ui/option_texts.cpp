// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/option_texts.h"

#include <QCoreApplication>
#include <array>

#include "platform/ui/dialog_controls.h"

namespace {

// Supplies the texts of the option pages by id: OptionText searches a small table of English texts
// and passes ids it does not find there to TableText. The table holds untranslated literals, which
// lets it be constexpr; translation happens at each lookup, so a translator installed later still
// takes effect.
struct SOptionText {
    UINT nId;
    const char* pszText;
};

// The context name in these marks must match the one OptionText passes to translate, or the
// translations are not found and the English text appears. An ampersand marks the shortcut letter,
// and %1 is left for the caller to fill in. The bare "*" is not marked for translation, so it
// normally comes back unchanged.
constexpr std::array OPTION_TEXTS = {
    SOptionText{IDS_POP_SECURITY, QT_TRANSLATE_NOOP("OptionTexts", "S&ecurity")},
    SOptionText{IDS_POP_SECURITY_NONE, QT_TRANSLATE_NOOP("OptionTexts", "None")},
    SOptionText{IDS_POP_SECURITY_STLS, QT_TRANSLATE_NOOP("OptionTexts", "STLS")},
    SOptionText{IDS_POP_SECURITY_TLS, QT_TRANSLATE_NOOP("OptionTexts", "TLS")},
    SOptionText{IDS_POP_PORT, QT_TRANSLATE_NOOP("OptionTexts", "Po&rt")},
    SOptionText{IDS_POP_PORT_DEFAULT, QT_TRANSLATE_NOOP("OptionTexts", "Default")},
    SOptionText{IDS_POP_CA_FILE, QT_TRANSLATE_NOOP("OptionTexts", "&CA File")},
    SOptionText{IDS_POP_CA_BROWSE, QT_TRANSLATE_NOOP("OptionTexts", "&Browse")},
    SOptionText{IDS_POP_CA_FILTER_NAME, QT_TRANSLATE_NOOP("OptionTexts", "Certificate Files")},
    SOptionText{IDS_POP_CA_FILTER_PATTERN, QT_TRANSLATE_NOOP("OptionTexts", "*.pem *.crt")},
    SOptionText{IDS_POP_CA_BROWSE_TITLE,
                QT_TRANSLATE_NOOP("OptionTexts", "Choose a file of certificate authorities")},
    SOptionText{IDS_POP_PASSWORD_STORE, QT_TRANSLATE_NOOP("OptionTexts", "&Keep passwords in")},
    SOptionText{IDS_POP_STORE_KEYRING, QT_TRANSLATE_NOOP("OptionTexts", "the desktop's keyring")},
    SOptionText{IDS_POP_STORE_FILE,
                QT_TRANSLATE_NOOP("OptionTexts", "the settings file, enciphered")},
    SOptionText{IDS_POP_AUTHENTICATION, QT_TRANSLATE_NOOP("OptionTexts", "Sign-&in")},
    SOptionText{IDS_POP_AUTH_AUTO,
                QT_TRANSLATE_NOOP("OptionTexts", "Automatic (the strongest the server offers)")},
    SOptionText{IDS_NOT_DESKTOP, QT_TRANSLATE_NOOP("OptionTexts", "&Desktop Notification")},
    SOptionText{
        IDS_OPT_NOT_STORED,
        QT_TRANSLATE_NOOP("OptionTexts",
                          "The settings were not all stored: %1. They are kept for the next try.")},
    SOptionText{IDS_DLG_ALL_FILES_NAME, QT_TRANSLATE_NOOP("OptionTexts", "All files")},
    SOptionText{IDS_DLG_ALL_FILES_PATTERN, "*"},
    SOptionText{IDS_DLG_WHATS_THIS, QT_TRANSLATE_NOOP("OptionTexts", "&What's This?")},
};

}  // namespace

QString OptionText(UINT id) {
    for (const SOptionText& entry : OPTION_TEXTS) {
        // The first match wins, so a second row for the same id would never be used. A row here
        // also takes precedence over a text that TableText may hold for that id.
        if (entry.nId == id) {
            return QCoreApplication::translate("OptionTexts", entry.pszText);
        }
    }
    return TableText(id);
}
