// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/password_command.h"

#include <QtGlobal>

#include <cstring>

#include "mail/sign_in_choice.h"
#include "platform/command_output.h"
#include "res/translation.h"
#include "settings/settings.h"

namespace {

// Enough of standard error to say what went wrong, never a screenful.
constexpr std::size_t ERROR_TEXT_BYTES = 300;

// The start of `text` on one line: line ends become "; ", control characters spaces.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Tested before each character, so the text can pass the limit by one byte when "; " is
        // added, and then by the dots.
        if (line.size() >= ERROR_TEXT_BYTES) {
            line += "...";
            break;
        }
        if (c == '\n') {
            // Leading and repeated line ends add nothing: "denied\n\nretry\n" becomes "denied;
            // retry", the last separator being trimmed below.
            if (!line.empty() && !line.ends_with("; ")) {
                line += "; ";
            }
        } else if (c == '\r' || c == '\t') {
            // Only carriage returns and tabs become spaces; the other control characters are left
            // out altogether.
            line += ' ';
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            // The cast in the test keeps the bytes of UTF-8 text, which are negative where char is
            // signed and would otherwise be dropped.
            line += c;
        }
    }
    while (line.ends_with(';') || line.ends_with(' ')) {
        line.pop_back();
    }
    return line;
}

// `errorOutput` is the command's standard error. Its standard output must not be passed here,
// since it may hold the password and this text is meant to be shown.
SAccessToken Failure(const std::string& what, const std::string& errorOutput) {
    std::string text = what;
    const std::string said = OneLine(errorOutput);
    if (!said.empty()) {
        text += ": " + said;
    }
    return {EAccessTokenStatus::FAILED, {}, text};
}

}  // namespace

SAccessToken RunPasswordCommand(const std::string& command, int limitMs,
                                const std::atomic<bool>* pCancel) {
    SCommandRun run;
    // The command is one argument to the shell, so pipes, quotes and variables in it work as they
    // would in a script.
    run.arguments = {"/bin/sh", "-c", command};
    run.nTimeoutMs = limitMs;
    run.bCaptureError = true;
    run.pCancel = pCancel;
    const SCommandOutput output = RunCapturingOutput(run);
    // Only COMMAND_OK leaves the switch; the other results return from it. The exit status and the
    // output are therefore looked at only for a command that ran to its end.
    switch (output.nResult) {
        case COMMAND_OK:
            break;
        case COMMAND_CANCELLED:
            return {EAccessTokenStatus::CANCELLED, {}, {}};
        case COMMAND_NOT_STARTED:
            // The command never ran, so there is no error output to add; the system's error says
            // why.
            return Failure(
                TranslateWith(
                    "SignIn",
                    QT_TRANSLATE_NOOP("SignIn", "the password command could not be started (%1)"),
                    {std::strerror(output.nError)}),
                {});
        // Whole seconds are shown as seconds: 30000 gives "30 seconds", while 1500 gives "1500
        // ms".
        case COMMAND_TIMED_OUT:
            return Failure(
                limitMs % 1000 == 0
                    ? TranslateWith("SignIn",
                                    QT_TRANSLATE_NOOP("SignIn",
                                                      "the password command did not finish within "
                                                      "%1 seconds and was stopped"),
                                    {std::to_string(limitMs / 1000)})
                    : TranslateWith(
                          "SignIn",
                          QT_TRANSLATE_NOOP(
                              "SignIn",
                              "the password command did not finish within %1 ms and was stopped"),
                          {std::to_string(limitMs)}),
                output.strError);
        case COMMAND_TOO_MUCH:
            return Failure(
                Translate("SignIn",
                          QT_TRANSLATE_NOOP(
                              "SignIn", "the password command printed too much and was stopped")),
                output.strError);
        default:
            return Failure(
                Translate("SignIn", QT_TRANSLATE_NOOP(
                                        "SignIn", "the password command was ended by a signal")),
                output.strError);
    }
    // This comes before the output is read, so a line printed by a command that then failed is not
    // taken as the password.
    if (output.nExitStatus != 0) {
        return Failure(TranslateWith("SignIn",
                                     QT_TRANSLATE_NOOP(
                                         "SignIn", "the password command failed (exit status %1)"),
                                     {std::to_string(output.nExitStatus)}),
                       output.strError);
    }
    // Without a line end the whole output is the line. "secret\r\nnote" gives "secret" once the
    // carriage return is removed; spaces are kept, as they may belong to the password.
    std::string line = output.strOutput.substr(0, output.strOutput.find('\n'));
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    // Only the first line counts: an empty one is a failure even if more text follows it.
    if (line.empty()) {
        return Failure(
            Translate("SignIn",
                      QT_TRANSLATE_NOOP("SignIn", "the password command printed no password")),
            output.strError);
    }
    return {EAccessTokenStatus::OK, std::move(line), {}};
}

// The answer does not depend on whether a command is set, because what it prints could be a
// password just as well as a token.
bool CPasswordCommandSource::HasSignIn(const CSettings& /*settings*/,
                                       const SSignInRequest& /*request*/) {
    return false;
}

SAccessToken CPasswordCommandSource::Fetch(const CSettings& settings,
                                           const SSignInRequest& request) {
    // A token only when the mechanism is set to an OAuth one: what the command prints is
    // otherwise the password.
    const bool bTokenMechanism = UsesAccessToken(
        AuthMechanismFromSetting(settings.m_strAuthentication).value_or(EAuthMechanism::AUTO));
    // The check goes one way only: a request for a token needs an OAuth mechanism, but a request
    // for a password runs the command under whichever mechanism is set.
    if (settings.m_strPasswordCommand.empty() || (request.bAccessToken && !bTokenMechanism)) {
        return {};
    }
    return RunPasswordCommand(settings.m_strPasswordCommand, m_nLimitMs, request.pCancel);
}
