// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sign_in_command.h"

#include <QtGlobal>

#include <ostream>

#include "mail/oauth_tokens.h"
#include "platform/browser.h"
#include "res/translation.h"
#include "settings/settings.h"
#include "shell/config_command.h"

// Runs the sign-in as a chain of steps, each of which ends the command with a message on `err` and
// an exit status if it fails. The profile is checked before the browser is involved, SignInAccount
// then does the exchange and is given the `open` lambda to show the address, and WriteProfile
// saves the settings last. Success is reported only after that save.
int RunSignIn(CSettings& settings, std::ostream& err) {
    if (settings.m_strServerName.empty() || settings.m_strUserName.empty()) {
        err << "larkbell: "
            << Translate(
                   "Terminal",
                   QT_TRANSLATE_NOOP(
                       "Terminal", "set [POP] \"Server Name\" and \"User Name\" before signing in"))
            << "\n";
        return EXIT_USAGE;
    }
    if (std::string problem = OAuthProviderProblem(OAuthProviderOf(settings)); !problem.empty()) {
        err << "larkbell: " << problem << "\n";
        return EXIT_USAGE;
    }
    // Nothing can set this const flag, so the command never cancels the wait through it.
    const std::atomic<bool> cancel{false};
    const auto open = [&err](const std::string& url) {
        err << "larkbell: "
            << Translate("Terminal",
                         QT_TRANSLATE_NOOP(
                             "Terminal", "signing in in your browser; if no browser opens, go to:"))
            << "\n"
            << url << "\n"
            << std::flush;
        // The address is already flushed to `err`, so it can be read whether or not this call
        // opens a browser.
        OpenInBrowser(url);
        return true;
    };
    const STokenAnswer answer = SignInAccount(settings, open, cancel);
    if (answer.status != STokenAnswer::OK) {
        err << "larkbell: "
            << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "not signed in: %1"),
                             {answer.strError})
            << "\n";
        return EXIT_FAILED;
    }
    // An accepted sign-in that cannot be saved still gives EXIT_FAILED, so a script does not take
    // it for a finished one.
    if (!settings.WriteProfile()) {
        err << "larkbell: "
            << TranslateWith(
                   "Terminal",
                   QT_TRANSLATE_NOOP("Terminal", "signed in, but the sign-in cannot be kept: %1"),
                   {settings.WriteProblem()})
            << "\n";
        return EXIT_FAILED;
    }
    err << "larkbell: "
        << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "signed in as %1"),
                         {settings.m_strUserName})
        << "\n";
    return EXIT_DONE;
}
