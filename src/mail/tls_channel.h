// The OpenSSL side of a socket's TLS: one client connection over an already connected,
// non-blocking socket. It never waits; the owner waits for the event a step asks for and
// calls the step again.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "mail/pop_socket.h"

class CTlsChannel {
public:
    // What the channel's socket BIO reads and writes through; lives as long as the channel.
    struct SBioState {
        int nFd = -1;
        bool bEof = false;  // the peer closed its side; OpenSSL asks before reporting the end
    };

    // What one step achieved.
    enum class EStep {
        Done,       // the handshake finished, or bytes were read or written
        WantRead,   // call again once the socket is readable
        WantWrite,  // call again once the socket is writable
        Closed,     // the peer closed the connection
        Failed      // a TLS or socket failure; see Error()
    };

    // Sets up a client on `fd` (the socket stays owned by the caller) that verifies the peer
    // against `settings`. nullptr on failure, with the reason in `error`.
    static std::unique_ptr<CTlsChannel> Create(int fd, const STlsSettings& settings,
                                               std::string& error);
    ~CTlsChannel();
    CTlsChannel(const CTlsChannel&) = delete;
    CTlsChannel& operator=(const CTlsChannel&) = delete;

    // One attempt at the handshake.
    EStep Handshake();
    // One attempt to read up to `capacity` bytes; `done` gets the count on Done. Bytes already
    // decrypted are returned without touching the socket.
    EStep Read(void* buffer, std::size_t capacity, std::size_t& done);
    // One attempt to write all `length` bytes; after WantRead/WantWrite call again with the
    // same bytes. `done` gets the count on Done.
    EStep Write(const void* data, std::size_t length, std::size_t& done);

    // Sends the closing alert when the connection is still sound; never waits.
    void Shutdown();

    // The reason of the last Failed step, readable; the socket error (errno) it left, or 0.
    const std::string& Error() const { return m_strError; }
    int SystemError() const { return m_nSystemError; }

private:
    explicit CTlsChannel(int fd);
    EStep Classify(int ret, bool bHandshake);

    SBioState m_bio;
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSsl = nullptr;
    bool m_bSound = false;  // handshake completed and no fatal error since
    std::string m_strError;
    int m_nSystemError = 0;
};
