// SPDX-License-Identifier: GPL-3.0-or-later
// An OAuth 2.0 authorization server of the test's own on 127.0.0.1 (oauth_server.py beside
// this file): an authorization endpoint that agrees at once, a token endpoint that checks
// PKCE, an introspection endpoint for Dovecot's oauth2 passdb, and a way to make every access
// token given so far expire. Its "browser" follows the authorization address to the loopback
// redirect, as a user who agrees would. The server ends with the test.
#pragma once

#include <sys/types.h>

#include <QJsonObject>
#include <string>

class COAuthProviderServer {
public:
    struct SOptions {
        std::string strUser;  // whose tokens these are (the introspection's "email")
        std::string strClientId = "larkbell-test-client";
        std::string strClientSecret;  // empty: a public client
        bool bDeny = false;           // the authorization is refused (access_denied)
        bool bRotate = false;         // each refresh replaces the refresh token, ending the old one
        // HTTPS with this certificate and key (PEM files) when both are given.
        std::string strTlsCertificate;
        std::string strTlsKey;
    };
    explicit COAuthProviderServer(SOptions options);
    ~COAuthProviderServer();
    COAuthProviderServer(const COAuthProviderServer&) = delete;
    COAuthProviderServer& operator=(const COAuthProviderServer&) = delete;

    // Starts the server and waits for its port; false with the reason in `error`.
    bool Start(std::string& error);

    std::string AuthorizationUrl() const { return Base() + "/authorize"; }
    std::string TokenUrl() const { return Base() + "/token"; }
    std::string IntrospectionUrl() const { return Base() + "/introspect"; }
    const SOptions& Options() const { return m_options; }

    // The value of $BROWSER that plays the user's browser.
    static std::string BrowserCommand();

    // Every access token given so far stops being active.
    bool ExpireAccessTokens();
    // What happened so far: "authorizations", "code_grants", "refresh_grants",
    // "refused_grants", "introspections", "active_introspections", "scopes", "login_hints".
    QJsonObject Stats();

private:
    std::string Base() const {
        return (m_options.strTlsCertificate.empty() ? "http" : "https") +
               std::string("://127.0.0.1:") + std::to_string(m_nPort);
    }
    // One request to the server; the body of its answer, empty when there was none.
    std::string Request(const std::string& method, const std::string& path);

    SOptions m_options;
    pid_t m_nPid = -1;
    int m_nPort = 0;
};
