// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_socket.h"

#include <QtGlobal>

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mail/tls_channel.h"
#include "res/translation.h"

namespace {

// Each thread has its own value, so the error must be read on the thread whose call failed.
// Success does not reset it; it means something only right after a failure.
thread_local int t_nLastError = 0;

void SetLastError(int code) {
    t_nLastError = code;
}

bool WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK;
}

// The monotonic clock does not jump when the system time is set, so differences between two calls
// can be used for time limits. 2 s and 500000000 ns give 2500.
std::int64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// A non-blocking stream socket of `family` without Nagle's delay, or -1 (errno set).
int NewStreamSocket(int family) {
    // SOCK_CLOEXEC keeps the connection from being inherited by programs that this process starts.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd >= 0) {
        // Every command is one write that waits for its reply (or a batch of them): holding
        // one back until an earlier segment is acknowledged only adds a round trip.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

}  // namespace

int PopSocketLastError() {
    return t_nLastError;
}

// The cancel event lives as long as the object and is reused for later connections. If it cannot
// be made it stays negative, which Create and ConnectFirst turn into EMFILE.
CPopSocket::CPopSocket() : m_nCancelEvent(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CPopSocket::~CPopSocket() {
    Close();
    if (m_nCancelEvent >= 0) {
        ::close(m_nCancelEvent);
    }
}

// Refuses to replace an open socket, whose descriptor would otherwise be lost; call Close first. A
// socket without a working cancel event is refused too, because its waits could not be
// interrupted.
bool CPopSocket::Create(int family) {
    if (m_nSocket >= 0) {
        SetLastError(EISCONN);
        return false;
    }
    if (m_nCancelEvent < 0) {
        SetLastError(EMFILE);
        return false;
    }
    if (family != AF_INET && family != AF_INET6) {
        SetLastError(EAFNOSUPPORT);
        return false;
    }
    m_nSocket = NewStreamSocket(family);
    if (m_nSocket < 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

// Reading an eventfd returns its count and sets it to zero. The descriptor is non-blocking, so the
// next read fails and ends the loop instead of hanging.
void CPopSocket::DrainCancelEvent() {
    std::uint64_t count = 0;
    while (::read(m_nCancelEvent, &count, sizeof count) > 0) {
    }
}

// The one place where this class sleeps. The cancel event is polled along with the caller's
// descriptors, and on return `fds` has its old length again, with revents filled in for the caller
// to inspect.
CPopSocket::EWaitResult CPopSocket::PollOrCancel(std::vector<pollfd>& fds, int limitMs) {
    // A cancel signalled after an earlier wait ended belongs to no one: drop it before this
    // wait is announced, so only cancels aimed at this wait can end it.
    if (m_bCancelSignalled.exchange(false)) {
        DrainCancelEvent();
    }
    m_bWaiting.store(true);
    // The flag is tested after m_bWaiting is set, not before. If a canceller sets the flag and
    // then calls CancelBlockingCall, it is either seen here or finds the wait announced and
    // signals the event; the other order would leave a gap between the two.
    if (m_pCancelFlag != nullptr && m_pCancelFlag->load()) {
        m_bWaiting.store(false);
        SetLastError(SOCKET_ERROR_INTERRUPTED);
        return EWaitResult::Interrupted;
    }
    // Added last so that fds.back() finds it and the caller's own indices do not shift.
    fds.push_back({m_nCancelEvent, POLLIN, 0});
    // A negative timeout would make poll wait without end, so it is raised to 0.
    const int ready = ::poll(fds.data(), fds.size(), std::max(limitMs, 0));
    // Saved at once, before later calls can overwrite errno.
    const int pollError = errno;
    m_bWaiting.store(false);
    const bool bCancelled = ready > 0 && (fds.back().revents & POLLIN) != 0;
    fds.pop_back();
    // A cancel wins even if the caller's descriptors became ready in the same poll.
    if (bCancelled) {
        m_bCancelSignalled.store(false);
        DrainCancelEvent();
        SetLastError(SOCKET_ERROR_INTERRUPTED);
        return EWaitResult::Interrupted;
    }
    if (ready > 0) {
        return EWaitResult::Ready;
    }
    // A timeout and an interrupting signal look alike to the caller: nothing is ready, and it
    // decides whether to go on.
    if (ready == 0 || pollError == EINTR) {
        return EWaitResult::WakeUp;
    }
    SetLastError(pollError);
    return EWaitResult::Failed;
}

// Waits for at most WAKEUP_MS, even if the caller allows more, so control returns to the caller
// regularly.
CPopSocket::EWaitResult CPopSocket::Wait(EWait what, bool* pWritable, int limitMs) {
    if (m_nSocket < 0) {
        SetLastError(EBADF);
        return EWaitResult::Failed;
    }
    const short events = what == EWait::Readable   ? POLLIN
                         : what == EWait::Writable ? POLLOUT
                                                   : static_cast<short>(POLLIN | POLLOUT);
    std::vector<pollfd> fds = {{m_nSocket, events, 0}};
    const EWaitResult result = PollOrCancel(fds, std::min(limitMs, WAKEUP_MS));
    // *pWritable is written only when the wait ends as Ready. If the socket is readable and
    // writable together it becomes false, so the caller reads first.
    if (result == EWaitResult::Ready && pWritable != nullptr) {
        // Error and hang-up count as ready too: the retry reports them. Reading comes first.
        *pWritable = (fds[0].revents & POLLOUT) != 0 && (fds[0].revents & POLLIN) == 0;
    }
    return result;
}

// A limit of zero or less means no limit. With a limit of 5000 and a start at 1000, the time is
// not up at 5999 and is up at 6000. Sets ETIMEDOUT only when it returns true.
bool CPopSocket::TimeIsUp(std::int64_t startMs) const {
    if (m_nTimeLimitMs <= 0 || MonotonicMs() - startMs < m_nTimeLimitMs) {
        return false;
    }
    SetLastError(ETIMEDOUT);
    return true;
}

int CPopSocket::WaitSlice(std::int64_t startMs) const {
    if (m_nTimeLimitMs <= 0) {
        return WAKEUP_MS;
    }
    const std::int64_t left = startMs + m_nTimeLimitMs - MonotonicMs();
    // Clamping before the cast keeps the value within int. Once the limit has passed the result is
    // 0, so the next poll returns at once and the caller can notice the time.
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, WAKEUP_MS));
}

// Works on the socket made by Create, so the address must be of the same family. On failure the
// socket stays open, and Close is needed before another Create.
bool CPopSocket::Connect(const sockaddr* address, socklen_t length) {
    if (m_nSocket < 0) {
        SetLastError(EBADF);
        return false;
    }
    if (::connect(m_nSocket, address, length) == 0) {
        return true;
    }
    // An interrupted connect carries on in the background just like one in progress, so both go on
    // to the wait.
    if (errno != EINPROGRESS && errno != EINTR) {
        SetLastError(errno);
        return false;
    }
    const std::int64_t start = MonotonicMs();
    for (;;) {
        switch (Wait(EWait::Writable, nullptr, WaitSlice(start))) {
            case EWaitResult::Ready: {
                int code = 0;
                socklen_t size = sizeof code;
                // Writable only means that the attempt is over; SO_ERROR tells whether it
                // succeeded.
                if (::getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &code, &size) != 0) {
                    code = errno;
                }
                if (code != 0) {
                    SetLastError(code);
                    return false;
                }
                return true;
            }
            case EWaitResult::WakeUp:
                if (TimeIsUp(start)) {
                    return false;
                }
                break;
            case EWaitResult::Interrupted:
            case EWaitResult::Failed:
                return false;
        }
    }
}

