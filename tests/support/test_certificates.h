// SPDX-License-Identifier: GPL-3.0-or-later
// Certificates made at run time for TLS tests: a certificate authority of the test's own and
// server certificates it signs, for loopback servers (in-test OpenSSL servers, Dovecot).
#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SSslContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContextPtr = std::unique_ptr<SSL_CTX, SSslContextDeleter>;

// What a server certificate says about itself.
struct SServerCertificateOptions {
    std::vector<std::string> dnsNames{"localhost"};
    std::vector<std::string> ipAddresses{"127.0.0.1", "::1"};
    // Validity relative to now, in days; an expired certificate has both in the past.
    int nValidFromDays = -1;
    int nValidToDays = 30;
};

// A server certificate and its private key, PEM encoded.
struct STestServerCertificate {
    std::string strCertificatePem;
    std::string strKeyPem;

    // Writes both as files (the key with mode 0600). Throws std::runtime_error on failure.
    void Write(const std::filesystem::path& certificateFile,
               const std::filesystem::path& keyFile) const;
    // A TLS server context (TLS 1.2 or newer) that presents this certificate. Throws
    // std::runtime_error on failure.
    SslContextPtr MakeServerContext() const;
};

class CTestCertificateAuthority {
public:
    // A fresh self-signed authority with a new key. Throws std::runtime_error on failure.
    explicit CTestCertificateAuthority(const std::string& commonName = "Larkbell Test CA");
    ~CTestCertificateAuthority();
    CTestCertificateAuthority(const CTestCertificateAuthority&) = delete;
    CTestCertificateAuthority& operator=(const CTestCertificateAuthority&) = delete;

    // The authority's own certificate, to be trusted by the client.
    const std::string& CertificatePem() const { return m_strCertificatePem; }
    void WriteCertificate(const std::filesystem::path& file) const;

    // A server certificate with a new key, signed by this authority.
    STestServerCertificate Issue(const SServerCertificateOptions& options = {}) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
    std::string m_strCertificatePem;
};
