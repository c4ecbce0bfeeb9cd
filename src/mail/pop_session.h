// SPDX-License-Identifier: GPL-3.0-or-later
// The program's POP3 client: one conversation per worker command, from
// Connect through listing or single-message operations to Disconnect. Every step writes the
// exchange to the activity log, reports failures through ReportError, and gives way at once
// when the user cancels from the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mail/access_token_source.h"
#include "mail/mail_entry.h"
#include "mail/pop_capabilities.h"
#include "mail/sign_in_choice.h"
#include "platform/mutex.h"
#include "platform/window_system.h"

class CPopSocket;
class CSaslClient;
class CSettings;
class ITransferFrame;

// What a conversation needs of the settings (the fields of CSettings of the same names): a
// copy taken when a command starts, so the worker never reads what the user-interface thread
// may be writing.
struct SSessionSettings {
    std::string m_strServerName;
    std::string m_strUserName;
    std::string m_strPassword;
    int m_nSecurity = 0;
    int m_nPort = 0;
    std::string m_strCaFile;
    std::string m_strAuthentication;
    std::string m_strPasswordCommand;
    int m_nTimeout = 60;            // seconds
    std::uint32_t m_dwProfile = 0;  // CSettings::Profile()
};

// Status of a reply reader.
inline constexpr int REPLY_COMPLETE = 0;
inline constexpr int REPLY_SOCKET_FAILED = -1;
inline constexpr int REPLY_CANCELLED = -2;

// Synthetic replies for a failed receive and for a cancelled one.
inline constexpr const char* REPLY_TEXT_RECEIVE_ERROR = "-ERR Socket Receiving error";
inline constexpr const char* REPLY_TEXT_CANCELLED = "-ERR Canceling request from user";

// A reply (or a multi-line text) longer than this ends as a failed receive, so a server that
// never stops sending cannot exhaust memory.
inline constexpr std::size_t MAX_REPLY_BYTES = 64u * 1024u * 1024u;

// While pipelining, commands are made ready in batches of about this many bytes, each once
// the one before has been written: what waits to be sent stays this small however long the
// listing, and the connection takes them as fast as it can while the replies are read.
inline constexpr std::size_t PIPELINE_BATCH_BYTES = 4096;
// At most this many commands await their replies: the records of them stay bounded too.
inline constexpr std::size_t PIPELINE_MAX_IN_FLIGHT = 16384;

class CPopSession {
public:
    // `frame` and the main window (`windows`, `mainWindow`) receive the reports; all three
    // must outlive the session.
    CPopSession(ITransferFrame& frame, IWindowSystem& windows, HWND mainWindow);
    ~CPopSession();
    CPopSession(const CPopSession&) = delete;
    CPopSession& operator=(const CPopSession&) = delete;

    // Hands the session a copy of `settings` for the conversations of the next command.
    // Called on the thread that requests the command, before the worker is woken for it (the
    // wake-up orders the copy before the worker's reads). A session never handed a copy, used
    // on one thread alone, copies the registered record at each Connect instead.
    void UseSettings(const CSettings& settings);

    // Opens a conversation with the "Server Name" host at the address of the last successful
    // lookup: TCP connect, TLS as "Security" asks (2: at once; 1: STLS after the greeting;
    // never falling back to plain text), greeting, then Login. Returns the message count, or
    // -1 after reporting the failure. Worker thread; always followed by Disconnect.
    int Connect();

    // Authenticate, CAPA again when the list may change at login, then STAT. Returns the
    // count of STAT, or -1.
    int Login();

    // Whether the sign-in needs the stored password: no password command is set and the
    // mechanism is not an OAuth one (for "auto": no token source has a sign-in).
    bool NeedsStoredPassword() const;

    // The token sources the sign-in asks, in order; ProgramAccessTokenSources() until set.
    void SetAccessTokenSources(std::vector<std::unique_ptr<CAccessTokenSource>> sources);

    // Reads one reply: 256-byte receives until the text ends with CR LF. `status` is
    // REPLY_COMPLETE (the text is logged), REPLY_SOCKET_FAILED (the peer closed, the socket
    // failed, or the text grew past MAX_REPLY_BYTES) or REPLY_CANCELLED, the latter two with
    // the synthetic text in `reply`.
    void ReadReply(std::string& reply, int& status);

