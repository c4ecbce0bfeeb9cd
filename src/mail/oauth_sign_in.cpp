// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_sign_in.h"

#include <QtGlobal>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "mail/oauth_pkce.h"
#include "mail/oauth_redirect.h"
#include "res/translation.h"

namespace {

// Runs the browser part of the sign-in and reports its outcome as one STokenAnswer. SignIn fixes
// the order: the provider's settings are checked, the listener gets its port, the address is built
// with that port, the browser is opened, and only a CODE answer leads on to the token endpoint.
// The state goes both into the address and into Wait, which ties the browser's answer to this one
// attempt. Nothing is stored here: the tokens go back to the caller in the answer.
STokenAnswer Failure(STokenAnswer::EStatus status, std::string error) {
    STokenAnswer answer;
    answer.status = status;
    answer.strError = std::move(error);
    return answer;
}

// The sign-in's end when the browser did not bring a code.
STokenAnswer NoCode(const SRedirectAnswer& redirect) {
    // A timeout has no status of its own in STokenAnswer and becomes FAILED, so only its text
    // tells it apart from a listener that failed.
    switch (redirect.status) {
        case SRedirectAnswer::REFUSED:
            return Failure(
                STokenAnswer::REFUSED,
                TranslateWith("SignIn",
                              QT_TRANSLATE_NOOP("SignIn", "the provider refused the sign-in: %1"),
                              {redirect.strError}));
        case SRedirectAnswer::TIMED_OUT:
            return Failure(
                STokenAnswer::FAILED,
                Translate(
                    "SignIn",
                    QT_TRANSLATE_NOOP(
                        "SignIn",
                        "no answer came from the browser; sign in again when you are ready")));
        case SRedirectAnswer::CANCELLED:
            return Failure(
                STokenAnswer::CANCELLED,
                Translate("SignIn", QT_TRANSLATE_NOOP("SignIn", "the sign-in was stopped")));
        default:
            return Failure(STokenAnswer::FAILED, redirect.strError);
    }
}

}  // namespace

std::string AuthorizationUrl(const SOAuthProvider& provider, const std::string& redirectUri,
                             const std::string& state, const std::string& challenge,
                             const std::string& loginHint) {
    QUrl url(QString::fromStdString(provider.strAuthorizationUrl));
    // Starting from the address's own query keeps parameters that the configured address already
    // carries; those added below come after them.
    QUrlQuery query(url);
    const auto add = [&query](const char* name, const std::string& value) {
        // Every character outside the unreserved set encoded, so that "+", "&" and ";"
        // in a value reach the provider as they are.
        query.addQueryItem(
            QString::fromLatin1(name),
            QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value))));
    };
    add("response_type", "code");
    add("client_id", provider.strClientId);
    add("redirect_uri", redirectUri);
    add("scope", provider.strScope);
    add("state", state);
    add("code_challenge", challenge);
    add("code_challenge_method", "S256");
    if (!loginHint.empty()) {
        add("login_hint", loginHint);
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

STokenAnswer SignIn(const SOAuthProvider& provider, const std::string& loginHint,
                    const BrowserOpener& open, std::chrono::milliseconds limit,
                    const std::atomic<bool>& cancel) {
    if (std::string problem = OAuthProviderProblem(provider); !problem.empty()) {
        return Failure(STokenAnswer::FAILED, problem);
    }
    COAuthRedirectListener listener;
    std::string error;
    // The system chooses the port while listening starts, so this has to succeed before
    // RedirectUri can go into the address.
    if (!listener.Listen(error)) {
        return Failure(STokenAnswer::FAILED, error);
    }
    // Only the challenge derived from the verifier passes through the browser; the verifier itself
    // first leaves with the code exchange.
    const std::string verifier = NewCodeVerifier();
    const std::string state = NewOAuthState();
    const std::string url = AuthorizationUrl(provider, listener.RedirectUri(), state,
                                             CodeChallenge(verifier), loginHint);
    if (!open(url)) {
        return Failure(
            STokenAnswer::FAILED,
            TranslateWith("SignIn",
                          QT_TRANSLATE_NOOP("SignIn",
                                            "no browser could be started (set $BROWSER, or install "
                                            "xdg-utils); open this page yourself: %1"),
                          {url}));
    }
    const SRedirectAnswer redirect = listener.Wait(limit, cancel, state);
    if (redirect.status != SRedirectAnswer::CODE) {
        return NoCode(redirect);
    }
    // The provider compares this redirect address with the one in the authorization request, so
    // the same RedirectUri is sent again.
    STokenAnswer answer = RequestTokens(
        provider, CodeExchangeForm(provider, redirect.strCode, listener.RedirectUri(), verifier),
        cancel);
    // The access token is dropped along with the OK, so a caller that sees OK can rely on
    // strRefreshToken being filled.
    if (answer.status == STokenAnswer::OK && answer.strRefreshToken.empty()) {
        return Failure(
            STokenAnswer::FAILED,
            Translate("SignIn",
                      QT_TRANSLATE_NOOP("SignIn",
                                        "the provider gave no refresh token; check the [OAuth] "
                                        "\"Scope\" (Microsoft needs offline_access)")));
    }
    return answer;
}
