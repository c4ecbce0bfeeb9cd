// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_token_endpoint.h"

#include <QtGlobal>
#include "res/translation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Builds the forms for the token endpoint, posts them and turns the HTTP reply into an
// STokenAnswer. CodeExchangeForm and RefreshForm differ in their grant fields and share the client
// fields; RequestTokens posts either one and leaves the reading to ParseTokenAnswer, which does no
// network work itself. An answer starts as FAILED, so the early returns need to set only the error
// text.
void AddClient(const SOAuthProvider& provider, HttpForm& form) {
    form.emplace_back("client_id", provider.strClientId);
    if (!provider.strClientSecret.empty()) {
        form.emplace_back("client_secret", provider.strClientSecret);
    }
}

// A member that is missing or is not a JSON string comes back as an empty string, so callers test
// for empty only.
std::string Text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

// Whether `text` can go on a protocol line (the SASL initial response): printable ASCII.
bool IsPrintable(const std::string& text) {
    for (const char c : text) {
        // Space (0x20) is refused too. Where char is signed, bytes from 0x80 up are negative and
        // fail the first test; where it is unsigned, they fail the second.
        if (c < 0x21 || c > 0x7e) {
            return false;
        }
    }
    return !text.empty();
}

}  // namespace

HttpForm CodeExchangeForm(const SOAuthProvider& provider, const std::string& code,
                          const std::string& redirectUri, const std::string& verifier) {
    HttpForm form = {{"grant_type", "authorization_code"},
                     {"code", code},
                     {"redirect_uri", redirectUri},
                     {"code_verifier", verifier}};
    AddClient(provider, form);
    return form;
}

HttpForm RefreshForm(const SOAuthProvider& provider, const std::string& refreshToken) {
    HttpForm form = {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}};
    AddClient(provider, form);
    return form;
}

STokenAnswer ParseTokenAnswer(const SHttpReply& reply) {
    STokenAnswer answer;
    if (!reply.bAnswered) {
        answer.strError = reply.strError;
        return answer;
    }
    // A body that is not JSON gives a null document and an empty object, so an HTML error page
    // with status 503 still yields "the provider answered 503" without further details.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(reply.strBody));
    const QJsonObject object = document.object();
    if (reply.nStatus != 200) {
        const std::string error = Text(object, "error");
        const std::string description = Text(object, "error_description");
        answer.status = error == "invalid_grant" ? STokenAnswer::REFUSED : STokenAnswer::FAILED;
        answer.strError =
            TranslateWith("SignIn", QT_TRANSLATE_NOOP("SignIn", "the provider answered %1"),
                          {std::to_string(reply.nStatus)}) +
            (error.empty() ? std::string() : " " + error) +
            (description.empty() ? std::string() : ": " + description);
        return answer;
    }
    const std::string type = Text(object, "token_type");
    answer.strAccessToken = Text(object, "access_token");
    // The token is already in the answer when it is checked, so it is cleared again on failure; a
    // missing token fails as empty.
    if (!document.isObject() || !IsPrintable(answer.strAccessToken) ||
        QString::fromStdString(type).compare(QStringLiteral("bearer"), Qt::CaseInsensitive) != 0) {
        answer.strAccessToken.clear();
        answer.strError = Translate(
            "SignIn",
            QT_TRANSLATE_NOOP("SignIn", "the provider's answer holds no bearer access token"));
        return answer;
    }
    answer.status = STokenAnswer::OK;
    answer.strRefreshToken = Text(object, "refresh_token");
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    // Some providers send the number as a text.
    const double seconds =
        expiresIn.isString() ? expiresIn.toString().toDouble() : expiresIn.toDouble();
    // The bounds are tested before the cast so that the value fits an int: "3600" gives 3600,
    // while -5, 1e9 or unreadable text gives 0, meaning not said.
    answer.nExpiresIn = seconds > 0 && seconds < 1e9 ? static_cast<int>(seconds) : 0;
    return answer;
}

STokenAnswer RequestTokens(const SOAuthProvider& provider, const HttpForm& form,
                           const std::atomic<bool>& cancel) {
    const SHttpReply reply =
        PostHttpForm(provider.strTokenUrl, form, TOKEN_REQUEST_TIMEOUT_MS, cancel);
    // Cancelling wins over whatever the reply holds, even a complete one, and carries no error
    // text.
    if (cancel.load()) {
        STokenAnswer answer;
        answer.status = STokenAnswer::CANCELLED;
        return answer;
    }
    STokenAnswer answer = ParseTokenAnswer(reply);
    if (answer.status != STokenAnswer::OK && !answer.strError.empty()) {
        answer.strError = provider.strTokenUrl + ": " + answer.strError;
    }
    return answer;
}
