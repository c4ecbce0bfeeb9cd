// SPDX-License-Identifier: GPL-3.0-or-later
// The "Notify" page: the wave file played on new mail (with Play to hear it and Browse to
// choose it), the speaker beep, the message box and the desktop notification.
#pragma once

#include <string>

#include "settings/ui/options_page.h"

class CSettings;

class CPPOpt3 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings`, which must outlive the page.
    CPPOpt3(CSettings& settings, IUiServices& ui);

    // "Wave Filename", "Speaker Beep", "Play Wave", "Message Box", "Desktop Notification".
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    std::string m_strWaveFilename;
    bool m_bSpeakerBeep = false;
    bool m_bPlayWave = false;
    bool m_bMessageBox = false;
    bool m_bDesktopNotification = false;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Plays the file named in the edit box now, waiting for the sound to end, whatever
    // "Play Wave" says; "Sound could not be played succesfully" when it fails.
    void OnPlay();
    void OnBrowse();

    CSettings& m_settings;
};
