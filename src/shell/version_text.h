// SPDX-License-Identifier: GPL-3.0-or-later
// The program's version as the About box and --version show it.
#pragma once

#include <string>

// "major.minor" with two digits of minor version, "1.20" for this release.
std::string GetVersionText();

// The libraries the program was built with and their versions, the Qt that runs it when that
// differs: "Qt 6.4.2, GMime 3.2.13, ...".
std::string LibrariesText();