// Tries the addresses in order, starting another one each staggerMs while earlier ones are still
// pending, and keeps the first to connect. With a stagger of 250, three silent addresses are
// started at about 0, 250 and 500 ms. `connected` is set only on success.
bool CPopSocket::ConnectFirst(const std::vector<SSocketAddress>& addresses, int staggerMs,
                              std::size_t& connected) {
    if (m_nSocket >= 0 || m_nCancelEvent < 0) {
        SetLastError(m_nSocket >= 0 ? EISCONN : EMFILE);
        return false;
    }
    struct SAttempt {
        int fd;
        std::size_t index;
    };
    // Holds the descriptors still under way. Each must end up either closed or moved to m_nSocket,
    // which is why every way out of the loop below deals with this list.
    std::vector<SAttempt> attempts;
    const auto closeAll = [&attempts] {
        for (const SAttempt& attempt : attempts) {
            ::close(attempt.fd);
        }
        attempts.clear();
    };
    // An empty address list never enters the attempts, so its error is decided here.
    int lastError = addresses.empty() ? EDESTADDRREQ : ETIMEDOUT;
    std::size_t next = 0;
    const std::int64_t start = MonotonicMs();
    std::int64_t nextStart = start;
    for (;;) {
        // The next attempt starts when its time has come, or at once when none is left.
        while (next < addresses.size() && (attempts.empty() || MonotonicMs() >= nextStart)) {
            const SSocketAddress& target = addresses[next];
            const int fd = NewStreamSocket(target.address.ss_family);
            const int code = fd < 0 ? errno
                             : ::connect(fd, reinterpret_cast<const sockaddr*>(&target.address),
                                         target.length) == 0
                                 ? 0
                                 : errno;
            if (fd >= 0 && code == 0) {
                // The new descriptor is not in `attempts` yet, so this closes only the slower
                // rivals.
                closeAll();
                m_nSocket = fd;
                connected = next;
                return true;
            }
            if (fd >= 0 && (code == EINPROGRESS || code == EINTR)) {
                attempts.push_back({fd, next});
                nextStart = MonotonicMs() + staggerMs;
            } else {
                // nextStart is left alone after an immediate failure, so the inner loop goes
                // straight on to the next address.
                lastError = code;
                if (fd >= 0) {
                    ::close(fd);
                }
            }
            ++next;
        }
        // The inner loop does not stop with an empty list while addresses remain, so at this point
        // all of them have failed. The error of the latest failure is the one reported.
        if (attempts.empty()) {
            SetLastError(lastError);
            return false;
        }
        // The limit counts from the start of the whole call, not from each attempt.
        if (TimeIsUp(start)) {
            closeAll();
            return false;
        }
        std::vector<pollfd> fds;
        for (const SAttempt& attempt : attempts) {
            fds.push_back({attempt.fd, POLLOUT, 0});
        }
        int limit = WaitSlice(start);
        // While addresses remain, the wait must end in time for the next start: with 80 ms to go
        // and a longer slice, it lasts 80 ms.
        if (next < addresses.size()) {
            limit = static_cast<int>(
                std::clamp<std::int64_t>(nextStart - MonotonicMs(), 0, std::int64_t{limit}));
        }
        const EWaitResult waited = PollOrCancel(fds, limit);
        if (waited == EWaitResult::Interrupted || waited == EWaitResult::Failed) {
            closeAll();
            return false;
        }
        // Entry i of `fds` belongs to entry i of `attempts`. Going backwards keeps that true after
        // an erase, since only entries already visited move. After a plain wake-up no revents are
        // set and the loop changes nothing.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) {
                continue;
            }
            int code = 0;
            socklen_t size = sizeof code;
            if (::getsockopt(fds[i].fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0) {
                code = errno;
            }
            if (code == 0) {
                m_nSocket = fds[i].fd;
                connected = attempts[i].index;
                // The winner must leave the list before closeAll, which would otherwise close the
                // socket just stored in m_nSocket.
                attempts.erase(attempts.begin() + static_cast<std::ptrdiff_t>(i));
                closeAll();
                return true;
            }
            lastError = code;
            ::close(fds[i].fd);
            attempts.erase(attempts.begin() + static_cast<std::ptrdiff_t>(i));
            // A failure makes way for the next address at once.
            nextStart = MonotonicMs();
        }
    }
}

