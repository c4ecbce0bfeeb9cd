// The program's version as the About box and --version show it.
#pragma once

#include <string>

// "major.minor" with two digits of minor version, "1.20" for this release.
std::string GetVersionText();

// The About box's program line: the application name, " for Windows NT v" and the version,
// "Larkbell for Windows NT v1.20".
std::string AboutProgramLine();