    // ReadReply for a long multi-line text: shows "Downloading Mail" progress after each
    // receive, judging the share done by `alreadyReceived` plus the text so far against
    // `expectedSize` (30 to 95 percent; 30 when the size is unknown), and tests for the end
    // of a line only after a receive shorter than 256 bytes or at the end of the text.
    void ReadReplyWithProgress(std::string& reply, int& status, std::uint32_t expectedSize,
                               std::uint32_t alreadyReceived);

    // Reports a failed step: the dial-up question, the log (`detail` when not empty, else
    // the text of string `id`), and unless the user cancelled FinishTransfer and
    // WM_SHOW_STATUS(id, SHOW_ERROR) to the main window.
    void ReportError(UINT id, const std::string& detail);

    // Sends WM_SHOW_PROGRESS(id, percent) to the main window and waits for it, unless it is
    // the progress this conversation showed last.
    void ShowProgress(UINT id, int percent);

    // Ends the conversation: QUIT unless cancelled (no reply read), the socket closed and
    // destroyed, then FinishTransfer (OUTCOME_ERROR for -1, else OUTCOME_DONE with `result`).
    void Disconnect(int result);

    // Ends a conversation that marked a message deleted. The server removes it only while it
    // answers QUIT, so the reply is read here: true when QUIT was accepted. A refusal, or a
    // connection that ends without an answer, is reported like any refused step (the
    // server's words under IDS_ERR_SERVER_PROBLEM) and gives false. Then as Disconnect.
    bool DisconnectAfterDelete(int result);

    // User-interface thread: marks the command cancelled and interrupts a waiting call.
    // Always true.
    bool Cancel();

    // The command was cancelled: by Cancel, or by MarkCancelled. Every step tests it.
    bool IsCancelled() const { return m_bCancel.load(); }
    // Marks the command cancelled without interrupting anything: the worker's own way to end
    // a command the user declined (the delete confirmation), so the frame reports no failure.
    void MarkCancelled() { m_bCancel.store(true); }
    // Worker side: a new command begins uncancelled.
    void ClearCancel() { m_bCancel.store(false); }

    // User-interface thread: starts the lookup of "Server Name"; the handle, or 0.
    UINT_PTR StartLookup(IWindowSystem& windows, HWND window);

    // Reads the header and five body lines of message `n` into `entry`. 1, or -1 after a
    // failure or cancellation (the entry unchanged).
    int GetHeader(int n, CMailEntry& entry);

    // What the server said it can do when asked (CAPA, RFC 2449) right after the greeting
    // (after the TLS handshake when STLS protects the conversation), and again after the
    // login when that answer says the list may change then; no list when the server refused
    // CAPA. With PIPELINING listed, RunCommands pipelines. Empty outside a conversation.
    const CPopCapabilities& Capabilities() const { return m_capabilities; }
    bool IsPipelining() const { return m_bPipelining; }
    // Whether the server accepted UTF8 (RFC 6856), sent after CAPA when it lists UTF8: its
    // headers then come as UTF-8, which the header reader takes first.
    bool IsUtf8Mode() const { return m_bUtf8; }

    // A command sent ahead behind others, whose reply a later step reads: its text as sent
    // and whether its reply is multi-line.
    struct SCommand {
        std::string strText;
        bool bMultiLine = false;
    };
    // The size listing ("LIST") and the size of message `n` ("LIST n").
    static SCommand SizeListing() { return {"LIST\r\n", true}; }
    static SCommand SizeOf(int n) { return {"LIST " + std::to_string(n) + "\r\n", false}; }

    // What goes out together with STAT where the server pipelines, so that the step after the
    // login finds its reply without a round trip of its own: asked once the login has
    // succeeded, it names "UIDL n" (n > 0, for a box expected to hold n messages) or the
    // whole "UIDL" (n < 0); 0 for nothing. GetUid and GetUids then read that reply when it
    // is the one they want; one they do not want is read and dropped. Cleared by Connect.
    void SetStatCompanion(std::function<int()> companion) {
        m_statCompanion = std::move(companion);
    }

    // The replies of RunCommands: the status line (with its CR LF) and the whole reply, both
    // valid only during the call (they may lie in the socket's read-ahead).
    using ReplyHandler =
        std::function<void(std::size_t i, std::string_view statusLine, std::string_view whole)>;

