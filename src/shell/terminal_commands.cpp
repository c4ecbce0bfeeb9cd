// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/terminal_commands.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>

#include "platform/terminal_echo.h"
#include "settings/key_phrase.h"
#include "settings/profile_opener.h"
#include "shell/config_command.h"
#include "shell/sign_in_command.h"
#include "shell/version_text.h"

namespace {

// Carries out one parsed command line and turns it into an exit status. The overload taking only
// `line` supplies the standard streams and the user's files, then calls the full one, which
// answers help and version itself, opens the profile for the rest and passes its settings to this
// switch. `operands.at` throws std::out_of_range when `line` holds too few operands for the
// command.
int RunSettingsCommand(const SCommandLine& line, CSettings& settings, const STerminalIo& io) {
    const std::vector<std::string>& operands = line.arOperands;
    switch (line.command) {
        case ECommand::ConfigGet:
            return RunConfigGet(settings, operands.at(0), operands.at(1), io.out, io.err);
        case ECommand::ConfigSet:
            return RunConfigSet(settings, operands.at(0), operands.at(1), operands.at(2), io.out,
                                io.err);
        case ECommand::ConfigList:
            return RunConfigList(settings, io.out);
        case ECommand::SetPassword:
            return RunSetPassword(settings, io.in, io.bInteractive, io.out, io.err);
        case ECommand::SignIn:
            return RunSignIn(settings, io.err);
        default:
            return EXIT_USAGE;
    }
}

}  // namespace

int RunTerminalCommand(const SCommandLine& line, const std::string& settingsFile,
                       const std::string& keyFile, const STerminalIo& io) {
    // Help and version are answered before OpenProfile, so they work even when the profile cannot
    // be opened.
    if (line.command == ECommand::Help) {
        io.out << UsageText();
        return EXIT_DONE;
    }
    if (line.command == ECommand::Version) {
        io.out << "Larkbell " << GetVersionText() << "\n";
        return EXIT_DONE;
    }
    SOpenedProfile opened =
        OpenProfile(settingsFile, keyFile, static_cast<std::uint32_t>(line.nProfile));
    // Printed before the failure check, so warnings appear even when there is no profile to work
    // on.
    for (const std::string& warning : opened.warnings) {
        io.err << "larkbell: " << warning << "\n";
    }
    if (!opened.pProfile) {
        io.err << "larkbell: " << opened.strError << "\n";
        return EXIT_FAILED;
    }
    CSettings& settings = opened.pProfile->Settings();
    return RunSettingsCommand(line, settings, io);
}

int RunTerminalCommand(const SCommandLine& line) {
    const bool interactive = line.command == ECommand::SetPassword && IsTerminal(STDIN_FILENO);
    // Lives to the end of the function, so it covers the prompt and the reading of the password in
    // the call below.
    std::optional<CTerminalEchoOff> silence;
    if (interactive) {
        silence.emplace(STDIN_FILENO);
    }
    const STerminalIo io{std::cin, std::cout, std::cerr, interactive};
    return RunTerminalCommand(line, SettingsFilePath(), KeyFilePath(), io);
}
