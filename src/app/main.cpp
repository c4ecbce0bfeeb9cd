// Larkbell: picks the front end for the command line and runs it.
#include <iostream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/config_command.h"
#include "shell/headless_app.h"
#include "shell/terminal_commands.h"
#include "shell/version_text.h"

#if LARKBELL_HAVE_GUI
#include "shell/ui/desktop_app.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const SCommandLine line = ParseCommandLine(arguments);
    if (!line.strError.empty()) {
        std::cerr << "larkbell: " << line.strError << "\nTry `larkbell --help`.\n";
        return EXIT_USAGE;
    }
    if (line.command == ECommand::Window) {
#if LARKBELL_HAVE_GUI
        return RunDesktop(line, argc, argv);
#else
        std::cerr << "larkbell: this build has no window; use --check or --watch to check "
                     "mail without one\n";
        return EXIT_FAILED;
#endif
    }
    switch (line.command) {
        case ECommand::Check:
        case ECommand::Watch:
        case ECommand::View:
        case ECommand::Delete:
            return RunHeadless(line);
        default:
            return RunTerminalCommand(line);
    }
}
