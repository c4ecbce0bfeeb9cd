// SPDX-License-Identifier: GPL-3.0-or-later
// The "Remote Access" page: whether checks watch the network connection, dial when it is
// down and ask before hanging up, the interval between checks while offline, and the
// connection to dial, chosen from the dial-up service's entries, with the service's dialogs
// for a new or changed entry and the login of the dial. The sheet has it only when the
// dial-up service is bound.
#pragma once

#include <cstdint>
#include <string>

#include "dialup/ras_link.h"
#include "settings/ui/options_page.h"
#include "settings/ui/ps_options.h"

class CSettings;
class QCheckBox;
class QComboBox;
class QEvent;
class QLineEdit;
class QShowEvent;

class CPPOpt6 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings` and lists the entries of `link`; both must
    // outlive the page.
    CPPOpt6(CSettings& settings, IUiServices& ui, IRasLink& link);

    // "Ask Disconnect", "Monitor", "Dial-Up Interval", "Dial-In", "Service Name".
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    // Empties the entry list and fills it with the service's entries, sorted without regard
    // to letter case, then selects the one named m_strService in any case (none when it is
    // missing). A failing service leaves the list empty.
    void FillEntries();

    // "Dial In" is enabled while "Monitor" is checked on the screen; "Ask for
    // Disconnection", the interval and the entry list while both are.
    void EnableControls();

    QLineEdit* m_editInterval = nullptr;
    QCheckBox* m_btnMonitor = nullptr;
    QCheckBox* m_btnDialIn = nullptr;
    QCheckBox* m_btnAskDisconnect = nullptr;
    QComboBox* m_comboEntries = nullptr;
    std::string m_strService;
    bool m_bAskDisconnect = false;
    bool m_bDialIn = false;
    bool m_bMonitor = false;
    std::uint32_t m_nInterval = 0;  // minutes

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // Becoming the page on display.
    void showEvent(QShowEvent* event) override;
    // The sheet's window active again after the connection editor was started for a new
    // entry: the list is read again, since the editor runs beside the program.
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void AddSortedEntry(const QString& name);
    void OnNewEntry();
    void OnEditEntry();
    void OnLogOnAs();
    // Tells the user when the connection editor did not start (`result` not 0).
    void ReportEditorStart(DWORD result);

    CSettings& m_settings;
    IRasLink& m_link;
    bool m_bRefillOnReturn = false;
};

// Makes the page for the options sheet, on `link`, which must outlive every sheet.
CPSOptions::PageFactory RemoteAccessPageFactory(IRasLink& link);
