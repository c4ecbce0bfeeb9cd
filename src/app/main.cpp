// SPDX-License-Identifier: GPL-3.0-or-later
// Larkbell: picks the front end for the command line and runs it. This program links only
// Qt Core and SQLite; the window is a program of its own that it starts in its place, and
// what needs GMime, OpenSSL, QtKeychain or Qt DBus is in modules opened when first needed.
#include <QtGlobal>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "res/translation.h"
#include "settings/password_cipher.h"
#include "shell/command_line.h"
#include "shell/config_command.h"

#if LARKBELL_HAVE_WINDOW_PROGRAM
#include "app/window_program.h"
#endif

int main(int argc, char** argv) {
    LimitSecureMemoryPool();
    LoadTranslation(TranslationFolder());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const SCommandLine line = ParseCommandLine(arguments);
    if (!line.strError.empty()) {
        std::cerr << "larkbell: " << line.strError << "\n"
                  << Translate("Terminal", QT_TRANSLATE_NOOP("Terminal", "Try `larkbell --help`."))
                  << "\n";
        return EXIT_USAGE;
    }
    if (line.command == ECommand::Window) {
#if LARKBELL_HAVE_WINDOW_PROGRAM
        return ExecWindowProgram(argv, LARKBELL_WINDOW_PROGRAM);
#else
        std::cerr << "larkbell: "
                  << Translate("Terminal", QT_TRANSLATE_NOOP("Terminal",
                                                             "this build has no window; use "
                                                             "--check or --watch to check mail "
                                                             "without one"))
                  << "\n";
        return EXIT_FAILED;
#endif
    }
    return RunTerminalLine(line);
}
