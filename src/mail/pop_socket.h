// SPDX-License-Identifier: GPL-3.0-or-later
// The POP3 connection's TCP socket: every call blocks the calling thread until it can complete,
// and another thread can interrupt a waiting call at any moment. Optionally runs TLS over the
// same connection.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The thread's last socket error after a failed call: the interrupted-call code below, an
// errno value, or a connect completion code.
inline constexpr int SOCKET_ERROR_INTERRUPTED = 10004;

// Last socket error of the calling thread (0 when none was recorded).
int PopSocketLastError();

// One address to connect to, port included.
struct SSocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// How to verify the server at StartTls.
struct STlsSettings {
    std::string strHostName;  // the name (or IP literal) the certificate must match
    std::string strCaFile;    // PEM file of trusted certificates; empty = the system store
};

class CTlsChannel;

class CPopSocket {
public:
    // Unconnected; wake-up period 2000 ms.
    CPopSocket();
    // Closes the socket if still open.
    ~CPopSocket();
    CPopSocket(const CPopSocket&) = delete;
    CPopSocket& operator=(const CPopSocket&) = delete;

    // Makes a non-blocking stream socket of `family` (AF_INET or AF_INET6). false when it
    // cannot be created (or one exists already); the reason is the last socket error.
    bool Create(int family);

    // Connects to `address` and waits (interruptibly) until the connection is up. false when
    // it failed or the wait was interrupted; the failure code is the last socket error.
    bool Connect(const sockaddr* address, socklen_t length);

    // Connects to the first of `addresses` (on an unconnected socket, before Create) that
    // answers: the attempts start in order, the next one once `staggerMs` have passed
    // without an answer or at once when the one before failed (RFC 8305); the first
    // connection made wins and the other attempts are closed. false when none connected (the
    // last error is the last failure's code, ETIMEDOUT when the time limit ran out first) or
    // the wait was interrupted. `connected` gets the index of the winner.
    bool ConnectFirst(const std::vector<SSocketAddress>& addresses, int staggerMs,
                      std::size_t& connected);

    // The longest any one wait of a connect, send or receive may take, in milliseconds; 0
    // (the start) for no limit. A wait that ends at the limit fails with ETIMEDOUT.
    void SetTimeLimit(int milliseconds) { m_nTimeLimitMs = milliseconds; }

    // Sends all `length` bytes, waiting as needed. Returns `length`, or -1 on failure or
    // interruption.
    int Send(const void* data, int length);

    // Reads what is available, waiting until something is: at least 1 and at most `capacity`
    // bytes; 0 when the peer has closed the connection; -1 on failure or interruption.
    // The connection is read up to READ_AHEAD_BYTES at a time; what the caller cannot take is
    // kept for the next calls, which hand it out at once without waiting. A close or failure
    // is reported only after every byte read before it has been handed out.
    int Receive(void* buffer, int capacity);

    // For a reader that parses replies where they lie: the bytes read ahead and not yet handed
    // out. Valid until the next call that reads, starts TLS or closes.
    std::string_view Buffered() const {
        return {m_pReadAhead.get() + m_nReadAheadStart, m_nReadAheadEnd - m_nReadAheadStart};
    }
    // Hands out the first `count` bytes of Buffered() (at most its size) without copying.
    void Consume(std::size_t count);
    // Reads more from the connection behind what Buffered() holds, which stays (the store
    // grows as needed), waiting until something comes: the count read, 0 when the peer has
    // closed, -1 on failure or interruption.
    int ReceiveMore();

    // For a conversation that writes while it reads (pipelining): writes what the connection
    // takes now of the `length` bytes at `data`, without waiting. The count written (0 when
    // it takes nothing now), -1 on failure. Under TLS a write is whole or nothing, and bytes
    // once offered must be offered again, unchanged and at the same place, until taken.
    int SendAvailable(const char* data, std::size_t length);

    // Returned by ReceiveMoreOrWritable when the connection can take more writes.
    static constexpr int RECEIVE_WRITABLE = -3;
    // As ReceiveMore, but while `bWantWrite` it also ends when the connection can take more
    // writes (RECEIVE_WRITABLE), so that a writer never waits on a peer that waits for it.
    int ReceiveMoreOrWritable(bool bWantWrite);

    // Runs a TLS handshake (TLS 1.2 or newer, the peer's chain and host name verified, SNI
    // sent for names) over the connected socket; from then on Send and Receive go through TLS.
    // Plain-text bytes read ahead but not yet handed out are dropped first, unread.
    // false on failure, with the reason in TlsError(); the connection should then be closed.
    bool StartTls(const STlsSettings& settings);

    // Whether Send and Receive go through TLS now.
    bool IsTls() const { return m_pTls != nullptr; }

