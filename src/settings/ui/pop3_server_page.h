// SPDX-License-Identifier: GPL-3.0-or-later
// The "POP3 Server" page: login, password and server, the secure connection, and when the
// password is asked for and kept.
#pragma once

#include <string>

#include "settings/ui/options_page.h"

class CSettings;

class CPPOpt2 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings`, which must outlive the page.
    CPPOpt2(CSettings& settings, IUiServices& ui);

    // "User Name", the POP3 "Password", "Server Name", "Security", "Port", "CA File",
    // "Always Ask Password", "Ask Password at Startup", "Save Password", "Authentication".
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    std::string m_strLogin;
    std::string m_strPassword;
    std::string m_strServerName;
    int m_nSecurity = 0;
    int m_nPort = 0;
    std::string m_strCaFile;
    bool m_bAskAlways = false;
    bool m_bAskAtStartup = false;
    bool m_bSavePassword = false;
    int m_nPasswordStore = 0;   // 0 the keyring, 1 the settings file
    int m_nAuthentication = 0;  // the index of "Authentication" among its choices

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnBrowseCaFile();

    CSettings& m_settings;
};
