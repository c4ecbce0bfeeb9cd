// SPDX-License-Identifier: GPL-3.0-or-later
// The window program that `larkbell` starts in its place for the window. Given a terminal
// command it runs that too, so it behaves as `larkbell` does whatever it is asked.
#include <QtGlobal>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "res/translation.h"
#include "settings/password_cipher.h"
#include "shell/command_line.h"
#include "shell/config_command.h"
#include "shell/ui/desktop_app.h"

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
        return RunDesktop(line, argc, argv);
    }
    return RunTerminalLine(line);
}
