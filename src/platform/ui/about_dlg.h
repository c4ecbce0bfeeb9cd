// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program icon, the program line with the version, and a line saying what
// the program is.
#pragma once

#include <QDialog>
#include <string>

// The application name, " for Linux v" and `version`: "Larkbell for Linux v1.20".
std::string AboutProgramLine(const std::string& version);

class CAboutDlg final : public QDialog {
public:
    // The box for the program's `version` text (GetVersionText). `parent` may be null. The
    // program line is control IDC_ABOUT_PROGRAM.
    explicit CAboutDlg(const std::string& version, QWidget* parent = nullptr);
};
