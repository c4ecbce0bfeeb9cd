// SPDX-License-Identifier: GPL-3.0-or-later
// A real POP3 server for integration tests: a Dovecot instance of the test's own on loopback,
// with one passwd-file user, a Maildir the test fills, and a run-time test authority's
// certificate. Plain text with STLS on one port, implicit TLS on another.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "support/test_certificates.h"

class CDovecotServer {
public:
    // The Dovecot binary, empty when it is not installed (tests then skip).
    static std::filesystem::path Binary();

    // Prepares the folder, the certificates and the configuration; does not start.
    CDovecotServer();
    // Stops the server; the folder goes with everything in it.
    ~CDovecotServer();
    CDovecotServer(const CDovecotServer&) = delete;
    CDovecotServer& operator=(const CDovecotServer&) = delete;

    // Starts `dovecot -F` (under `timeout`, so a forgotten instance ends by itself) and waits
    // until both ports greet. false with the reason (and Dovecot's log) in `error`.
    bool Start(std::string& error);
    // Lets the server take OAuth 2.0 bearer tokens (XOAUTH2 and OAUTHBEARER) for User(),
    // checked by posting each to `introspectionUrl` (RFC 7662) whose answer must be active
    // with the user's name as "email". Before Start.
    void AcceptOAuthBearer(const std::string& introspectionUrl);

    // Ends the server and waits for it. Safe to call twice.
    void Stop();

    // The SASL mechanisms the server offers ("auth_mechanisms", Dovecot's names separated by
    // spaces; "plain" unless set), taken at the next Start. USER and PASS work only while
    // "plain" is among them.
    void SetAuthMechanisms(std::string mechanisms) { m_strAuthMechanisms = std::move(mechanisms); }
    // The user's password at the next Start.
    void SetPassword(std::string password) { m_strPassword = std::move(password); }

    // The ports, on 127.0.0.1 and, where the machine has it, on ::1.
    std::uint16_t PlainPort() const { return m_nPlainPort; }
    std::uint16_t TlsPort() const { return m_nTlsPort; }
    const std::string& User() const { return m_strUser; }
    const std::string& Password() const { return m_strPassword; }
    // The test authority's certificate (PEM file) that the server's certificate chains to.
    std::filesystem::path CaFile() const { return m_dir / "ca.pem"; }

    // Puts one message into the mailbox after every message already there (its number is the
    // next one). `text` is the raw message, lines ending in "\n". Returns its file.
    std::filesystem::path AddMessage(const std::string& text);
    // How many messages the mailbox folder holds now (new and cur).
    std::size_t MessageFileCount() const;

    // Dovecot's own log so far, for failure messages.
    std::string Log() const;

private:
    void WriteConfiguration();
    // The configuration's lines for AcceptOAuthBearer; empty without it.
    std::string OAuthPassdb() const;
    bool WaitUntilGreeting(std::uint16_t port, bool bTls, std::string& error) const;

    CTempDir m_tempDir;
    std::filesystem::path m_dir;
    bool m_bIpv6 = false;  // listens on ::1 as well
    std::string m_strUser = "larkbell";
    std::string m_strPassword = "Secret-p4ss";
    std::string m_strIntrospectionUrl;  // AcceptOAuthBearer
    std::string m_strAuthMechanisms = "plain";
    std::uint16_t m_nPlainPort = 0;
    std::uint16_t m_nTlsPort = 0;
    uid_t m_nMailUid = 0;
    gid_t m_nMailGid = 0;
    int m_nMessages = 0;
    pid_t m_nPid = -1;
    SslContextPtr m_pClientContext;  // trusts the test authority, for the readiness probe
};