// True means only that the operation may be tried again, after readiness or a mere wake-up.
// Callers therefore repeat their call and must be ready for it to block once more.
bool CPopSocket::WaitFor(EWait what) {
    const std::int64_t start = MonotonicMs();
    for (;;) {
        switch (Wait(what, nullptr, WaitSlice(start))) {
            case EWaitResult::Ready:
                return true;
            case EWaitResult::WakeUp:
                // The caller tries again after a wake-up, unless the time is up.
                return !TimeIsUp(start);
            case EWaitResult::Interrupted:
            case EWaitResult::Failed:
                return false;
        }
    }
}

// Repeats one TLS operation with the same arguments until it is done, closed or failed. Closed is
// kept apart from Failed so that a read can report the end of the connection as 0.
CPopSocket::ETlsOutcome CPopSocket::RunTls(ETlsOp op, void* output, const void* input,
                                           std::size_t length, std::size_t& done) {
    for (;;) {
        CTlsChannel::EStep step = CTlsChannel::EStep::Failed;
        switch (op) {
            case ETlsOp::Handshake:
                step = m_pTls->Handshake();
                break;
            case ETlsOp::Read:
                step = m_pTls->Read(output, length, done);
                break;
            case ETlsOp::Write:
                step = m_pTls->Write(input, length, done);
                break;
        }
        switch (step) {
            case CTlsChannel::EStep::Done:
                return ETlsOutcome::Done;
            case CTlsChannel::EStep::Closed:
                return ETlsOutcome::Closed;
            case CTlsChannel::EStep::WantRead:
            case CTlsChannel::EStep::WantWrite:
                // The direction comes from the step, not from the operation: a TLS read may have
                // to write first, and a write may have to read.
                if (!WaitFor(step == CTlsChannel::EStep::WantRead ? EWait::Readable
                                                                  : EWait::Writable)) {
                    m_strTlsError = Translate(
                        "Session",
                        PopSocketLastError() == SOCKET_ERROR_INTERRUPTED
                            ? QT_TRANSLATE_NOOP("Session", "interrupted")
                        : PopSocketLastError() == ETIMEDOUT
                            ? QT_TRANSLATE_NOOP("Session", "no answer in time")
                            : QT_TRANSLATE_NOOP("Session", "waiting on the socket failed"));
                    return ETlsOutcome::Failed;
                }
                break;
            case CTlsChannel::EStep::Failed:
                m_strTlsError = m_pTls->Error();
                // Errors of the protocol itself have no system code, so EPROTO stands in for them.
                SetLastError(m_pTls->SystemError() != 0 ? m_pTls->SystemError() : EPROTO);
                return ETlsOutcome::Failed;
        }
    }
}

