// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program icon, the program line with the version, a line saying what
// the program is, its licence, the project's address and the libraries it was built with.
#pragma once

#include <QDialog>
#include <string>

// The application name, " for Linux v" and `version`: "Larkbell for Linux v1.20".
std::string AboutProgramLine(const std::string& version);

class CAboutDlg final : public QDialog {
public:
    // The box for the program's `version` text (GetVersionText) and its `libraries`
    // (LibrariesText; empty: no such line). `parent` may be null. The program line is
    // control IDC_ABOUT_PROGRAM; the licence, address and libraries lines are the labels
    // named "aboutLicence", "aboutHomePage" and "aboutLibraries".
    explicit CAboutDlg(const std::string& version, const std::string& libraries = {},
                       QWidget* parent = nullptr);
};
