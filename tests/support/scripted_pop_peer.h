// SPDX-License-Identifier: GPL-3.0-or-later
// A POP3 server for tests that follows a script: it accepts one connection on a loopback port
// that the kernel picks, says what the script says in the pieces the script asks for, checks
// every line the client sends against the script, and can pause, close, or switch to TLS.
// It runs on a thread of its own; mismatches are written down, never thrown.
//
//   CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), ClientSends("USER bob"),
//                          ServerSays("+OK\r\n"), ...});
//   ... the client talks to 127.0.0.1:peer.Port() ...
//   EXPECT_THAT(peer.Finish(), IsEmpty());
#pragma once

#include <openssl/ssl.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SPeerStep {
    enum class EKind { Says, Floods, Sends, Pause, ServerCloses, ClientCloses, StartTls };
    EKind kind = EKind::Says;
    std::string strText;
    std::size_t nPieceSize = 0;  // Says: 0 = all at once
};

// The server sends `bytes` at once.
SPeerStep ServerSays(std::string bytes);
// The server sends `bytes` in pieces of `pieceSize` bytes, pausing briefly after each so that
// the client's reads see them apart.
SPeerStep ServerSaysInPieces(std::string bytes, std::size_t pieceSize);
// The server sends `pattern` again and again until the client goes away.
SPeerStep ServerFloods(std::string pattern);
// The client sends `line` followed by CR LF; anything else is a failure and ends the script.
SPeerStep ClientSends(std::string line);
// The server stays silent until Release (or Finish).
SPeerStep PauseUntilReleased();
// The server closes the connection (the script ends there).
SPeerStep ServerCloses();
// The client closes the connection without sending anything more.
SPeerStep ClientCloses();
// The server runs the TLS handshake; from then on every step goes through TLS.
SPeerStep ServerStartsTls();

// A loopback port that stays open across several peers, for clients that must find the
// same server address at every conversation.
class CPeerPort {
public:
    CPeerPort();
    // Listens on loopback port `port` (host byte order), as a server that comes back where
    // it was.
    explicit CPeerPort(std::uint16_t port);
    ~CPeerPort();
    CPeerPort(const CPeerPort&) = delete;
    CPeerPort& operator=(const CPeerPort&) = delete;

    std::uint16_t Port() const { return m_nPort; }
    int Fd() const { return m_nFd; }

private:
    int m_nFd = -1;
    std::uint16_t m_nPort = 0;
};

class CScriptedPopPeer {
public:
    // Listens at once and runs `script` on its own thread. `tls`, needed by ServerStartsTls,
    // is a server context that must outlive the peer (it is shared, not owned).
    explicit CScriptedPopPeer(std::vector<SPeerStep> script, SSL_CTX* tls = nullptr);
    // The same, taking its connection on `port`, which must outlive the peer.
    CScriptedPopPeer(std::vector<SPeerStep> script, const CPeerPort& port);
    // Stops the script wherever it is and joins the thread.
    ~CScriptedPopPeer();
    CScriptedPopPeer(const CScriptedPopPeer&) = delete;
    CScriptedPopPeer& operator=(const CScriptedPopPeer&) = delete;

    // The loopback port, host byte order.
    std::uint16_t Port() const { return m_nPort; }

    // Lets a PauseUntilReleased step go on.
    void Release();

    // Blocks until the script has reached a PauseUntilReleased step (true), or ended before
    // one (false). Lets a test act while the client is known to be waiting.
    bool WaitUntilPaused();

    // Called once the client is done: a peer still waiting for a connection or in a pause
    // stops waiting, the rest of the script runs (a client that has gone fails the steps
    // that needed it), and the failures are returned; empty when the script went as written.
    std::vector<std::string> Finish();

    // The lines the client sent, without CR LF, in order.
    std::vector<std::string> ReceivedLines() const;

private:
    class CConnection;

    void Run();
    bool RunStep(CConnection& connection, const SPeerStep& step);
    int AcceptClient();
    void Fail(std::string failure);

    std::vector<SPeerStep> m_script;
    SSL_CTX* m_pTls;
    int m_nListen = -1;
    int m_nFinishEvent = -1;  // soft stop: no more waiting for a connection or a release
    int m_nAbortEvent = -1;   // hard stop: every wait ends
    std::uint16_t m_nPort = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bReleased = false;
    bool m_bPaused = false;
    bool m_bEnded = false;
    bool m_bFinishing = false;
    int m_nConnection = -1;  // for the hard stop to interrupt a blocking TLS call
    std::vector<std::string> m_failures;
    std::vector<std::string> m_received;

    std::thread m_thread;
};