// Needs a connected socket without TLS. A call that breaks this is turned away without setting
// m_bTlsFailed, so a TLS connection already running stays usable. A failed setup or handshake does
// set it, and then only Close clears it.
bool CPopSocket::StartTls(const STlsSettings& settings) {
    m_strTlsError.clear();
    if (m_nSocket < 0 || m_pTls) {
        m_strTlsError = Translate(
            "Session", m_nSocket < 0 ? QT_TRANSLATE_NOOP("Session", "not connected")
                                     : QT_TRANSLATE_NOOP("Session", "TLS is already running"));
        SetLastError(m_nSocket < 0 ? EBADF : EISCONN);
        return false;
    }
    // What the server sent in clear before the handshake is neither TLS nor a reply to what
    // follows it; reading it later as either would let whoever can write into the plain
    // connection speak for the verified server.
    DropReadAhead();
    m_pTls = CTlsChannel::Create(m_nSocket, settings, m_strTlsError);
    if (!m_pTls) {
        m_bTlsFailed = true;
        SetLastError(EPROTO);
        return false;
    }
    std::size_t unused = 0;
    if (RunTls(ETlsOp::Handshake, nullptr, nullptr, 0, unused) != ETlsOutcome::Done) {
        m_bTlsFailed = true;
        return false;
    }
    return true;
}

