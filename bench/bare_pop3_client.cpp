// SPDX-License-Identifier: GPL-3.0-or-later
// The bare client: a measuring stick for the process benchmark. It holds the same
// conversation as bench/poplib_check.py and does nothing else: no parsing of what it reads
// beyond finding where each reply ends, no list, no state, no settings. Its time is what the
// round trips, the server and the TLS library cost on this machine, so the table can show how
// much of a client's time is left for its own work.
//
//   larkbell_bare_client HOST PORT SECURITY CA_FILE USER [full|unchanged [pipelined|serial]]
//
// The password comes on standard input. SECURITY is 0 for plain POP3 or 2 for TLS from the
// first byte: the certificate must chain to CA_FILE (the system's authorities when empty) and
// carry HOST. "full" (the default) sends USER, PASS, STAT, "TOP i 5" for every message, LIST
// and QUIT; "unchanged" stops after STAT. QUIT's answer is not waited for. "serial" (the
// default) sends one command and reads its whole reply before the next; "pipelined" keeps up
// to PIPELINE_WINDOW of the TOP commands and the LIST in flight, for a server that offers
// PIPELINING. Prints "ok MESSAGES" and exits with 0; on any failure one line on standard error
// and exit status 1 (2 for a wrong command line).
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Commands in flight at most while pipelining, and how few are left before the next batch
// goes out in one write. The replies to a window fit well inside the socket buffers, so the
// server never waits for us to read while we wait for it to take a command.
constexpr int PIPELINE_WINDOW = 64;
constexpr int PIPELINE_REFILL = PIPELINE_WINDOW / 2;

constexpr int SECURITY_PLAIN = 0;
constexpr int SECURITY_TLS = 2;

// Room for many TOP replies at once; grows only for a reply longer than itself.
constexpr std::size_t READ_BUFFER_SIZE = 256 * 1024;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// The reason of the last error OpenSSL queued, or `fallback`.
std::string OpenSslError(const char* fallback) {
    const unsigned long last = ERR_peek_last_error();
    const char* reason = last != 0 ? ERR_reason_error_string(last) : nullptr;
    return reason != nullptr ? reason : fallback;
}

// Closes the socket it holds.
class CSocket {
public:
    explicit CSocket(int fd) : m_nFd(fd) {}
    ~CSocket() {
        if (m_nFd >= 0) {
            ::close(m_nFd);
        }
    }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    int Fd() const { return m_nFd; }

private:
    int m_nFd;
};

struct SSslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SSslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A blocking TCP connection to HOST:PORT, through TLS when asked.
class CConnection {
public:
    // Connects to the first address of `host` that answers; with `bTls` completes the
    // handshake and the certificate check. Throws std::runtime_error on failure.
    CConnection(const std::string& host, const std::string& port, bool bTls,
                const std::string& caFile);

    // Sends all of `data`. Throws on failure.
    void Send(std::string_view data);
    // Reads what has come, at most `capacity` bytes, waiting for at least one. Throws on
    // failure and at the end of the stream: every reply this client reads is one it waits for.
    std::size_t Receive(char* data, std::size_t capacity);

private:
    static int Connect(const std::string& host, const std::string& port);
    void StartTls(const std::string& host, const std::string& caFile);

    CSocket m_socket;
    std::unique_ptr<SSL_CTX, SSslContextFree> m_pContext;
    std::unique_ptr<SSL, SSslFree> m_pSsl;
};

CConnection::CConnection(const std::string& host, const std::string& port, bool bTls,
                         const std::string& caFile)
    : m_socket(Connect(host, port)) {
    if (bTls) {
        StartTls(host, caFile);
    }
}

int CConnection::Connect(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        Fail("cannot look up " + host + ": " + ::gai_strerror(lookup));
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(addresses, ::freeaddrinfo);
    int error = 0;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            // Every command is a small write the server answers: none may wait for an
            // acknowledgement.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        error = errno;
        ::close(fd);
    }
    Fail("cannot connect to " + host + " port " + port + ": " + std::strerror(error));
}