    // Sends `count` commands, command(0) to command(count - 1), each with its text as
    // sent (CR LF included), and hands every accepted reply, in order, to `take`; multi-line
    // replies when `bMultiLine`. `before(i)` runs before reply i is read. Without pipelining
    // each command waits for its reply; with it they are written as fast as the connection
    // takes them while the replies are read (PIPELINE_BATCH_BYTES at a time), and the
    // commands of `then` are sent right after the last one, their replies left for the steps
    // that want them (GetSizes for SizeListing(), GetSize for SizeOf(n)). Without pipelining the
    // next command goes out as soon as a reply has been accepted, before `take` has it: the server
    // still sees each command only after the reply to the one before. 1 when every reply was
    // accepted; -1 after the first refusal or failure (reported as a listing step reports it:
    // 20020, 20019 or 20021) or at cancellation.
    int RunCommands(std::size_t count, const std::function<std::string(std::size_t)>& command,
                    bool bMultiLine, const std::function<void(std::size_t)>& before,
                    const ReplyHandler& take, const std::vector<SCommand>& then = {});

    // GetHeader for each of the message `numbers` in turn through RunCommands ("TOP n 5"):
    // `before(k)` before the k-th of them (from 1) is read, `take(k, entry)` once it is.
    // With pipelining the commands of `thenSizes` (SizeListing() or SizeOf(n)) go out behind
    // the last one, for the GetSizes or GetSize that follow. 1, or -1 as GetHeader.
    int GetHeaders(const std::vector<int>& numbers, const std::function<void(int)>& before,
                   const std::function<void(int, const CMailEntry&)>& take,
                   const std::vector<SCommand>& thenSizes);

    // Fills every slot of `sizes` from the size listing. 1, or -1 (the slots untouched).
    int GetSizes(std::span<std::uint32_t> sizes);

    // The most bytes this conversation held ready to be written at once while pipelining.
    std::size_t PeakQueuedBytes() const { return m_nPeakQueued; }

    // The octet total of this conversation's STAT; 0 when the server gave none.
    std::uint64_t StatOctets() const { return m_qwStatOctets; }

    // The unique id of message `n` ("UIDL n"). 1 with `uid` filled; 0 when the server refuses
    // or gives no usable id (nothing is reported: the caller goes on without ids); -1 after a
    // failure (reported) or cancellation.
    int GetUid(int n, std::string& uid);

    // The unique ids of messages 1 to `count` ("UIDL"), in message order. Results as GetUid;
    // 0 also for a listing that cannot be trusted (a message missing, twice, or two messages
    // sharing an id).
    int GetUids(int count, std::vector<std::string>& uids);

    // The size of message `n` ("LIST n"). 1, or -1 after a failure or refusal (reported) or
    // cancellation.
    int GetSize(int n, std::uint32_t& size);

    // Reads the header and the first 200 body lines of message `n`, the whole reply from
    // "+OK" to the terminator, into `text`. 1 when complete, 0 on failure or cancellation;
    // `text` then holds what arrived (a refusal, or the part read followed by the synthetic
    // reply of the failed read).
    int FetchMessage(int n, std::string& text, std::uint32_t expectedSize);

    // Marks message `n` deleted (the server removes it at QUIT). 1 when accepted, else 0.
    int DeleteMessage(int n);

    // What the last failure to reach the server had to say beyond its status text (id): the
    // host and port that refused and the system's reason, or the TLS library's reason. An
    // empty text when the last conversation had none. Any thread.
    // For a refused sign-in: the server's reply line, what the refusal means, and
    // bShown: the window shows the text after its status text too.
    struct SErrorDetail {
        UINT id = 0;
        std::string strText;
        ESignInRefusal eRefusal = ESignInRefusal::NONE;
        bool bShown = false;
    };
    SErrorDetail LastErrorDetail() const;

private:
    bool SendCommand(const std::string& command);

