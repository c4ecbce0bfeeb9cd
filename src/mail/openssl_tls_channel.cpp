// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/openssl_tls_channel.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE when the peer has gone;
// this one sends with MSG_NOSIGNAL so a closed connection is an error code, not a signal.
COpenSslTlsChannel::SBioState& StateOf(BIO* bio) {
    // Create sets this pointer before the BIO is handed to the SSL object, so each read and write
    // finds its state.
    return *static_cast<COpenSslTlsChannel::SBioState*>(BIO_get_data(bio));
}

int BioWrite(BIO* bio, const char* data, size_t length, size_t* written) {
    // A retry flag left from an earlier call would make a real error look like a socket that is
    // merely not ready.
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t n = send(StateOf(bio).nFd, data, length, MSG_NOSIGNAL);
        if (n >= 0) {
            *written = static_cast<size_t>(n);
            return 1;
        }
        // A signal interrupted the call before anything was sent, so it is simply made again.
        if (errno == EINTR) {
            continue;
        }
        // The retry flag is what lets SSL_get_error answer SSL_ERROR_WANT_WRITE, which Classify
        // turns into WantWrite. Without it the same 0 means a failure, and errno tells which.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            BIO_set_retry_write(bio);
        }
        return 0;
    }
}

int BioRead(BIO* bio, char* buffer, size_t capacity, size_t* read) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t n = recv(StateOf(bio).nFd, buffer, capacity, 0);
        if (n > 0) {
            *read = static_cast<size_t>(n);
            return 1;
        }
        if (n == 0) {
            // BioControl gives this flag to OpenSSL when it asks for BIO_CTRL_EOF.
            StateOf(bio).bEof = true;  // end of stream: no retry flag
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            BIO_set_retry_read(bio);
        }
        return 0;
    }
}

long BioControl(BIO* bio, int command, long, void*) {
    switch (command) {
        // Nothing is buffered in this BIO, so a flush has always succeeded. OpenSSL flushes during
        // the handshake and would not go on after a 0.
        case BIO_CTRL_FLUSH:
            return 1;
        case BIO_CTRL_EOF:
            return StateOf(bio).bEof ? 1 : 0;
        default:
            return 0;
    }
}

int BioCreate(BIO* bio) {
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised. The state
    // pointer follows later, from Create.
    BIO_set_init(bio, 1);
    return 1;
}

// Neither the socket nor the state belongs to the BIO: the caller owns the socket, and the state
// is a member of the channel.
int BioDestroy(BIO*) {
    return 1;
}

// One method table for the process; OpenSSL keeps pointers to it in every BIO.
BIO_METHOD* SocketBioMethod() {
    // The static is initialised once, even when several threads arrive together, and is never
    // freed. A failed allocation stays nullptr for the life of the process, and Create then
    // reports an error.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "pop socket");
        if (m != nullptr) {
            BIO_meth_set_write_ex(m, BioWrite);
            BIO_meth_set_read_ex(m, BioRead);
            BIO_meth_set_ctrl(m, BioControl);
            BIO_meth_set_create(m, BioCreate);
            BIO_meth_set_destroy(m, BioDestroy);
        }
        return m;
    }();
    return method;
}

// Decides which kind of name the certificate is checked for. An IPv6 address in square brackets is
// no literal to inet_pton and would be treated as a host name.
bool IsIpLiteral(const std::string& host) {
    in6_addr address6{};
    in_addr address4{};
    return inet_pton(AF_INET, host.c_str(), &address4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &address6) == 1;
}

// The most specific OpenSSL error of this thread's queue, readable; empties the queue.
std::string TakeOpenSslError(const char* fallback) {
    unsigned long code = 0;
    unsigned long last = 0;
    // ERR_get_error removes the oldest entry each time, so the last one read is the newest.
    while ((code = ERR_get_error()) != 0) {
        last = code;
    }
    if (last == 0) {
        return fallback;
    }
    char text[256];
    ERR_error_string_n(last, text, sizeof text);
    return text;
}

}  // namespace

COpenSslTlsChannel::COpenSslTlsChannel(int fd) {
    m_bio.nFd = fd;
}

COpenSslTlsChannel::~COpenSslTlsChannel() {
    // This runs before the members are destroyed, so m_bio still exists while the BIO goes. Both
    // calls accept nullptr, which is what a Create that stopped early leaves behind.
    SSL_free(m_pSsl);  // frees the BIO too
    SSL_CTX_free(m_pContext);
}

