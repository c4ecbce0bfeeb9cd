// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mail Reader" page: the command line of the external mail reader, and the program
// started on new mail with its two switches.
#pragma once

#include <string>

#include "settings/ui/options_page.h"

class CSettings;

class CPPOpt5 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings`, which must outlive the page.
    CPPOpt5(CSettings& settings, IUiServices& ui);

    // "External Mail Reader", "Spawn Program Filename", "Spawn Program",
    // "Spawn Not On First Transfer".
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    std::string m_strReader;
    std::string m_strProgram;
    bool m_bSpawnProgram = false;
    bool m_bNotOnFirstTransfer = false;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Each replaces its whole command line, arguments included, by the chosen program. The
    // reader's Browse first offers the installed mail programs, then "Other..." for a file.
    void OnBrowseReader();
    void OnBrowseProgram();

    // Programs: the files that may be run.
    static SFileDialogRequest ProgramRequest(UINT nIDTitle);

    CSettings& m_settings;
};