// Every method that sends or receives for the caller asks this first, so a missing socket and a
// failed TLS start are handled in one place.
bool CPopSocket::CheckUsable() const {
    if (m_nSocket < 0) {
        SetLastError(EBADF);
        return false;
    }
    if (m_bTlsFailed) {
        // After a failed TLS start nothing more may go over the connection, least of all in
        // clear text.
        SetLastError(EPROTO);
        return false;
    }
    return true;
}

// Sends everything or returns -1; after -1 a part may already have gone out. If 600 of 1000 bytes
// are taken, the next turn goes on from byte 600 with the remaining 400. A length of 0 sends
// nothing and returns 0.
int CPopSocket::Send(const void* data, int length) {
    if (!CheckUsable()) {
        return -1;
    }
    if (length < 0 || (data == nullptr && length > 0)) {
        SetLastError(EINVAL);
        return -1;
    }
    const auto* bytes = static_cast<const char*>(data);
    const auto total = static_cast<std::size_t>(length);
    std::size_t sent = 0;
    while (sent < total) {
        if (m_pTls) {
            std::size_t done = 0;
            if (RunTls(ETlsOp::Write, nullptr, bytes + sent, total - sent, done) !=
                ETlsOutcome::Done) {
                return -1;
            }
            sent += done;
            continue;
        }
        // Noted only for plain connections, because ReceivePlain is what uses it.
        m_bSentSinceRead = true;
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it
        // SIGPIPE would by default end the process.
        const ssize_t n = ::send(m_nSocket, bytes + sent, total - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EINTR) {
            continue;
        } else if (!WouldBlock(errno)) {
            SetLastError(errno);
            return -1;
        } else if (!WaitFor(EWait::Writable)) {
            return -1;
        }
    }
    return length;
}

// Hands out stored bytes first and reads from the connection only when the store is empty. Returns
// the count, 0 when the peer has closed, or -1.
int CPopSocket::Receive(void* buffer, int capacity) {
    if (!CheckUsable()) {
        return -1;
    }
    if (capacity <= 0 || buffer == nullptr) {
        SetLastError(EINVAL);
        return -1;
    }
    if (m_nReadAheadStart == m_nReadAheadEnd) {
        const int filled = FillReadAhead();
        if (filled <= 0) {
            return filled;
        }
    }
    // With 5000 bytes stored and a capacity of 2000, three calls return 2000, 2000 and 1000
    // without touching the socket.
    const std::size_t count =
        std::min(static_cast<std::size_t>(capacity), m_nReadAheadEnd - m_nReadAheadStart);
    std::memcpy(buffer, m_pReadAhead.get() + m_nReadAheadStart, count);
    Consume(count);
    return static_cast<int>(count);
}

void CPopSocket::Consume(std::size_t count) {
    // A count larger than what is stored is cut down, so the start cannot pass the end.
    m_nReadAheadStart += std::min(count, m_nReadAheadEnd - m_nReadAheadStart);
    if (m_nReadAheadStart == m_nReadAheadEnd) {
        DropReadAhead();
    }
}

// Unlike Receive, this reads even when unread bytes are stored and appends the new ones behind
// them. The store may move in the process, so pointers into it must be taken again.
int CPopSocket::ReceiveMore() {
    if (!CheckUsable()) {
        return -1;
    }
    return FillReadAhead();
}

// Makes a single attempt and does not wait: the result is the number of bytes taken, which may be
// less than asked, 0 if nothing can go now, or -1.
int CPopSocket::SendAvailable(const char* data, std::size_t length) {
    if (!CheckUsable()) {
        return -1;
    }
    // The cap keeps the count within the int that is returned.
    const std::size_t chunk = std::min<std::size_t>(length, 1u << 30);
    if (m_pTls) {
        std::size_t done = 0;
        switch (m_pTls->Write(data, chunk, done)) {
            case CTlsChannel::EStep::Done:
                return static_cast<int>(done);
            case CTlsChannel::EStep::WantRead:
            case CTlsChannel::EStep::WantWrite:
                return 0;
            case CTlsChannel::EStep::Closed:
            case CTlsChannel::EStep::Failed:
                m_strTlsError = m_pTls->Error();
                SetLastError(m_pTls->SystemError() != 0 ? m_pTls->SystemError() : EPROTO);
                return -1;
        }
        return -1;
    }
    m_bSentSinceRead = true;
    for (;;) {
        const ssize_t n = ::send(m_nSocket, data, chunk, MSG_NOSIGNAL);
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (WouldBlock(errno)) {
            return 0;
        }
        SetLastError(errno);
        return -1;
    }
}