    // The sign-in proper (pop_sign_in.cpp), as "Authentication" says. The mechanism: the one
    // set, or for "auto" the strongest that the greeting and CAPA offer and the secret fits
    // (ChooseAuthMechanism). The secret: an access token from the token sources for XOAUTH2
    // and OAUTHBEARER; else the password command's first line when one is set, or the stored
    // password. USER, PLAIN and LOGIN never go over a connection without TLS unless
    // "Security" is none. A refusal is reported with the server's words and what it means
    // (LastErrorDetail().eRefusal); a refused token goes back to its source. false after
    // reporting (or at cancellation).
    bool Authenticate();
    // CAPA: fills Capabilities() (no list when refused). 1, or -1 after a failure (reported)
    // or cancellation.
    int AskCapabilities();
    // UTF8 when the capabilities offer it, still in the authorization state; a refusal
    // changes nothing. false after a failure (reported) or cancellation.
    bool StartUtf8Mode();
    // STAT: the message count, or -1.
    int CountMessages();

    // Sends `command`; false when it could not be sent (reported) or the user cancelled, so
    // that no answer is to be read.
    bool SendBeforeReply(const std::string& command);
    // One command and its one-line answer. FAILED: the command could not be sent (reported)
    // or the user cancelled; otherwise the answer is in `reply`.
    enum class EExchange { ACCEPTED, REFUSED, FAILED };
    EExchange Exchange(const std::string& command, std::string& reply);
    // The same for a one-line reply, taken from a reply sent ahead when it is due next.
    EExchange ExchangeOrTakeAhead(const std::string& command, std::string& reply);
    // The same, reporting a refusal with `refusedId`; true only when accepted.
    bool ExchangeOrReport(const std::string& command, UINT refusedId, std::string& reply);
    // Closes and destroys the socket, then FinishTransfer as Disconnect describes.
    void CloseAndFinish(int result);
    // A multi-line reply: the first part must be "+OK", then parts until the terminator.
    // 1 with `firstPart` and `whole` filled, or -1 after reporting; a refused first part
    // gives 0 without a report when `bReportRefusal` is off. `onArrived`, when given, sees
    // `whole` each time it has grown, so that a long reply can be read while it arrives.
    int ReadMultiLineReply(std::string& firstPart, std::string& whole, bool bReportRefusal = true,
                           const std::function<void(std::string_view)>& onArrived = {});
    void ReplaceSocket(std::unique_ptr<CPopSocket> socket);
    // What the readers receive next (a pipelined read leaves what follows its reply in the
    // socket's read-ahead). As CPopSocket::Receive.
    int ReceiveChunk(char* buffer, int capacity);
    // Notes a socket call's failure `result` (-1) that came from the time limit.
    void NoteTimeout(int result);

    // Pipelining: once everything made ready has been written, makes the next batch ready:
    // command(queued), command(queued + 1), ... (up to `count`), then the multi-line command
    // `then` once after the last (`bThenQueued` records it). Logs each; false when there was
    // nothing more to make ready.
    bool QueueBatch(std::size_t& queued, std::size_t count,
                    const std::function<std::string(std::size_t)>& command, bool bMultiLine,
                    const std::vector<SCommand>& then, std::size_t& thenQueued);
    // Adds one command to what is to be written, awaiting its reply after those before it;
    // `bNamed`: a later step finds it by its text (IsSentAhead).
    void QueueCommand(const std::string& text, bool bMultiLine, bool bNamed);
    // Reads and drops every reply still due for a command sent ahead, so that what follows
    // reads its own. false after reporting a failure (or at cancellation).
    bool DropSentAhead();

    // Writes what the connection takes now of what is ready, making more ready through
    // `refill` (when given) as the batches go out; never waits. false when writing failed
    // (reported).
    bool WriteQueued(const std::function<bool()>& refill);
    // A reply of the listing: the status line and the whole reply as views, into the
    // socket's read-ahead (a reply sent ahead, valid until the next read) or into the texts
    // here (one read after its command, or a synthetic status line).
    struct SListingReply {
        std::string_view statusLine;
        std::string_view whole;
        std::string strStatusLine;
        std::string strWhole;
    };
    // Pipelining: reads the reply of the oldest command sent ahead, in place. REPLY_* status;
    // `bStatusRead` tells whether the status line had arrived before a failure.
    // While it waits, it writes what is ready (and makes more ready through `refill`).
    int ReadSentAhead(SListingReply& reply, bool& bStatusRead, const std::function<bool()>& refill);
    // Reads a reply after its command: through ReadSentAhead when it was sent ahead, else as
    // ReadMultiLineReply (or ReadReply). 1 when accepted, -1 after reporting (or cancelled).
    int ReadListingReply(bool bSentAhead, bool bMultiLine, SListingReply& reply,
                         const std::function<bool()>& refill = {});
    // Reads the reply of `command` when it was sent ahead and is due next: 1 with the reply
    // (accepted or not) in `reply`, 0 when it was not sent ahead (anything else due is
    // dropped first), -1 after a failure (reported) or cancellation.
    int TakeSentAhead(const std::string& command, SListingReply& reply);
    // Without pipelining: logs and sends command `i`; false when it could not be sent
    // (reported) or the user cancelled.
    bool SendListingCommand(const std::function<std::string(std::size_t)>& command, std::size_t i);
    // Whether `command` was sent ahead and waits for its reply next.
    bool IsSentAhead(const std::string& command) const;
    bool StartTls();
    int ConnectSocket();
    void SetErrorDetail(UINT id, std::string text);
    void SetErrorDetail(const SErrorDetail& detail);

