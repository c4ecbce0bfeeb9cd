// SPDX-License-Identifier: GPL-3.0-or-later
// The window lives in a program of its own, so that the terminal commands start without
// loading Qt Gui, Widgets, Multimedia or the print support. `larkbell` replaces itself with
// that program when the window is asked for.
#pragma once

#include <filesystem>
#include <string>

// Where the window program is for the program running at `self`: beside it (a build folder)
// or at `relativeInstallPath` from its folder (an installation); empty when neither exists.
std::filesystem::path FindWindowProgram(const std::filesystem::path& self,
                                        const std::string& relativeInstallPath);

// Replaces this process with the window program found for /proc/self/exe, handing it the
// same arguments. Returns only when that failed, after saying why on standard error; the
// process's exit status then.
int ExecWindowProgram(char** argv, const std::string& relativeInstallPath);
