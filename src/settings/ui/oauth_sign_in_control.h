// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in OAuth 2.0 sign-in on the "POP3 Server" page: the "Sign In..." button and the
// line beside it that says whether the profile keeps a sign-in. The sign-in runs beside the
// sheet while a small window waits for the browser and lets the user stop it.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/window_types.h"

class CSettings;
class IUiServices;

inline constexpr UINT IDC_POP_SIGN_IN = 10067;
inline constexpr unsigned SIGN_IN_HELP_TOPIC = 1012;

class COAuthSignInControl final : public QWidget {
    Q_OBJECT
public:
    // The user and server names as the page's fields hold them now.
    struct SAccountFields {
        std::string strUser;
        std::string strServer;
    };
    using AccountFields = std::function<SAccountFields()>;

    // `settings` and `ui` must outlive the control.
    COAuthSignInControl(CSettings& settings, IUiServices& ui, AccountFields fields);

    // What the button does: asks for the [OAuth] "Client ID" when the provider has none,
    // signs in in the browser and, when that worked, keeps the refresh token in the
    // profile's password store at once (the sign-in is done, whatever becomes of the sheet)
    // and its access token for the checks. A failure is said in a message box. True when
    // signed in.
    bool SignIn();

private:
    void ShowState();
    // Asks for the client id; false when the user gave none.
    bool AskClientId();

    CSettings& m_settings;
    IUiServices& m_ui;
    AccountFields m_fields;
    QPushButton* m_pButton;
    QLabel* m_pState;
};
