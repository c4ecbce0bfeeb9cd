// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_pop_peer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/wait_limit.h"

namespace {

// A line longer than this without CR LF is a client fault, not something to keep reading.
constexpr std::size_t MAX_CLIENT_LINE = 1024 * 1024;
// Plays a scripted server on one thread per peer: Run accepts a single client and hands the steps
// to RunStep, which talks through CConnection and stops the script by returning false. The test's
// thread shares flags, failures and received lines with it under m_mutex, and m_cv tells either
// side of a change. Blocking polls do not see m_cv, so two eventfds wake them: the finish event
// ends the wait for a client, the abort event also ends reads. Listening starts in the
// constructor, before the thread, so a client may connect as soon as the peer exists.
constexpr std::size_t FLOOD_BLOCK = 64 * 1024;
constexpr auto PIECE_PAUSE = std::chrono::milliseconds(1);

// The event is never read back, so once written it stays readable and ends later polls too, not
// only the one now waiting.
void Signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

SPeerStep ServerSays(std::string bytes) {
    return {SPeerStep::EKind::Says, std::move(bytes), 0};
}
SPeerStep ServerSaysInPieces(std::string bytes, std::size_t pieceSize) {
    return {SPeerStep::EKind::Says, std::move(bytes), pieceSize};
}
SPeerStep ServerFloods(std::string pattern) {
    return {SPeerStep::EKind::Floods, std::move(pattern), 0};
}
SPeerStep ClientSends(std::string line) {
    return {SPeerStep::EKind::Sends, std::move(line), 0};
}
SPeerStep PauseUntilReleased() {
    return {SPeerStep::EKind::Pause, {}, 0};
}
SPeerStep ServerCloses() {
    return {SPeerStep::EKind::ServerCloses, {}, 0};
}
SPeerStep ClientCloses() {
    return {SPeerStep::EKind::ClientCloses, {}, 0};
}
SPeerStep ServerStartsTls() {
    return {SPeerStep::EKind::StartTls, {}, 0};
}

// One accepted connection, plain or TLS. Every wait also ends on the peer's hard stop.
class CScriptedPopPeer::CConnection {
public:
    // The descriptor is borrowed: Run closes it after this object is gone, so the destructor can
    // still send the TLS close notice on it.
    CConnection(int fd, int abortEvent) : m_nFd(fd), m_nAbortEvent(abortEvent) {}
    ~CConnection() {
        if (m_pSsl != nullptr) {
            SSL_shutdown(m_pSsl);
            SSL_free(m_pSsl);
        }
    }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    bool StartTls(SSL_CTX* context, std::string& failure) {
        m_pSsl = SSL_new(context);
        if (m_pSsl == nullptr || SSL_set_fd(m_pSsl, m_nFd) != 1) {
            failure = "server could not set up TLS";
            return false;
        }
        // Blocks without watching the abort event; the destructor of the peer gets it to return by
        // shutting the socket down.
        if (SSL_accept(m_pSsl) != 1) {
            // Errors left in the thread's OpenSSL queue would mislead a later SSL_get_error.
            ERR_clear_error();
            failure = "TLS handshake with the client failed";
            return false;
        }
        return true;
    }

    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = 0;
            if (m_pSsl != nullptr) {
                // SSL_write takes no flag like MSG_NOSIGNAL, so this branch relies on the SIGPIPE
                // mask that Run sets for the thread.
                written = SSL_write(m_pSsl, bytes.data(), static_cast<int>(bytes.size()));
            } else {
                written = ::send(m_nFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (written < 0 && errno == EINTR) {
                    continue;
                }
            }
            if (written <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // >0 bytes read, 0 the client closed, -1 failure or hard stop.
    ssize_t Read(char* buffer, std::size_t capacity) {
        // Bytes that OpenSSL has already decrypted no longer show on the socket, so polling for
        // them could wait forever.
        if (m_pSsl == nullptr || SSL_pending(m_pSsl) == 0) {
            std::array<pollfd, 2> fds{{{m_nFd, POLLIN, 0}, {m_nAbortEvent, POLLIN, 0}}};
            while (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno != EINTR) {
                    return -1;
                }
            }
            if (fds[1].revents != 0) {
                return -1;
            }
        }
        if (m_pSsl != nullptr) {
            const int got = SSL_read(m_pSsl, buffer, static_cast<int>(capacity));
            if (got > 0) {
                return got;
            }
            // Only a proper TLS close notice counts as a close (0); a connection cut without one
            // gives -1.
            return SSL_get_error(m_pSsl, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        ssize_t got = 0;
        do {
            got = ::recv(m_nFd, buffer, capacity, 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }

    // Reads one CR LF line into `line` (without CR LF). false with `failure` otherwise.
    bool ReadLine(std::string& line, std::string& failure) {
        for (;;) {
            // One read may bring several lines, and the rest waits in m_strPending. With "USER
            // bob\r\nQUIT\r\n" pending, end is 8, the line is "USER bob" and 10 bytes go, leaving
            // "QUIT\r\n" for the next call.
            const std::size_t end = m_strPending.find("\r\n");
            if (end != std::string::npos) {
                line = m_strPending.substr(0, end);
                m_strPending.erase(0, end + 2);
                return true;
            }
            // Tested only while no CR LF is found, before each read, so the buffer can pass the
            // limit by at most one read of 4096 bytes.
            if (m_strPending.size() > MAX_CLIENT_LINE) {
                failure = "client sent a line without end";
                return false;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = Read(buffer.data(), buffer.size());
            if (got <= 0) {
                failure = m_strPending.empty() ? std::string("client closed the connection")
                                               : "client closed the connection after '" +
                                                     Printable(m_strPending) + "'";
                return false;
            }
            m_strPending.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }

    // Waits for the client's close; false with what it sent instead.
    bool ExpectClose(std::string& unexpected) {
        // Bytes that came along with the last line were sent before the close, so they count as
        // unexpected too.
        std::string extra = std::exchange(m_strPending, {});
        for (;;) {
            std::array<char, 4096> buffer{};
            const ssize_t got = Read(buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            extra.append(buffer.data(), static_cast<std::size_t>(got));
        }
        unexpected = extra;
        return extra.empty();
    }

private:
    int m_nFd;
    int m_nAbortEvent;
    SSL* m_pSsl = nullptr;
    std::string m_strPending;
};

namespace {

// A listening socket on loopback port `port`, or on one that the kernel picks when it is 0;
// the port in `port`.
int ListenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    const int reuse = 1;
    // Lets a port be bound again while old connections on it linger in TIME_WAIT, as when
    // CPeerPort takes a given port once more.
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    }
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(std::string("scripted peer cannot listen: ") +
                                 std::strerror(errno));
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

CPeerPort::CPeerPort() {
    // m_nPort is still 0 here, so the kernel picks the port and the call stores it.
    m_nFd = ListenOnLoopback(m_nPort);
}

CPeerPort::CPeerPort(std::uint16_t port) : m_nPort(port) {
    m_nFd = ListenOnLoopback(m_nPort);
}

CPeerPort::~CPeerPort() {
    ::close(m_nFd);
}

CScriptedPopPeer::CScriptedPopPeer(std::vector<SPeerStep> script, SSL_CTX* tls)
    : m_script(std::move(script)), m_pTls(tls) {
    m_nListen = ListenOnLoopback(m_nPort);
    m_nFinishEvent = ::eventfd(0, EFD_CLOEXEC);
    m_nAbortEvent = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

CScriptedPopPeer::CScriptedPopPeer(std::vector<SPeerStep> script, const CPeerPort& port)
    : m_script(std::move(script)), m_pTls(nullptr) {
    // A duplicate: closing it leaves the port listening for the next peer.
    m_nListen = ::dup(port.Fd());
    m_nPort = port.Port();
    m_nFinishEvent = ::eventfd(0, EFD_CLOEXEC);
    m_nAbortEvent = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

// After Finish the thread is already joined and only the descriptors are left to close. Otherwise
// the flag and both events are set, and shutdown covers what they cannot reach: a handshake or
// write blocked in the socket.
CScriptedPopPeer::~CScriptedPopPeer() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_bFinishing = true;
            if (m_nConnection >= 0) {
                ::shutdown(m_nConnection, SHUT_RDWR);  // ends a blocking TLS call
            }
        }
        m_cv.notify_all();
        Signal(m_nFinishEvent);
        Signal(m_nAbortEvent);
        m_thread.join();
    }
    ::close(m_nListen);
    ::close(m_nFinishEvent);
    ::close(m_nAbortEvent);
}

void CScriptedPopPeer::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_bReleased = true;
    }
    m_cv.notify_all();
}

// m_bEnded is part of the condition so that a script that stops early wakes the test at once
// instead of using up the time limit.
bool CScriptedPopPeer::WaitUntilPaused() {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, TEST_WAIT_LIMIT, [this] { return m_bPaused || m_bEnded; })) {
        ADD_FAILURE() << "the client never reached the peer's pause";
    }
    return m_bPaused;
}

// Raises the soft stop only. Read does not watch it, so a step waiting there holds up the join
// until the client sends or closes. m_bFinishing stays set, so every later pause passes at once.
std::vector<std::string> CScriptedPopPeer::Finish() {
    {
        std::lock_guard lock(m_mutex);
        m_bFinishing = true;
    }
    m_cv.notify_all();
    Signal(m_nFinishEvent);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    return m_failures;
}

std::vector<std::string> CScriptedPopPeer::ReceivedLines() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void CScriptedPopPeer::Fail(std::string failure) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back(std::move(failure));
}

int CScriptedPopPeer::AcceptClient() {
    std::array<pollfd, 3> fds{
        {{m_nListen, POLLIN, 0}, {m_nFinishEvent, POLLIN, 0}, {m_nAbortEvent, POLLIN, 0}}};
    while (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (fds[2].revents != 0) {
        return -1;
    }
    if (fds[0].revents == 0) {
        // Finishing: the client is done, so a connection it made is already queued.
        pollfd queued{m_nListen, POLLIN, 0};
        if (::poll(&queued, 1, 0) != 1) {
            return -1;
        }
    }
    return ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
}

void CScriptedPopPeer::Run() {
    // A write to a client that has gone must fail with EPIPE, not end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const int fd = AcceptClient();
    if (fd < 0) {
        Fail("client never connected");
    } else {
        // Without this the kernel may hold back small writes and join them, and the client would
        // not see the pieces apart.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            std::lock_guard lock(m_mutex);
            m_nConnection = fd;
        }
        {
            CConnection connection(fd, m_nAbortEvent);
            for (const SPeerStep& step : m_script) {
                if (!RunStep(connection, step)) {
                    break;
                }
            }
        }
        // Cleared and closed under one lock, so the destructor cannot shut down a descriptor
        // number that is closed or in use again elsewhere.
        std::lock_guard lock(m_mutex);
        m_nConnection = -1;
        ::close(fd);
    }
    {
        // Also reached when no client came, so WaitUntilPaused does not wait on a finished script.
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
    }
    m_cv.notify_all();
}

bool CScriptedPopPeer::RunStep(CConnection& connection, const SPeerStep& step) {
    using EKind = SPeerStep::EKind;
    switch (step.kind) {
        case EKind::Says: {
            // Text of 11 bytes in pieces of 4 goes out as 4, 4 and 3, as substr stops at the end.
            // Empty text with size 0 makes the piece 0 too, but then the loop does not run, so the
            // step cannot spin.
            const std::size_t piece = step.nPieceSize == 0 ? step.strText.size() : step.nPieceSize;
            for (std::size_t at = 0; at < step.strText.size(); at += piece) {
                if (!connection.Write(std::string_view(step.strText).substr(at, piece))) {
                    Fail("client went away before the server said '" + Printable(step.strText) +
                         "'");
                    return false;
                }
                if (step.nPieceSize != 0) {
                    std::this_thread::sleep_for(PIECE_PAUSE);
                }
            }
            return true;
        }
        case EKind::Floods: {
            // Large writes: the client's reads are what the test is about, not the peer's.
            std::string block;
            // Whole copies only, so the pattern runs on unbroken from one block to the next: 10
            // bytes are repeated 6554 times, 65540 bytes. An empty pattern leaves the block empty
            // and nothing is sent.
            while (!step.strText.empty() && block.size() < FLOOD_BLOCK) {
                block += step.strText;
            }
            // A failed write is the expected end here, so it is not recorded as a failure.
            while (!block.empty() && connection.Write(block)) {
            }
            return true;
        }
        case EKind::Sends: {
            std::string line;
            std::string failure;
            if (!connection.ReadLine(line, failure)) {
                Fail(failure + " where it should have sent '" + step.strText + "'");
                return false;
            }
            {
                // Kept before the comparison, so ReceivedLines also holds the line that broke the
                // script.
                std::lock_guard lock(m_mutex);
                m_received.push_back(line);
            }
            if (line != step.strText) {
                Fail("client sent '" + Printable(line) + "' instead of '" + step.strText + "'");
                return false;
            }
            return true;
        }
        case EKind::Pause: {
            std::unique_lock lock(m_mutex);
            m_bPaused = true;
            m_cv.notify_all();
            // A Release that came before the pause is remembered and lets it pass at once, without
            // the mutex being given up, so WaitUntilPaused cannot see that pause. Several early
            // calls count as one.
            m_cv.wait(lock, [this] { return m_bReleased || m_bFinishing; });
            m_bPaused = false;
            // Used up here, so the next pause needs a Release of its own.
            m_bReleased = false;
            return true;
        }
        case EKind::ServerCloses:
            // Ends the script without a failure; Run then closes the socket.
            return false;
        case EKind::ClientCloses: {
            std::string unexpected;
            if (!connection.ExpectClose(unexpected)) {
                Fail("client sent '" + Printable(unexpected) + "' instead of closing");
            }
            return true;
        }
        case EKind::StartTls: {
            std::string failure;
            if (m_pTls == nullptr) {
                Fail("the script asks for TLS but the peer has no TLS context");
                return false;
            }
            if (!connection.StartTls(m_pTls, failure)) {
                Fail(failure);
                return false;
            }
            return true;
        }
    }
    return false;
}