void CConnection::StartTls(const std::string& host, const std::string& caFile) {
    m_pContext.reset(SSL_CTX_new(TLS_client_method()));
    if (!m_pContext) {
        Fail(OpenSslError("cannot create the TLS context"));
    }
    SSL_CTX_set_verify(m_pContext.get(), SSL_VERIFY_PEER, nullptr);
    const bool bTrust = caFile.empty() ? SSL_CTX_set_default_verify_paths(m_pContext.get()) == 1
                                       : SSL_CTX_load_verify_locations(
                                             m_pContext.get(), caFile.c_str(), nullptr) == 1;
    if (!bTrust) {
        Fail("cannot load the trusted certificates: " + OpenSslError("unknown error"));
    }
    m_pSsl.reset(SSL_new(m_pContext.get()));
    if (!m_pSsl) {
        Fail(OpenSslError("cannot create the TLS connection"));
    }
    SSL* ssl = m_pSsl.get();
    // One read from the socket takes whatever has come, not a record's header and then its
    // rest; larkbell reads this way too.
    SSL_set_read_ahead(ssl, 1);
    // SSL_set_tlsext_host_name spelled out: the macro casts in the C way.
    std::string sniName = host;
    if (SSL_set_fd(ssl, m_socket.Fd()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1 ||
        SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, sniName.data()) !=
            1) {
        Fail(OpenSslError("cannot set up the TLS connection"));
    }
    if (SSL_connect(ssl) != 1) {
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK) {
            Fail(std::string("the server's certificate is not trusted: ") +
                 X509_verify_cert_error_string(verified));
        }
        Fail("TLS handshake failed: " + OpenSslError("the connection ended"));
    }
}

void CConnection::Send(std::string_view data) {
    while (!data.empty()) {
        std::size_t sent = 0;
        if (m_pSsl) {
            if (SSL_write_ex(m_pSsl.get(), data.data(), data.size(), &sent) != 1) {
                Fail("cannot send: " + OpenSslError("the connection ended"));
            }
        } else {
            const ssize_t n = ::send(m_socket.Fd(), data.data(), data.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                Fail(std::string("cannot send: ") + std::strerror(errno));
            }
            sent = static_cast<std::size_t>(n);
        }
        data.remove_prefix(sent);
    }
}

std::size_t CConnection::Receive(char* data, std::size_t capacity) {
    if (m_pSsl) {
        std::size_t received = 0;
        if (SSL_read_ex(m_pSsl.get(), data, capacity, &received) != 1) {
            Fail("the connection ended inside a reply: " + OpenSslError("end of stream"));
        }
        return received;
    }
    for (;;) {
        const ssize_t n = ::recv(m_socket.Fd(), data, capacity, 0);
        if (n > 0) {
            return static_cast<std::size_t>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        Fail(n == 0 ? std::string("the connection ended inside a reply")
                    : std::string("cannot read: ") + std::strerror(errno));
    }
}

// The replies in the order they come, from one buffer that the connection fills.
class CReplyReader {
public:
    explicit CReplyReader(CConnection& connection)
        : m_connection(connection), m_buffer(READ_BUFFER_SIZE) {}

    // Waits for the next whole reply (up to "\r\n.\r\n" when `bMultiLine` and the status is
    // +OK) and takes it from the buffer. Returns its status line without the line end, valid
    // until the next call. Throws when the status is not +OK, naming `command`.
    std::string_view Next(bool bMultiLine, std::string_view command);

private:
    // The offset from the start of the unread bytes where `pattern` first occurs at or after
    // `from`, reading until it has come.
    std::size_t Await(std::string_view pattern, std::size_t from);
    // Reads more after what is unread, making room first.
    void Fill();

    CConnection& m_connection;
    std::vector<char> m_buffer;
    std::size_t m_nStart = 0;  // the first unread byte
    std::size_t m_nEnd = 0;    // after the last byte read
};

std::string_view CReplyReader::Next(bool bMultiLine, std::string_view command) {
    const std::size_t statusEnd = Await("\r\n", 0);
    const std::string_view status(m_buffer.data() + m_nStart, statusEnd);
    if (!status.starts_with("+OK")) {
        Fail(std::string(command) + ": " + std::string(status));
    }
    // The end mark's first line end is the status line's own when the body is empty.
    const std::size_t end = bMultiLine ? Await("\r\n.\r\n", statusEnd) + 5 : statusEnd + 2;
    m_nStart += end;
    return status;
}

std::size_t CReplyReader::Await(std::string_view pattern, std::size_t from) {
    for (;;) {
        const std::string_view unread(m_buffer.data() + m_nStart, m_nEnd - m_nStart);
        const std::size_t found = unread.find(pattern, from);
        if (found != std::string_view::npos) {
            return found;
        }
        // A pattern cut by the end of what came is found from its first byte next time.
        if (unread.size() >= pattern.size()) {
            from = std::max(from, unread.size() - (pattern.size() - 1));
        }
        Fill();
    }
}

void CReplyReader::Fill() {
    if (m_nEnd == m_buffer.size()) {
        if (m_nStart > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_nStart, m_nEnd - m_nStart);
            m_nEnd -= m_nStart;
            m_nStart = 0;
        } else {
            m_buffer.resize(m_buffer.size() * 2);
        }
    }
    m_nEnd += m_connection.Receive(m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd);
}

