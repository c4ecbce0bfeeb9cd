// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenSSL side of a socket's TLS (mail/tls_channel.h): one client connection over an
// already connected, non-blocking socket. Built into the module "tls" (larkbell-tls.so),
// which the program opens only for a connection that uses TLS.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "mail/tls_channel.h"

class COpenSslTlsChannel final : public CTlsChannel {
public:
    // What the channel's socket BIO reads and writes through; lives as long as the channel.
    struct SBioState {
        int nFd = -1;
        bool bEof = false;  // the peer closed its side; OpenSSL asks before reporting the end
    };

    // Sets up a client on `fd` (the socket stays owned by the caller) that verifies the peer
    // against `settings`. nullptr on failure, with the reason in `error`.
    static std::unique_ptr<CTlsChannel> Create(int fd, const STlsSettings& settings,
                                               std::string& error);
    ~COpenSslTlsChannel() override;
    COpenSslTlsChannel(const COpenSslTlsChannel&) = delete;
    COpenSslTlsChannel& operator=(const COpenSslTlsChannel&) = delete;

    EStep Handshake() override;
    EStep Read(void* buffer, std::size_t capacity, std::size_t& done) override;
    EStep Write(const void* data, std::size_t length, std::size_t& done) override;
    void Shutdown() override;
    const std::string& Error() const override { return m_strError; }
    int SystemError() const override { return m_nSystemError; }

private:
    explicit COpenSslTlsChannel(int fd);
    EStep Classify(int ret, bool bHandshake);

    SBioState m_bio;
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSsl = nullptr;
    bool m_bSound = false;  // handshake completed and no fatal error since
    std::string m_strError;
    int m_nSystemError = 0;
};
