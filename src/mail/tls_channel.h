// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's TLS: one client connection over an already connected, non-blocking socket. It
// never waits; the owner waits for the event a step asks for and calls the step again. The
// channel itself (OpenSSL) is in the module "tls", opened at the first channel made.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "mail/pop_socket.h"

class CTlsChannel {
public:
    // What one step achieved.
    enum class EStep {
        Done,       // the handshake finished, or bytes were read or written
        WantRead,   // call again once the socket is readable
        WantWrite,  // call again once the socket is writable
        Closed,     // the peer closed the connection
        Failed      // a TLS or socket failure; see Error()
    };

    // Sets up a client on `fd` (the socket stays owned by the caller) that verifies the peer
    // against `settings`. nullptr on failure, with the reason in `error` (a missing or broken
    // module among them).
    static std::unique_ptr<CTlsChannel> Create(int fd, const STlsSettings& settings,
                                               std::string& error);
    virtual ~CTlsChannel() = default;

    // One attempt at the handshake.
    virtual EStep Handshake() = 0;
    // One attempt to read up to `capacity` bytes; `done` gets the count on Done. Bytes already
    // decrypted are returned without touching the socket.
    virtual EStep Read(void* buffer, std::size_t capacity, std::size_t& done) = 0;
    // One attempt to write all `length` bytes; after WantRead/WantWrite call again with the
    // same bytes. `done` gets the count on Done.
    virtual EStep Write(const void* data, std::size_t length, std::size_t& done) = 0;

    // Sends the closing alert when the connection is still sound; never waits.
    virtual void Shutdown() = 0;

    // The reason of the last Failed step, readable; the socket error (errno) it left, or 0.
    virtual const std::string& Error() const = 0;
    virtual int SystemError() const = 0;

protected:
    CTlsChannel() = default;
};

inline constexpr int TLS_MODULE_VERSION = 1;
inline constexpr const char* TLS_MODULE_NAME = "tls";
inline constexpr const char* TLS_MODULE_ENTRIES = "larkbell_tls_entries";

// What the module offers: the version of this table and the channel's maker.
struct STlsModuleEntries {
    int nVersion;
    std::unique_ptr<CTlsChannel> (*create)(int fd, const STlsSettings& settings,
                                           std::string& error);
};
