// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/oauth_provider.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QString>
#include <QUrl>
#include <array>

#include "settings/settings.h"

namespace {

// Works out the OAuth addresses, client and scope for a mail server and tells what prevents their
// use. A preset is looked up by server name, then each non-empty setting takes the place of the
// preset's field. The check of the result stops at the first problem and returns it as text, an
// empty string meaning none. It tests both addresses before the client ID.
struct SPreset {
    const char* pszServer;
    const char* pszAuthorizationUrl;
    const char* pszTokenUrl;
    const char* pszScope;
};

constexpr std::array PRESETS = {
    SPreset{"pop.gmail.com", "https://accounts.google.com/o/oauth2/v2/auth",
            "https://oauth2.googleapis.com/token", "https://mail.google.com/"},
    SPreset{"outlook.office365.com",
            "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
            "https://login.microsoftonline.com/common/oauth2/v2.0/token",
            "https://outlook.office.com/POP.AccessAsUser.All offline_access"},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

// Returns a reference to one of its arguments, so both must outlive its use; OAuthProviderOf keeps
// the preset in a local until the fields are copied.
const std::string& Either(const std::string& value, const std::string& preset) {
    return value.empty() ? preset : value;
}

// Judges the host by its text alone, with no name lookup: a name other than localhost is refused
// even if it would resolve to this machine.
bool IsLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const std::string text = host.toStdString();
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

SOAuthProvider OAuthPreset(std::string_view serverName) {
    for (const SPreset& preset : PRESETS) {
        if (SameIgnoringCase(serverName, preset.pszServer)) {
            // The client ID and secret stay empty in every preset, so the ID has to come from the
            // settings.
            return {preset.pszAuthorizationUrl, preset.pszTokenUrl, "", "", preset.pszScope};
        }
    }
    return {};
}

SOAuthProvider OAuthProviderOf(const CSettings& settings) {
    return OAuthProviderOf(settings, settings.m_strServerName);
}

SOAuthProvider OAuthProviderOf(const CSettings& settings, std::string_view serverName) {
    const SOAuthProvider preset = OAuthPreset(serverName);
    // Chosen field by field: with only the scope set, the addresses still come from the preset.
    return {Either(settings.m_strOAuthAuthorizationUrl, preset.strAuthorizationUrl),
            Either(settings.m_strOAuthTokenUrl, preset.strTokenUrl),
            Either(settings.m_strOAuthClientId, preset.strClientId),
            Either(settings.m_strOAuthClientSecret, preset.strClientSecret),
            Either(settings.m_strOAuthScope, preset.strScope)};
}

std::string OAuthUrlProblem(std::string_view url) {
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it, so the text
    // judged is the text given.
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                      QUrl::StrictMode);
    // A user name or password in front of the host is refused as well, under the same message.
    if (url.empty() || !parsed.isValid() || parsed.host().isEmpty() ||
        !parsed.userInfo().isEmpty()) {
        return "\"" + std::string(url) + "\" is not a web address with a host";
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QStringLiteral("https")) {
        return {};
    }
    if (scheme == QStringLiteral("http") && IsLoopbackHost(parsed.host())) {
        return {};
    }
    return "\"" + std::string(url) +
           "\" is neither https nor plain http to this machine (127.0.0.1, ::1, localhost)";
}

std::string OAuthProviderProblem(const SOAuthProvider& provider) {
    const std::pair<const std::string*, const char*> urls[] = {
        {&provider.strAuthorizationUrl, "Authorization URL"}, {&provider.strTokenUrl, "Token URL"}};
    // The client secret and scope are not checked, so either may be empty without being reported.
    for (const auto& [pUrl, pszName] : urls) {
        if (pUrl->empty()) {
            return std::string("[OAuth] \"") + pszName +
                   "\" is empty and this server has no preset; set it with `larkbell --config "
                   "set OAuth \"" +
                   pszName + "\" URL`";
        }
        // Runs only for a non-empty address, so the user sees the advice on how to set it rather
        // than a complaint about "".
        if (std::string problem = OAuthUrlProblem(*pUrl); !problem.empty()) {
            return std::string("[OAuth] \"") + pszName + "\": " + problem;
        }
    }
    if (provider.strClientId.empty()) {
        return "[OAuth] \"Client ID\" is empty: register Larkbell with the provider as a desktop "
               "application (the README says how) and set the id it gives with `larkbell "
               "--config set OAuth \"Client ID\" ID`";
    }
    return {};
}