// The counterpart of FillReadAhead that does not wait. RECEIVE_NOTHING_YET is distinct from 0,
// which means that the peer has closed. bWantsWrite becomes true only when TLS must write before
// it can read on.
int CPopSocket::TryFillReadAhead(bool& bWantsWrite) {
    bWantsWrite = false;
    MakeReadRoom();
    // Taken after MakeReadRoom, which may move the store to new memory.
    char* const free = m_pReadAhead.get() + m_nReadAheadEnd;
    const std::size_t room = m_nReadAheadCapacity - m_nReadAheadEnd;
    if (m_pTls) {
        std::size_t read = 0;
        switch (m_pTls->Read(free, room, read)) {
            case CTlsChannel::EStep::Done:
                m_nReadAheadEnd += read;
                return static_cast<int>(read);
            case CTlsChannel::EStep::WantWrite:
                bWantsWrite = true;
                return RECEIVE_NOTHING_YET;
            case CTlsChannel::EStep::WantRead:
                return RECEIVE_NOTHING_YET;
            case CTlsChannel::EStep::Closed:
                return 0;
            case CTlsChannel::EStep::Failed:
                m_strTlsError = m_pTls->Error();
                SetLastError(m_pTls->SystemError() != 0 ? m_pTls->SystemError() : EPROTO);
                return -1;
        }
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(m_nSocket, free, room, 0);
        if (n >= 0) {
            m_nReadAheadEnd += static_cast<std::size_t>(n);
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (WouldBlock(errno)) {
            return RECEIVE_NOTHING_YET;
        }
        SetLastError(errno);
        return -1;
    }
}

// Lets a caller that still has data to send take in replies at the same time. Incoming bytes come
// before RECEIVE_WRITABLE, so replies are not left to pile up while commands go out.
int CPopSocket::ReceiveMoreOrWritable(bool bWantWrite) {
    if (!CheckUsable()) {
        return -1;
    }
    const std::int64_t start = MonotonicMs();
    for (;;) {
        bool bTlsWantsWrite = false;
        // Reading is tried before waiting, because a TLS channel can hold decrypted bytes that
        // poll on the socket does not show.
        const int read = TryFillReadAhead(bTlsWantsWrite);
        if (read != RECEIVE_NOTHING_YET) {
            return read;
        }
        const EWait what = bTlsWantsWrite ? EWait::Writable
                           : bWantWrite   ? EWait::Either
                                          : EWait::Readable;
        bool bWritable = false;
        switch (Wait(what, &bWritable, WaitSlice(start))) {
            case EWaitResult::Ready:
                // If only TLS wanted to write and the caller did not, the loop goes round and
                // repeats the read instead.
                if (bWantWrite && (bWritable || what == EWait::Writable)) {
                    return RECEIVE_WRITABLE;
                }
                break;
            case EWaitResult::WakeUp:
                if (TimeIsUp(start)) {
                    return -1;
                }
                break;
            case EWaitResult::Interrupted:
            case EWaitResult::Failed:
                return -1;
        }
    }
}

// Afterwards at least READ_AHEAD_BYTES are free behind the stored bytes. It does the least that
// achieves this: leave the store alone, slide the unread bytes to the front, or allocate a larger
// one.
void CPopSocket::MakeReadRoom() {
    if (m_nReadAheadCapacity - m_nReadAheadEnd >= READ_AHEAD_BYTES) {
        return;
    }
    const std::size_t kept = m_nReadAheadEnd - m_nReadAheadStart;
    if (m_nReadAheadCapacity - kept >= READ_AHEAD_BYTES) {
        // The old and new places may overlap, so this has to be memmove.
        std::memmove(m_pReadAhead.get(), m_pReadAhead.get() + m_nReadAheadStart, kept);
    } else {
        // Only a reply longer than the store grows it; doubling keeps the copies few.
        const std::size_t capacity = std::max(m_nReadAheadCapacity * 2, kept + READ_AHEAD_BYTES);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (kept > 0) {
            std::memcpy(grown.get(), m_pReadAhead.get() + m_nReadAheadStart, kept);
        }
        m_pReadAhead = std::move(grown);
        m_nReadAheadCapacity = capacity;
    }
    // Both branches have put the unread bytes at the front, so the indices are set alike.
    m_nReadAheadStart = 0;
    m_nReadAheadEnd = kept;
}

// The waiting way to add bytes behind those already stored; the end index moves only when bytes
// arrived. 0 means closed and -1 failed.
int CPopSocket::FillReadAhead() {
    MakeReadRoom();
    char* const free = m_pReadAhead.get() + m_nReadAheadEnd;
    const std::size_t room = m_nReadAheadCapacity - m_nReadAheadEnd;
    if (m_pTls) {
        std::size_t read = 0;
        switch (RunTls(ETlsOp::Read, free, nullptr, room, read)) {
            case ETlsOutcome::Done:
                m_nReadAheadEnd += read;
                return static_cast<int>(read);
            case ETlsOutcome::Closed:
                return 0;
            case ETlsOutcome::Failed:
                return -1;
        }
        return -1;
    }
    const int read = ReceivePlain(free, room);
    if (read > 0) {
        m_nReadAheadEnd += static_cast<std::size_t>(read);
    }
    return read;
}

int CPopSocket::ReceivePlain(char* buffer, std::size_t capacity) {
    // Guesses from the last read: if it had to wait and something was sent since, the reply is
    // probably not there yet either. Waiting first then saves a recv that would only report that
    // it would block. A wrong guess costs one poll that returns at once.
    bool bWaited = m_bSentSinceRead && m_bLastReadWaited;
    m_bSentSinceRead = false;
    if (bWaited && !WaitFor(EWait::Readable)) {
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(m_nSocket, buffer, capacity, 0);
        if (n >= 0) {
            // Remembered for the guess at the next read. A read without a send before it starts
            // from false, so data that is already there clears the habit.
            m_bLastReadWaited = bWaited;
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (!WouldBlock(errno)) {
            SetLastError(errno);
            return -1;
        }
        bWaited = true;
        if (!WaitFor(EWait::Readable)) {
            return -1;
        }
    }
}

// Leaves the object ready for another Create or ConnectFirst, and a second call finds nothing to
// do. The TLS channel works on the socket, so it is shut down and released before the descriptor
// is closed. The cancel event stays open.
void CPopSocket::Close() {
    DropReadAhead();
    if (m_pTls) {
        m_pTls->Shutdown();
        m_pTls.reset();
    }
    m_bTlsFailed = false;
    if (m_nSocket >= 0) {
        ::close(m_nSocket);
        m_nSocket = -1;
    }
}

// Meant to be called while another thread is waiting. The event stays readable until it is
// drained, so a poll that begins just after the write still sees it. It ends one wait and does not
// touch the flag behind m_pCancelFlag.
void CPopSocket::CancelBlockingCall() {
    // Only a wait that is armed is signalled; a cancel with no waiter leaves nothing behind
    // (the one that races with the end of a wait is drained by the next one).
    if (m_bWaiting.load()) {
        const std::uint64_t one = 1;
        // The result can be ignored: if the counter is too full to take another count, the event
        // is readable already.
        [[maybe_unused]] const ssize_t ignored = ::write(m_nCancelEvent, &one, sizeof one);
        // Set after the write, so that when PollOrCancel finds it true, the count is already there
        // to be drained.
        m_bCancelSignalled.store(true);
    }
}