std::unique_ptr<CTlsChannel> COpenSslTlsChannel::Create(int fd, const STlsSettings& settings,
                                                        std::string& error) {
    // Errors left in this thread's queue by earlier work would otherwise end up in the messages
    // below.
    ERR_clear_error();
    // A host name with a NUL inside would be checked only up to the NUL.
    if (settings.strHostName.empty() || settings.strHostName.find('\0') != std::string::npos) {
        error = "no valid server name to verify the certificate against";
        return nullptr;
    }
    std::unique_ptr<COpenSslTlsChannel> channel(new COpenSslTlsChannel(fd));
    channel->m_pContext = SSL_CTX_new(TLS_client_method());
    if (channel->m_pContext == nullptr) {
        error = TakeOpenSslError("cannot create the TLS context");
        return nullptr;
    }
    SSL_CTX* context = channel->m_pContext;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // With no callback to overrule it, a certificate that does not verify ends the handshake.
    // SSL_new copies the context's settings, so they have to be made before it is called.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A CA file replaces the system's certificates rather than adding to them: the default paths
    // are loaded only when none is named.
    const bool bTrust =
        settings.strCaFile.empty()
            ? SSL_CTX_set_default_verify_paths(context) == 1
            : SSL_CTX_load_verify_locations(context, settings.strCaFile.c_str(), nullptr) == 1;
    if (!bTrust) {
        error = "cannot load the trusted certificates" +
                (settings.strCaFile.empty() ? std::string() : " from " + settings.strCaFile) +
                ": " + TakeOpenSslError("unknown error");
        return nullptr;
    }

    channel->m_pSsl = SSL_new(context);
    BIO* bio = SocketBioMethod() != nullptr ? BIO_new(SocketBioMethod()) : nullptr;
    if (channel->m_pSsl == nullptr || bio == nullptr) {
        // Until SSL_set_bio the BIO belongs to nobody else, so it is freed by hand here; BIO_free
        // accepts nullptr. The channel's destructor frees the rest.
        BIO_free(bio);
        error = TakeOpenSslError("cannot create the TLS connection");
        return nullptr;
    }
    BIO_set_data(bio, &channel->m_bio);
    // Passing the same BIO for reading and writing hands over a single reference, which SSL_free
    // later releases.
    SSL_set_bio(channel->m_pSsl, bio, bio);

    SSL* ssl = channel->m_pSsl;
    // Each read from the socket takes as much as has come: otherwise every record costs two,
    // one for its header and one for the rest. A step still reports WantRead only when what
    // OpenSSL holds is no whole record, so waiting for the socket stays right.
    SSL_set_read_ahead(ssl, 1);
    const std::string& host = settings.strHostName;
    bool bNamed = false;
    if (IsIpLiteral(host)) {
        // An address is compared with the IP addresses in the certificate, not with its DNS names.
        // No server name is sent, because the TLS extension for it does not allow literal
        // addresses.
        bNamed = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    } else {
        // A wildcard must stand for a whole label: "*.example.com" still matches
        // "pop.example.com", but "p*.example.com" does not.
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // SSL_set_tlsext_host_name spelled out: the macro casts in the C way. OpenSSL copies
        // the name.
        std::string sniName = host;
        bNamed = SSL_set1_host(ssl, host.c_str()) == 1 &&
                 SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                          sniName.data()) == 1;
    }
    if (!bNamed) {
        error = "cannot use \"" + host +
                "\" for the certificate check: " + TakeOpenSslError("invalid name");
        return nullptr;
    }
    return channel;
}

// Turns a failed OpenSSL call into a step. It must directly follow that call on the same thread,
// since SSL_get_error also looks at the thread's error queue and errno may be read below.
COpenSslTlsChannel::EStep COpenSslTlsChannel::Classify(int ret, bool bHandshake) {
    const int reason = SSL_get_error(m_pSsl, ret);
    switch (reason) {
        case SSL_ERROR_WANT_READ:
            return EStep::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return EStep::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            // After the handshake this is the orderly end of the stream. m_bSound stays as it is,
            // so Shutdown can still send our own closing alert.
            if (!bHandshake) {
                return EStep::Closed;
            }
            break;
        default:
            break;
    }
    // OpenSSL forbids SSL_shutdown after a fatal error; clearing this makes Shutdown do nothing.
    m_bSound = false;
    m_nSystemError = 0;
    const long verify = SSL_get_verify_result(m_pSsl);
    // This is tested first because the verify result names the actual cause, such as an expired
    // certificate, where the error queue only says that verification failed.
    if (bHandshake && verify != X509_V_OK) {
        ERR_clear_error();
        m_strError =
            std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
    } else if (reason == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
        m_nSystemError = errno;
        m_strError = m_nSystemError != 0 ? std::strerror(m_nSystemError)
                                         : "the server closed the connection";
    } else if (reason == SSL_ERROR_ZERO_RETURN ||
               ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        m_strError = "the server closed the connection during the TLS handshake";
    } else {
        m_strError = TakeOpenSslError("TLS failure");
    }
    return EStep::Failed;
}

COpenSslTlsChannel::EStep COpenSslTlsChannel::Handshake() {
    // SSL_get_error is reliable only if the queue was empty before the call, so Handshake, Read
    // and Write each clear it first.
    ERR_clear_error();
    const int ret = SSL_connect(m_pSsl);
    if (ret == 1) {
        m_bSound = true;
        return EStep::Done;
    }
    return Classify(ret, true);
}

COpenSslTlsChannel::EStep COpenSslTlsChannel::Read(void* buffer, std::size_t capacity,
                                                   std::size_t& done) {
    ERR_clear_error();
    if (SSL_read_ex(m_pSsl, buffer, capacity, &done) == 1) {
        return EStep::Done;
    }
    // The _ex functions return 0 for each failure, so that is the value SSL_get_error needs.
    // WantRead and WantWrite come this way too, and the caller then repeats the call once the
    // socket is ready.
    return Classify(0, false);
}

COpenSslTlsChannel::EStep COpenSslTlsChannel::Write(const void* data, std::size_t length,
                                                    std::size_t& done) {
    ERR_clear_error();
    if (SSL_write_ex(m_pSsl, data, length, &done) == 1) {
        return EStep::Done;
    }
    return Classify(0, false);
}

void COpenSslTlsChannel::Shutdown() {
    if (m_bSound) {
        ERR_clear_error();
        // A single call sends our closing alert without waiting for the peer's. Its result is not
        // needed, and errors it leaves are cleared.
        SSL_shutdown(m_pSsl);
        ERR_clear_error();
        m_bSound = false;
    }
}

// C linkage keeps the name unmangled and the visibility exports it, so the function can be looked
// up by name in the module. The table is static, so the pointer outlives the call.
extern "C" __attribute__((visibility("default"))) const STlsModuleEntries* larkbell_tls_entries() {
    static const STlsModuleEntries entries = {TLS_MODULE_VERSION, &COpenSslTlsChannel::Create};
    return &entries;
}