    // A readable reason for the last failed StartTls or TLS read/write; empty when none.
    const std::string& TlsError() const { return m_strTlsError; }

    // Closes the connection (dropping what was read ahead); later calls fail.
    void Close();

    // Safe from any thread: a call that is waiting now ends at once and fails with last error
    // SOCKET_ERROR_INTERRUPTED. When no call waits, nothing is remembered.
    void CancelBlockingCall();

    // Optional: the caller's own cancel flag (set before it calls CancelBlockingCall). Each
    // wait, once armed, also ends as interrupted when the flag is already set, so a cancel
    // that lands between the caller's last check and the wait is not lost. nullptr: none.
    // `pCancel` must outlive the socket or be reset first.
    void SetCancelFlag(const std::atomic<bool>* pCancel) { m_pCancelFlag = pCancel; }

private:
    enum class EWait { Readable, Writable, Either };
    enum class EWaitResult { Ready, WakeUp, Interrupted, Failed };
    enum class ETlsOp { Handshake, Read, Write };
    enum class ETlsOutcome { Done, Closed, Failed };

    // One wait until the socket is ready for `what`, the wake-up period passes or the call is
    // interrupted. Sets the last error on Interrupted and Failed.
    // With Either, `pWritable` (when given) tells whether it was the write side. Waits at
    // most `limitMs` (at most the wake-up period).
    EWaitResult Wait(EWait what, bool* pWritable = nullptr, int limitMs = WAKEUP_MS);
    // Polls `fds` (the sockets' entries) and the cancel event together for at most
    // `limitMs`: Ready (see the entries' revents), WakeUp, Interrupted or Failed.
    EWaitResult PollOrCancel(std::vector<pollfd>& fds, int limitMs);
    // Whether a wait that started at `startMs` (MonotonicMs) has reached the time limit;
    // sets the last error to ETIMEDOUT when it has.
    bool TimeIsUp(std::int64_t startMs) const;
    // The part of the wake-up period that a wait started at `startMs` may still take.
    int WaitSlice(std::int64_t startMs) const;
    // Waits through wake-ups until ready; false when interrupted or failed.
    bool WaitFor(EWait what);
    void DrainCancelEvent();
    // Repeats one TLS operation, waiting for whatever it asks, until it is done or fails.
    ETlsOutcome RunTls(ETlsOp op, void* output, const void* input, std::size_t length,
                       std::size_t& done);
    // false (with the last error set) when the socket is closed or its TLS start failed.
    bool CheckUsable() const;
    // One read from the connection (plain or TLS) behind the bytes read ahead, waiting until
    // something comes: the count read, 0 when the peer has closed, -1 on failure.
    int FillReadAhead();
    // Room for at least READ_AHEAD_BYTES behind the bytes read ahead: moves them to the front
    // or grows the store.
    void MakeReadRoom();
    // One plain read, waiting as needed. A reply never follows its command at once, so after
    // a send whose reply had to be waited for last time it waits first: one system call less
    // per round trip than a read that is sure to find nothing.
    int ReceivePlain(char* buffer, std::size_t capacity);
    // One read behind the bytes read ahead without waiting: the count, 0 at the peer's close,
    // -1 on failure, or RECEIVE_NOTHING_YET (with `bWantsWrite` set when TLS must write first).
    static constexpr int RECEIVE_NOTHING_YET = -4;
    int TryFillReadAhead(bool& bWantsWrite);
    void DropReadAhead() { m_nReadAheadStart = m_nReadAheadEnd = 0; }

    int m_nSocket = -1;
    int m_nTimeLimitMs = 0;
    int m_nCancelEvent = -1;                // eventfd that CancelBlockingCall signals
    static constexpr int WAKEUP_MS = 2000;  // a wake-up to try again, never a time limit
    std::atomic<bool> m_bWaiting{false};
    // Set by CancelBlockingCall after it signalled, so a wait drains the event only when a
    // signal may be left over rather than at every wait.
    std::atomic<bool> m_bCancelSignalled{false};
    const std::atomic<bool>* m_pCancelFlag = nullptr;
    std::unique_ptr<CTlsChannel> m_pTls;
    bool m_bTlsFailed = false;
    std::string m_strTlsError;

    // How much one read from the connection may bring at least: a whole TLS record's worth,
    // so a reply costs one system call however small the caller's pieces are.
    static constexpr std::size_t READ_AHEAD_BYTES = 16 * 1024;
    std::unique_ptr<char[]> m_pReadAhead;  // made at the first read
    std::size_t m_nReadAheadCapacity = 0;
    std::size_t m_nReadAheadStart = 0;  // the next byte to hand out
    std::size_t m_nReadAheadEnd = 0;    // one past the last byte read
    bool m_bSentSinceRead = false;      // a Send came after the last plain read
    bool m_bLastReadWaited = false;     // the last plain read found nothing at first
};