    // Sign-in steps (pop_sign_in.cpp); each gives 1, or -1 after reporting (or cancelled).
    // The secret for `mechanism` into `secret`.
    int ObtainSecret(EAuthMechanism mechanism, std::string& secret);
    int SignInUserPass(const std::string& password);
    int SignInApop(const std::string& password);
    int SignInSasl(EAuthMechanism mechanism, const std::string& secret);
    // The SASL exchange after the AUTH line: challenges answered by `respond` until the
    // server's verdict; `pendingResponse` answers the first challenge when not empty.
    int RunSaslExchange(EAuthMechanism mechanism, std::string pendingResponse,
                        const std::function<bool(std::string_view, std::string&)>& respond);
    // Reports a refused sign-in `reply`, as Authenticate describes.
    void ReportSignInRefusal(const std::string& reply, bool bToken);
    // Reports a sign-in failure of our side: `id` with `detail` shown in the window too.
    void ReportSignInProblem(UINT id, const std::string& detail);
    SSignInRequest SignInRequest(bool bAccessToken) const;
    // "HOST port N", for the error details.
    std::string ServerText() const;

    ITransferFrame& m_frame;
    IWindowSystem& m_windows;
    const HWND m_hMainWnd;

    // Set by Cancel and MarkCancelled, cleared by ClearCancel at the start of each command;
    // the socket tests it too.
    std::atomic<bool> m_bCancel{false};

    // Only the worker changes the pointer, always under the mutex; Cancel reads it under the
    // mutex. The mutex is never held during a blocking call. The pointer is not GUARDED_BY
    // the mutex: the worker, its only writer, reads it without the lock.
    CMutex m_socketMutex;
    std::unique_ptr<CPopSocket> m_pSocket;

    // The progress shown last in this conversation (worker thread only).
    bool m_bProgressShown = false;
    UINT m_nProgressId = 0;
    int m_nProgressPercent = 0;

    // The settings of the present command's conversations (worker thread once handed over).
    SSessionSettings m_settings;
    bool m_bSettingsHanded = false;

    mutable CMutex m_detailMutex;
    SErrorDetail m_errorDetail GUARDED_BY(m_detailMutex);
    std::uint64_t m_qwStatOctets = 0;  // worker only

    // For one conversation (worker thread only): the server's capabilities, whether it
    // offers pipelining, the commands sent ahead whose replies are still to be read (oldest
    // first), and the bytes ready to be written (from m_nOutgoingDone on).
    struct SSentAhead {
        std::string strCommand;  // only for one a later step finds by its text
        bool bMultiLine = false;
    };
    std::function<int()> m_statCompanion;
    CPopCapabilities m_capabilities;
    bool m_bPipelining = false;
    bool m_bUtf8 = false;
    std::deque<SSentAhead> m_sentAhead;
    std::string m_strOutgoing;
    std::size_t m_nOutgoingDone = 0;
    std::size_t m_nPeakQueued = 0;
    // The last failed wait ran out of time (worker only); ReportError then names the server.
    bool m_bTimedOut = false;

    // Signing in (worker thread only): the greeting of this conversation, the token sources
    // and the one that gave the token sent.
    std::string m_strGreeting;
    std::vector<std::unique_ptr<CAccessTokenSource>> m_tokenSources;
    CAccessTokenSource* m_pTokenGiver = nullptr;
};
