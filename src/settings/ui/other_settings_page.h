// SPDX-License-Identifier: GPL-3.0-or-later
// The "Other Settings" page: the activity log (on or off, verbose, its file, emptied with
// Reset log), the error message boxes, closing to the tray and starting at login.
#pragma once

#include <string>

#include "settings/ui/options_page.h"

class CSettings;

class CPPOpt4 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings`, which must outlive the page.
    CPPOpt4(CSettings& settings, IUiServices& ui);

    // "Filename", "Logging", "Message Box On Errors", "Verbose", "Close To Tray"; and the
    // profile's autostart entry written or removed when "Start at login" changed.
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    std::string m_strLogFilename;
    bool m_bLogging = false;
    bool m_bMessageBoxOnErrors = false;
    bool m_bVerbose = false;
    bool m_bCloseToTray = false;
    bool m_bStartAtLogin = false;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Empties the file named in the edit box now (not the committed one), whether or not
    // logging is on; "Error: could not open logfile" when it cannot be opened. Not a change
    // of the page.
    void OnResetLog();
    void OnBrowse();

    CSettings& m_settings;
};