int ParseNumber(std::string_view text, const char* what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        Fail(std::string("not a ") + what + ": " + std::string(text));
    }
    return value;
}

// The message count of a STAT reply's status line, "+OK COUNT SIZE".
int StatCount(std::string_view status) {
    status.remove_prefix(std::min(status.size(), std::size_t{4}));
    return ParseNumber(status.substr(0, status.find(' ')), "message count in STAT's reply");
}

// Command `i` of the full check after STAT: "TOP i 5" for i = 1..count, then LIST.
void AppendListingCommand(std::string& commands, int i, int count) {
    if (i <= count) {
        commands += "TOP ";
        commands += std::to_string(i);
        commands += " 5\r\n";
    } else {
        commands += "LIST\r\n";
    }
}

// The TOP commands and the LIST, each reply read whole before the next command.
void ListSerially(CConnection& connection, CReplyReader& replies, int count) {
    std::string command;
    for (int i = 1; i <= count + 1; ++i) {
        command.clear();
        AppendListingCommand(command, i, count);
        connection.Send(command);
        replies.Next(true, i <= count ? "TOP" : "LIST");
    }
}

// The same commands in windows: a batch goes out in one write whenever few are in flight,
// and the replies are read in order meanwhile.
void ListPipelined(CConnection& connection, CReplyReader& replies, int count) {
    const int last = count + 1;
    int sent = 0;
    int read = 0;
    std::string batch;
    while (read < last) {
        if (sent < last && sent - read <= PIPELINE_REFILL) {
            batch.clear();
            while (sent < last && sent - read < PIPELINE_WINDOW) {
                AppendListingCommand(batch, ++sent, count);
            }
            connection.Send(batch);
        }
        ++read;
        replies.Next(true, read <= count ? "TOP" : "LIST");
    }
}

// The whole conversation; returns the message count STAT gave.
int Check(const std::string& host, const std::string& port, int security, const std::string& caFile,
          const std::string& user, const std::string& password, bool bFull, bool bPipelined) {
    CConnection connection(host, port, security == SECURITY_TLS, caFile);
    CReplyReader replies(connection);
    replies.Next(false, "greeting");
    connection.Send("USER " + user + "\r\n");
    replies.Next(false, "USER");
    connection.Send("PASS " + password + "\r\n");
    replies.Next(false, "PASS");
    connection.Send("STAT\r\n");
    const int count = StatCount(replies.Next(false, "STAT"));
    if (bFull) {
        if (bPipelined) {
            ListPipelined(connection, replies, count);
        } else {
            ListSerially(connection, replies, count);
        }
    }
    connection.Send("QUIT\r\n");
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool bArgsOk =
        (args.size() >= 5 && args.size() <= 7) &&
        (args.size() < 6 || args[5] == "full" || args[5] == "unchanged") &&
        (args.size() < 7 || args[6] == "pipelined" || args[6] == "serial") &&
        (args[2] == std::to_string(SECURITY_PLAIN) || args[2] == std::to_string(SECURITY_TLS));
    if (!bArgsOk) {
        std::fprintf(stderr,
                     "usage: %s HOST PORT SECURITY CA_FILE USER [full|unchanged "
                     "[pipelined|serial]] (SECURITY 0 or 2, the password on standard input)\n",
                     argv[0]);
        return 2;
    }
    // A server that goes away while we write is a failure to report, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    std::string password;
    std::getline(std::cin, password);
    try {
        ParseNumber(args[1], "port");
        const int count =
            Check(args[0], args[1], std::stoi(args[2]), args[3], args[4], password,
                  args.size() < 6 || args[5] == "full", args.size() == 7 && args[6] == "pipelined");
        std::printf("ok %d\n", count);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "larkbell_bare_client: %s\n", failure.what());
        return 1;
    }
}
