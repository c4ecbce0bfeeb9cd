// SPDX-License-Identifier: GPL-3.0-or-later
// The "Checking" page: checking at start-up, starting hidden, and automatic checking with its
// interval in minutes and seconds; while automatic checking is off, a line says so plainly.
#pragma once

#include "settings/ui/options_page.h"

class CSettings;
class QLabel;

// The limits of the interval's two boxes; 60 seconds is allowed, not only 0 to 59.
inline constexpr int INTERVAL_MINUTES_MAX = 1000;
inline constexpr int INTERVAL_SECONDS_MAX = 60;

class CPPOpt1 final : public COptionsPage {
public:
    // Copies the page's settings out of `settings`, which must outlive the page: the minutes
    // and seconds are the quotient and the remainder of "Update Interval" by 60.
    CPPOpt1(CSettings& settings, IUiServices& ui);

    // "Check On Startup", "Auto Notify", "Start Hidden", "Remember Seen Mail", and minutes ×
    // 60 + seconds as "Update Interval".
    void Commit() override;
    std::span<const SControlHelp> ControlHelpTable() const override;

    // The line saying that automatic checking is off, shown while its box is not checked.
    QLabel& AutoOffNote() const { return *m_pAutoOffNote; }

    bool m_bCheckOnStartup = false;
    bool m_bAutoNotify = false;
    int m_nMinutes = 0;
    int m_nSeconds = 0;
    bool m_bStartHidden = false;
    bool m_bRememberSeenMail = false;

protected:
    // The minutes are checked before the seconds are taken.
    void DoDataExchange(CDataExchange& dx) override;

private:
    CSettings& m_settings;
    QLabel* m_pAutoOffNote = nullptr;
};
