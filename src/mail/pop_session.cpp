// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/pop_session.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "mail/host_lookup.h"
#include "mail/mail_log.h"
#include "mail/pop_reply.h"
#include "mail/pop_socket.h"
#include "mail/transfer_frame.h"
#include "mail/uid_reply.h"
#include "platform/messages.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "res/translation.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"

namespace {

// Capacity of one read in ReadReply and ReadReplyWithProgress. The latter takes a read of exactly
// this size as possibly cut off in mid-text, so its test for the end of a reply depends on this
// constant.
constexpr int RECEIVE_CHUNK = 256;

// A status of ReadSentAhead beside REPLY_*: writing failed, and that was reported.
constexpr int REPLY_SEND_REPORTED = -3;

// Only the two plain-text-first values are taken as such; anything else means TLS, so an
// unknown value can never lower the protection.
int EffectiveSecurity(int configured) {
    return configured == SECURITY_NONE || configured == SECURITY_STLS ? configured : SECURITY_TLS;
}

// After this long without an answer from one address of the server the next one is tried
// beside it (RFC 8305).
constexpr int CONNECT_STAGGER_MS = 250;

// Zero and negative settings become one second. The upper bound also keeps the conversion to
// milliseconds in ConnectSocket within an int, at most 3600000.
int TimeLimitSeconds(const SSessionSettings& settings) {
    return std::clamp(settings.m_nTimeout, 1, 3600);
}

// The numeric form of `address`, IPv6 in brackets.
std::string AddressText(const SSocketAddress& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address.address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        return std::string("[") + text + "]";
    }
    // Whatever is not IPv6 is read as IPv4. That holds because ConnectSocket passes addresses
    // built by ServerAddress, which lets just these two families through.
    const auto& in4 = reinterpret_cast<const sockaddr_in&>(address.address);
    ::inet_ntop(AF_INET, &in4.sin_addr, text, sizeof text);
    return text;
}

std::string AddressesText(const std::vector<SSocketAddress>& addresses) {
    std::string text;
    for (const SSocketAddress& address : addresses) {
        text += (text.empty() ? "" : ", ") + AddressText(address);
    }
    return text;
}

// Share of a download in percent: 30 at the start, 95 once `done` reaches `expected`.
int DownloadPercent(std::uint64_t done, std::uint32_t expected) {
    constexpr std::uint64_t FIRST = 30;
    constexpr std::uint64_t SPAN = 65;
    if (expected == 0) {
        return static_cast<int>(FIRST);
    }
    // Multiplied before dividing, in 64 bits, so small shares are not rounded away: 500 of 1000
    // bytes gives 32 + 30 = 62. A message larger than announced stays at 95.
    return static_cast<int>(std::min(done * SPAN / expected + FIRST, FIRST + SPAN));
}

// Puts the port, in network byte order, into a copy of the looked-up address. Another address
// family yields no value, and ConnectSocket leaves that address out.
std::optional<sockaddr_storage> ServerAddress(const SHostAddress& host, std::uint16_t port) {
    sockaddr_storage address = host.address;
    if (host.family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
    } else if (host.family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
    } else {
        return std::nullopt;
    }
    return address;
}

}  // namespace

CPopSession::CPopSession(ITransferFrame& frame, IWindowSystem& windows, HWND mainWindow)
    : m_frame(frame),
      m_windows(windows),
      m_hMainWnd(mainWindow),
      m_tokenSources(ProgramAccessTokenSources()) {}

void CPopSession::SetAccessTokenSources(std::vector<std::unique_ptr<CAccessTokenSource>> sources) {
    m_tokenSources = std::move(sources);
}

CPopSession::~CPopSession() {
    // Going through ReplaceSocket detaches the socket under the lock first, then closes it.
    ReplaceSocket(nullptr);
}

// Besides swapping the socket, this resets what was learned or queued on the old connection. If
// `m_sentAhead` survived, the next conversation would wait for replies to commands it had not
// sent; if `m_capabilities` did, it would act on another connection's list.
void CPopSession::ReplaceSocket(std::unique_ptr<CPopSocket> socket) {
    // Whatever was sent ahead or read ahead belonged to the conversation that ends here.
    m_capabilities = {};
    m_strGreeting.clear();
    m_pTokenGiver = nullptr;
    m_bPipelining = false;
    m_bUtf8 = false;
    m_sentAhead.clear();
    m_strOutgoing.clear();
    m_nOutgoingDone = 0;
    std::unique_ptr<CPopSocket> old;
    {
        // Cancel takes the same mutex, so it finds either the old socket before the exchange or
        // the new one after it, not a socket that is already being closed.
        CMutexLock lock(m_socketMutex);
        old = std::exchange(m_pSocket, std::move(socket));
    }
    // Destroyed outside the lock: Cancel can no longer reach it.
    if (old) {
        old->Close();
    }
}

// Returns a copy made under the lock, so the caller can read it while the conversation sets a new
// detail on another thread.
CPopSession::SErrorDetail CPopSession::LastErrorDetail() const {
    const CMutexLock lock(m_detailMutex);
    return m_errorDetail;
}

void CPopSession::SetErrorDetail(UINT id, std::string text) {
    SetErrorDetail(SErrorDetail{id, std::move(text)});
}

void CPopSession::SetErrorDetail(const SErrorDetail& detail) {
    const CMutexLock lock(m_detailMutex);
    m_errorDetail = detail;
}

namespace {

// The copy keeps a running conversation independent of later changes to the settings. A member
// added to SSessionSettings has to be copied here as well, or it keeps its default.
SSessionSettings SessionSettingsOf(const CSettings& settings) {
    SSessionSettings copy;
    copy.m_strServerName = settings.m_strServerName;
    copy.m_strUserName = settings.m_strUserName;
    copy.m_strPassword = settings.m_strPassword;
    copy.m_nSecurity = settings.m_nSecurity;
    copy.m_nPort = settings.m_nPort;
    copy.m_strCaFile = settings.m_strCaFile;
    copy.m_strAuthentication = settings.m_strAuthentication;
    copy.m_strPasswordCommand = settings.m_strPasswordCommand;
    copy.m_nTimeout = settings.m_nTimeout;
    copy.m_dwProfile = settings.Profile();
    return copy;
}

}  // namespace

void CPopSession::UseSettings(const CSettings& settings) {
    m_settings = SessionSettingsOf(settings);
    // Once this is set, Connect works with the settings handed over instead of copying those of
    // GetSettings(), so UseSettings has to come before Connect.
    m_bSettingsHanded = true;
}

std::string CPopSession::ServerText() const {
    const SSessionSettings& settings = m_settings;
    // The port is worked out as in ConnectSocket, so messages name the one actually used and not
    // the raw setting.
    return settings.m_strServerName + " port " +
           std::to_string(ServerPort(EffectiveSecurity(settings.m_nSecurity), settings.m_nPort));
}

// Runs the conversation up to the logged-in state and returns the message count, or -1. With
// SECURITY_TLS the handshake precedes the greeting; with SECURITY_STLS it follows the greeting and
// an accepted STLS. Capabilities, the UTF8 request and the login come after that, in this order,
// because the later steps consult the capability list.
int CPopSession::Connect() {
    // The companion is for this conversation only, whatever becomes of it.
    struct SClear {
        std::function<int()>& companion;
        ~SClear() { companion = nullptr; }
    } clearCompanion{m_statCompanion};
    SetErrorDetail(0, {});
    // These carry over from the previous conversation otherwise: an old progress value could
    // suppress the first report, and an old timeout flag would blame an unrelated error on a
    // silent server.
    m_bProgressShown = false;
    m_nPeakQueued = 0;
    m_bTimedOut = false;
    if (!m_bSettingsHanded) {
        m_settings = SessionSettingsOf(GetSettings());
    }
    const SSessionSettings& settings = m_settings;
    if (settings.m_strServerName.empty() || settings.m_strUserName.empty() ||
        (settings.m_strPassword.empty() && NeedsStoredPassword())) {
        ReportError(IDS_ERR_CONFIG_EMPTY, {});
        return -1;
    }
    // Also for a hand-edited settings file: such a value would smuggle in commands.
    if (HasControlCharacter(settings.m_strServerName) ||
        HasControlCharacter(settings.m_strUserName) ||
        HasControlCharacter(settings.m_strPassword)) {
        ReportError(IDS_ERR_LINE_BREAK, {});
        return -1;
    }
    if (IsCancelled()) {
        return -1;
    }
    const int connected = ConnectSocket();
    // Both 0 (cancelled) and -1 (already reported) end here without another report.
    if (connected != 1) {
        return -1;
    }
    const int security = EffectiveSecurity(settings.m_nSecurity);
    if (security == SECURITY_TLS && !StartTls()) {
        return -1;
    }
    if (IsCancelled()) {
        return -1;
    }
    std::string reply;
    int status = REPLY_COMPLETE;
    ReadReply(reply, status);
    // `status` need not be looked at: when reading fails, ReadReply puts its own text in place of
    // the reply, and that text is handled and reported like a refusal.
    if (!IsReplyAccepted(reply)) {
        ReportError(IDS_ERR_CONNECT, reply);
        return -1;
    }
    m_strGreeting = reply;
    if (security == SECURITY_STLS) {
        CMailLog::Write("STLS");
        // Whatever came with the answer stays in `reply` and is dropped with it: nothing the
        // server sent before the handshake is ever read as a reply.
        if (!ExchangeOrReport("STLS\r\n", IDS_ERR_NO_STLS, reply)) {
            return -1;
        }
        if (!StartTls()) {
            return -1;
        }
    }
    // With STLS this runs after the handshake, so the list that steers the login arrived
    // encrypted. UTF8 is requested here, before the login, and relies on the list just read.
    if (AskCapabilities() < 0 || !StartUtf8Mode()) {
        return -1;
    }
    return Login();
}

bool CPopSession::StartUtf8Mode() {
    // RFC 6856: a server that offers UTF8 may send raw UTF-8 headers only to a client that
    // asked for them; others get a substitute message in their place.
    if (!m_capabilities.Offers("UTF8")) {
        return true;
    }
    CMailLog::Write("UTF8");
    std::string reply;
    const EExchange answer = Exchange("UTF8\r\n", reply);
    // A refusal is no error: the conversation goes on with `m_bUtf8` false. FAILED, where the
    // command did not go out or the user cancelled, ends it.
    m_bUtf8 = answer == EExchange::ACCEPTED;
    return answer != EExchange::FAILED;
}

// Creates the socket and connects it: 1, or -1 after reporting (0 when cancelled silently).
int CPopSession::ConnectSocket() {
    auto socket = std::make_unique<CPopSocket>();
    // The cancel flag and the time limit are set before ReplaceSocket makes the socket visible to
    // Cancel, so it is not reachable half prepared.
    socket->SetCancelFlag(&m_bCancel);
    const SSessionSettings& settings = m_settings;
    const int timeLimitMs = TimeLimitSeconds(settings) * 1000;
    socket->SetTimeLimit(timeLimitMs);
    ReplaceSocket(std::move(socket));
    // Checked again after the socket is in place: a Cancel that came earlier found no socket to
    // interrupt and left just its flag, and the connection attempt would otherwise start
    // regardless.
    if (IsCancelled()) {
        return 0;
    }
    const std::uint16_t port =
        ServerPort(EffectiveSecurity(settings.m_nSecurity), settings.m_nPort);
    std::vector<SSocketAddress> addresses;
    for (const SHostAddress& host : ResolvedHostAddresses()) {
        if (const std::optional<sockaddr_storage> address = ServerAddress(host, port)) {
            addresses.push_back({*address, host.length});
        }
    }
    CMailLog::Write("Trying to connect");
    std::size_t connected = 0;
    if (addresses.empty() || !m_pSocket->ConnectFirst(addresses, CONNECT_STAGGER_MS, connected)) {
        // Without addresses no socket call was made, so the last error would belong to something
        // else; 0 leaves the reason empty.
        const int error = addresses.empty() ? 0 : PopSocketLastError();
        std::string reason;
        if (error == ETIMEDOUT) {
            reason = TranslateWith(
                "Session", QT_TRANSLATE_NOOP("Session", ": no answer within %1 seconds from %2"),
                {std::to_string(TimeLimitSeconds(settings)), AddressesText(addresses)});
        } else if (error != 0) {
            reason = ": " + std::system_category().message(error);
        }
        // The detail is stored before ReportError notifies the window, so it is in place when the
        // message is handled.
        SetErrorDetail(IDS_ERR_CONNECT, ServerText() + reason);
        ReportError(IDS_ERR_CONNECT, {});
        return -1;
    }
    return 1;
}

bool CPopSession::StartTls() {
    if (IsCancelled()) {
        return false;
    }
    const SSessionSettings& settings = m_settings;
    const STlsSettings tls{settings.m_strServerName, settings.m_strCaFile};
    if (m_pSocket->StartTls(tls)) {
        return true;
    }
    // The reason is copied before the socket is closed, so it does not depend on what closing
    // leaves behind.
    const std::string reason = m_pSocket->TlsError();
    // Nothing more may travel over a connection whose peer was not verified.
    m_pSocket->Close();
    SetErrorDetail(IDS_ERR_TLS, reason + " (" + ServerText() + ")");
    ReportError(IDS_ERR_TLS, reason);
    return false;
}

// The second CAPA also refreshes `m_bPipelining`, which CountMessages consults next to decide
// whether STAT may travel together with another command.
int CPopSession::Login() {
    if (!Authenticate()) {
        return -1;
    }
    if (m_capabilities.MayChangeAfterLogin() && AskCapabilities() < 0) {
        return -1;
    }
    return CountMessages();
}

int CPopSession::CountMessages() {
    m_qwStatOctets = 0;
    // The companion's value picks the command sent along with STAT: 0 means none, a positive
    // number asks for the id of that message, a negative one for the ids of the whole mailbox.
    // Without pipelining it is not asked at all.
    const int companion = m_bPipelining && m_statCompanion ? m_statCompanion() : 0;
    if (companion == 0) {
        std::string reply;
        CMailLog::Write("STAT");
        if (!ExchangeOrReport("STAT\r\n", IDS_ERR_STAT_REFUSED, reply)) {
            return -1;
        }
        m_qwStatOctets = OctetsFromStat(reply);
        return MessageCountFromStat(reply);
    }
    if (IsCancelled()) {
        return -1;
    }
    // STAT and the ids in one flight: the ids' reply waits for the step that wants it.
    QueueCommand("STAT\r\n", false, true);
    // A companion of 7 queues "UIDL 7\r\n" with a one-line reply, -1 queues "UIDL\r\n" with a
    // multi-line one. Both are named, so GetUid or GetUids can later recognise the waiting reply;
    // the text must match theirs exactly.
    QueueCommand(companion > 0 ? "UIDL " + std::to_string(companion) + "\r\n" : "UIDL\r\n",
                 companion < 0, true);
    SListingReply answer;
    // WriteQueued may return with bytes still unsent when the socket takes no more. TakeSentAhead
    // goes on writing them while it waits for the answer to STAT.
    if (!WriteQueued({}) || TakeSentAhead("STAT\r\n", answer) != 1) {
        return -1;
    }
    if (!IsReplyAccepted(answer.statusLine)) {
        ReportError(IDS_ERR_STAT_REFUSED, std::string(answer.statusLine));
        return -1;
    }
    m_qwStatOctets = OctetsFromStat(answer.statusLine);
    return MessageCountFromStat(answer.statusLine);
}

bool CPopSession::SendBeforeReply(const std::string& command) {
    // POP3 answers in the order of the commands. Replies still waiting must be read first, or the
    // reader of this command would take an earlier command's answer for its own.
    if (!DropSentAhead()) {
        return false;
    }
    if (!SendCommand(command)) {
        ReportError(IDS_ERR_SEND, {});
        return false;
    }
    return !IsCancelled();
}

// REFUSED also covers a reply that could not be read, because ReadReply then fills `reply` with
// its own text. A caller that needs the difference checks IsCancelled() or compares the text, as
// GetUid does. FAILED means that the command did not go out or that the user cancelled.
CPopSession::EExchange CPopSession::Exchange(const std::string& command, std::string& reply) {
    if (!SendBeforeReply(command)) {
        return EExchange::FAILED;
    }
    int status = REPLY_COMPLETE;
    ReadReply(reply, status);
    return IsReplyAccepted(reply) ? EExchange::ACCEPTED : EExchange::REFUSED;
}

bool CPopSession::ExchangeOrReport(const std::string& command, UINT refusedId, std::string& reply) {
    const EExchange answer = Exchange(command, reply);
    // FAILED needs no report here: SendBeforeReply has reported the error already, or the user
    // cancelled.
    if (answer == EExchange::REFUSED) {
        ReportError(refusedId, reply);
    }
    return answer == EExchange::ACCEPTED;
}

bool CPopSession::SendCommand(const std::string& command) {
    // Send takes its length as an int, so a longer command is turned away before the conversion
    // could change its size.
    if (!m_pSocket || command.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const int length = static_cast<int>(command.size());
    const int sent = m_pSocket->Send(command.data(), length);
    NoteTimeout(sent);
    return sent == length;
}

int CPopSession::ReceiveChunk(char* buffer, int capacity) {
    const int received = m_pSocket ? m_pSocket->Receive(buffer, capacity) : -1;
    NoteTimeout(received);
    return received;
}

void CPopSession::NoteTimeout(int result) {
    // The error is looked up directly after the call, before another socket call can replace it.
    // ReportError later turns the flag into a message naming the server.
    if (result == -1 && PopSocketLastError() == ETIMEDOUT) {
        m_bTimedOut = true;
    }
}

// Returns as soon as the text received ends with CR LF. For a multi-line reply that can be any
// line end inside it, so ReadMultiLineReply and AskCapabilities call this repeatedly until they
// see the terminator. On failure `reply` holds a fixed text instead of what arrived, and `status`
// tells cancellation from a socket error.
void CPopSession::ReadReply(std::string& reply, int& status) {
    reply.clear();
    status = REPLY_COMPLETE;
    std::array<char, RECEIVE_CHUNK> buffer;  // NOLINT: filled before it is read
    for (;;) {
        const int received = ReceiveChunk(buffer.data(), RECEIVE_CHUNK);
        if (IsCancelled()) {
            reply = REPLY_TEXT_CANCELLED;
            status = REPLY_CANCELLED;
            return;
        }
        // 0 is the peer's close: nothing more will come, so waiting again would spin.
        if (received <= 0 || reply.size() + static_cast<std::size_t>(received) > MAX_REPLY_BYTES) {
            reply = REPLY_TEXT_RECEIVE_ERROR;
            status = REPLY_SOCKET_FAILED;
            return;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(received));
        if (reply.ends_with("\r\n")) {
            CMailLog::Write(reply);
            return;
        }
    }
}

// `alreadyReceived` counts the bytes of the earlier parts of the same message, so the percentage
// and the size limit apply to the total although `reply` holds the current part alone.
void CPopSession::ReadReplyWithProgress(std::string& reply, int& status, std::uint32_t expectedSize,
                                        std::uint32_t alreadyReceived) {
    reply.clear();
    status = REPLY_COMPLETE;
    std::array<char, RECEIVE_CHUNK> buffer;  // NOLINT: filled before it is read
    for (;;) {
        const int received = ReceiveChunk(buffer.data(), RECEIVE_CHUNK);
        ShowProgress(IDS_PROGRESS_DOWNLOADING,
                     DownloadPercent(std::uint64_t{alreadyReceived} + reply.size(), expectedSize));
        if (IsCancelled()) {
            reply = REPLY_TEXT_CANCELLED;
            status = REPLY_CANCELLED;
            return;
        }
        if (received <= 0 ||
            std::uint64_t{alreadyReceived} + reply.size() + static_cast<std::size_t>(received) >
                MAX_REPLY_BYTES) {
            reply = REPLY_TEXT_RECEIVE_ERROR;
            status = REPLY_SOCKET_FAILED;
            return;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(received));
        bool complete = false;
        if (received == RECEIVE_CHUNK) {
            // A full chunk may be the last one: the text's terminator ends it, and so does
            // the end of a one-line refusal.
            const bool refusal = alreadyReceived == 0 && !IsReplyAccepted(reply);
            // The refusal test applies to the first part, since later parts are message text and
            // need not begin with "+OK". Without it a refusal of exactly 256 bytes would be taken
            // as unfinished and waited on until the time limit.
            complete = EndsWithMultiLineEnd(reply) || (refusal && reply.ends_with("\r\n"));
        } else {
            // A shorter read ending in CR LF may still stop in the middle of a message;
            // FetchMessage asks for more until the terminator has arrived.
            complete = reply.ends_with("\r\n");
        }
        if (complete) {
            CMailLog::Write(reply);
            return;
        }
    }
}

// After a cancellation the error is still logged and the disconnect requested, but the transfer is
// not finished as failed and no error is shown to the user.
void CPopSession::ReportError(UINT id, const std::string& detail) {
    m_frame.AskDisconnect(OUTCOME_ERROR, 0);
    CMailLog::Write(detail.empty() ? LoadString(id) : detail);
    // The flag is used up here so that a later error is not put down to the same timeout. The
    // detail set here replaces an earlier one, and is in place before the window gets its message.
    if (m_bTimedOut) {
        // What did not answer, for the log and the error's detail.
        m_bTimedOut = false;
        const std::string text = TranslateWith(
            "Session", QT_TRANSLATE_NOOP("Session", "%1 did not answer within %2 seconds"),
            {ServerText(), std::to_string(TimeLimitSeconds(m_settings))});
        CMailLog::Write(text);
        SetErrorDetail(id, text);
    }
    if (!IsCancelled()) {
        m_frame.FinishTransfer(OUTCOME_ERROR, 0);
        m_windows.SendMessage(m_hMainWnd, WM_SHOW_STATUS, id, SHOW_ERROR);
    }
}

void CPopSession::ShowProgress(UINT id, int percent) {
    // Each report waits for the user-interface thread: only a change is worth the wait (a
    // download would otherwise send one per receive).
    if (m_bProgressShown && id == m_nProgressId && percent == m_nProgressPercent) {
        return;
    }
    // Marks the remembered values as real. Connect clears it, so the first report of a
    // conversation goes out even if it equals the last one of the conversation before.
    m_bProgressShown = true;
    m_nProgressId = id;
    m_nProgressPercent = percent;
    m_windows.SendMessage(m_hMainWnd, WM_SHOW_PROGRESS, id, percent);
}

// Says QUIT without waiting for the answer, and without reading replies still outstanding, since
// the connection is closed right after. Where the answer matters, DisconnectAfterDelete is the
// counterpart.
void CPopSession::Disconnect(int result) {
    // Logged only when it went out: after a failed handshake nothing can be sent.
    if (m_pSocket && !IsCancelled() && SendCommand("QUIT\r\n")) {
        CMailLog::Write("QUIT");
    }
    CloseAndFinish(result);
}

bool CPopSession::DisconnectAfterDelete(int result) {
    bool bRemoved = false;
    if (m_pSocket && !IsCancelled()) {
        CMailLog::Write("QUIT");
        std::string reply;
        // A POP3 server carries out deletions when it processes QUIT, so its answer decides
        // whether the messages are gone. Replies still waiting are read first, which makes the one
        // read here the answer to QUIT.
        bRemoved = ExchangeOrReport("QUIT\r\n", IDS_ERR_SERVER_PROBLEM, reply);
    }
    CloseAndFinish(result);
    return bRemoved;
}

// The connection is taken down before the frame hears of the end. A `result` of -1 means failure;
// other values are passed on with OUTCOME_DONE.
void CPopSession::CloseAndFinish(int result) {
    if (m_pSocket) {
        ReplaceSocket(nullptr);
    }
    if (result == -1) {
        m_frame.FinishTransfer(OUTCOME_ERROR, 0);
    } else {
        m_frame.FinishTransfer(OUTCOME_DONE, result);
    }
}

bool CPopSession::Cancel() {
    // The flag comes first, so a conversation that has no socket yet, or is between two calls,
    // still notices at its next IsCancelled(). The lock then keeps ReplaceSocket from taking the
    // socket away while its blocking call is interrupted.
    m_bCancel.store(true);
    CMutexLock lock(m_socketMutex);
    if (m_pSocket) {
        m_pSocket->CancelBlockingCall();
    }
    return true;
}

UINT_PTR CPopSession::StartLookup(IWindowSystem& windows, HWND window) {
    return StartHostLookup(windows, window, GetSettings().m_strServerName);
}

// Returns 1 with the complete text in `whole`, -1 after a failure or cancellation, and 0 for a
// refusal the caller wants to handle itself. `firstPart` stays separate because the size in a TOP
// reply is taken from it.
int CPopSession::ReadMultiLineReply(std::string& firstPart, std::string& whole, bool bReportRefusal,
                                    const std::function<void(std::string_view)>& onArrived) {
    int status = REPLY_COMPLETE;
    ReadReply(firstPart, status);
    // The status is part of the test because a failed read also leaves a text without "+OK" in
    // `firstPart`; that must end in -1, not pass for the server's refusal.
    if (!bReportRefusal && status == REPLY_COMPLETE && !IsReplyAccepted(firstPart)) {
        return 0;
    }
    if (!IsReplyAccepted(firstPart)) {
        ReportError(IDS_ERR_SERVER_PROBLEM, firstPart);
        return -1;
    }
    whole = firstPart;
    std::string part;
    while (!EndsWithMultiLineEnd(whole)) {
        // Called before each wait for more, with everything received so far. The complete text is
        // not handed over this way, so the caller has to process `whole` once more at the end.
        if (onArrived) {
            onArrived(whole);
        }
        ReadReply(part, status);
        // ReadReply limits a single part; a listing arriving in many small parts is stopped here
        // by its total.
        if (status == REPLY_COMPLETE && whole.size() + part.size() > MAX_REPLY_BYTES) {
            status = REPLY_SOCKET_FAILED;
        }
        if (status == REPLY_CANCELLED) {
            return -1;
        }
        if (status == REPLY_SOCKET_FAILED) {
            ReportError(IDS_ERR_RECEIVE, {});
            return -1;
        }
        whole += part;
    }
    return 1;
}

int CPopSession::GetHeader(int n, CMailEntry& entry) {
    if (IsCancelled()) {
        return -1;
    }
    // TOP with 5 asks for the header section and the first five lines of the body, enough for the
    // entry without loading the message.
    const std::string command = "TOP " + std::to_string(n) + " 5\r\n";
    CMailLog::Write(command);
    if (!SendBeforeReply(command)) {
        return -1;
    }
    std::string firstPart;
    std::string whole;
    if (ReadMultiLineReply(firstPart, whole) != 1) {
        return -1;
    }
    entry = EntryFromHeaderReply(firstPart, whole);
    return 1;
}

int CPopSession::GetSizes(std::span<std::uint32_t> sizes) {
    if (!m_pSocket) {
        return -1;
    }
    const std::string command = SizeListing().strText;
    // The listing may have been queued behind the header commands by GetHeaders. Then just its
    // reply is read; sending the command again would bring a second answer nobody expects.
    const bool bSentAhead = IsSentAhead(command);
    if (bSentAhead) {
        if (IsCancelled()) {
            return -1;
        }
    } else {
        CMailLog::Write(command);
        if (!SendBeforeReply(command)) {
            return -1;
        }
    }
    SListingReply reply;
    if (ReadListingReply(bSentAhead, true, reply) != 1) {
        return -1;
    }
    SizesFromListReply(reply.whole, sizes);
    return 1;
}

// Returns 1 once the terminator has arrived and 0 otherwise, including after a cancellation.
int CPopSession::FetchMessage(int n, std::string& text, std::uint32_t expectedSize) {
    if (IsCancelled()) {
        return 0;
    }
    const std::string command = "TOP " + std::to_string(n) + " 200\r\n";
    CMailLog::Write(command);
    if (!SendBeforeReply(command)) {
        return 0;
    }
    // `text` always holds what arrived, so the quick view can show a refusal or a partial
    // message after a failure.
    int status = REPLY_COMPLETE;
    ReadReplyWithProgress(text, status, expectedSize, 0);
    if (!IsReplyAccepted(text)) {
        ReportError(IDS_ERR_SERVER_PROBLEM, text);
        return 0;
    }
    std::string part;
    while (!EndsWithMultiLineEnd(text)) {
        const auto done = static_cast<std::uint32_t>(text.size());  // bounded by the cap
        ShowProgress(IDS_PROGRESS_DOWNLOADING, DownloadPercent(done, expectedSize));
        ReadReplyWithProgress(part, status, expectedSize, done);
        // Appended before the status is examined, so after a failure `text` ends with the reader's
        // own error text.
        text += part;
        if (status == REPLY_CANCELLED) {
            return 0;
        }
        if (status == REPLY_SOCKET_FAILED) {
            ReportError(IDS_ERR_RECEIVE, {});
            return 0;
        }
    }
    return 1;
}

// DELE merely marks the message on the server. The removal happens at QUIT, whose answer
// DisconnectAfterDelete reads.
int CPopSession::DeleteMessage(int n) {
    if (IsCancelled()) {
        return 0;
    }
    const std::string command = "DELE " + std::to_string(n) + "\r\n";
    CMailLog::Write(command);
    std::string reply;
    return ExchangeOrReport(command, IDS_ERR_SERVER_PROBLEM, reply) ? 1 : 0;
}

// Returns 1 even when the server refuses, leaving a list that is not known; -1 means that the
// conversation cannot go on.
int CPopSession::AskCapabilities() {
    if (IsCancelled()) {
        return -1;
    }
    CMailLog::Write("CAPA");
    if (!SendBeforeReply("CAPA\r\n")) {
        return -1;
    }
    std::string whole;
    int status = REPLY_COMPLETE;
    ReadReply(whole, status);
    // A server that does not know CAPA refuses it: the conversation goes on as before.
    const bool bList = status == REPLY_COMPLETE && IsReplyAccepted(whole);
    std::string part;
    while (bList && !EndsWithMultiLineEnd(whole) && status == REPLY_COMPLETE) {
        ReadReply(part, status);
        if (status == REPLY_COMPLETE && whole.size() + part.size() > MAX_REPLY_BYTES) {
            status = REPLY_SOCKET_FAILED;
        }
        whole += part;
    }
    if (status == REPLY_CANCELLED) {
        return -1;
    }
    if (status == REPLY_SOCKET_FAILED) {
        ReportError(IDS_ERR_RECEIVE, {});
        return -1;
    }
    // Both values are replaced together, so the second request after login can also switch
    // pipelining on or off.
    m_capabilities = bList ? CPopCapabilities::FromReply(whole) : CPopCapabilities();
    m_bPipelining = m_capabilities.Offers("PIPELINING");
    return 1;
}

// Sends `count` commands and hands their replies to `take` in order. With pipelining, batches are
// queued and written while replies come in, followed by the commands in `then`, whose replies stay
// waiting for a later step. Without it one command at a time is outstanding, and `then` is not
// sent: the later step sends its own command.
int CPopSession::RunCommands(std::size_t count,
                             const std::function<std::string(std::size_t)>& command,
                             bool bMultiLine, const std::function<void(std::size_t)>& before,
                             const ReplyHandler& take, const std::vector<SCommand>& then) {
    std::size_t queued = 0;
    // Starting at the end marks the follow-up commands as dealt with when the server does not
    // pipeline.
    std::size_t thenQueued = m_bPipelining ? 0 : then.size();
    const std::function<bool()> refill = [&] {
        return QueueBatch(queued, count, command, bMultiLine, then, thenQueued);
    };
    // Replies left from an earlier step stand first in the queue and would be handed to `take` as
    // the answers to these commands.
    if (m_bPipelining && !DropSentAhead()) {
        return -1;
    }
    SListingReply reply;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_bPipelining && !WriteQueued(refill)) {
            return -1;
        }
        before(i);
        if (IsCancelled()) {
            return -1;
        }
        // Just the first command is sent here; the others go out below, one round early. With
        // three commands the order is send 0, read 0, send 1, take 0, read 1, send 2, take 1, read
        // 2, take 2.
        if (!m_bPipelining && i == 0 && !SendListingCommand(command, i)) {
            return -1;
        }
        if (ReadListingReply(m_bPipelining, bMultiLine, reply, refill) != 1) {
            return -1;
        }
        // The server works on the next command while this reply is taken apart.
        if (!m_bPipelining && i + 1 < count && !SendListingCommand(command, i + 1)) {
            return -1;
        }
        // The views passed on are good for this call: the next round fills `reply` anew, so the
        // handler must copy what it wants to keep.
        take(i, reply.statusLine, reply.whole);
    }
    // What is still to go out after the last reply (the size listing) is written by the step
    // that reads its reply.
    while (m_bPipelining && refill()) {
    }
    return 1;
}

bool CPopSession::SendListingCommand(const std::function<std::string(std::size_t)>& command,
                                     std::size_t i) {
    if (IsCancelled()) {
        return false;
    }
    const std::string text = command(i);
    CMailLog::Write(text);
    return SendBeforeReply(text);
}

void CPopSession::QueueCommand(const std::string& text, bool bMultiLine, bool bNamed) {
    // `m_nOutgoingDone` is an offset into this text, so the text is emptied and the offset reset
    // together, once everything in it has been sent.
    if (m_nOutgoingDone == m_strOutgoing.size()) {
        m_strOutgoing.clear();
        m_nOutgoingDone = 0;
    }
    CMailLog::Write(text);
    m_strOutgoing += text;
    m_nPeakQueued = std::max(m_nPeakQueued, m_strOutgoing.size());
    // One entry per command, in sending order, is what later assigns the replies. An unnamed
    // command gets an empty text, so IsSentAhead does not match it to a real command and its reply
    // is taken by position.
    m_sentAhead.push_back({bNamed ? text : std::string(), bMultiLine});
}

bool CPopSession::QueueBatch(std::size_t& queued, std::size_t count,
                             const std::function<std::string(std::size_t)>& command,
                             bool bMultiLine, const std::vector<SCommand>& then,
                             std::size_t& thenQueued) {
    // Under TLS bytes offered once must stay where they are until taken: a batch is added
    // only when the one before has gone.
    if (m_nOutgoingDone < m_strOutgoing.size() || (queued == count && thenQueued == then.size())) {
        return false;
    }
    m_strOutgoing.clear();
    m_nOutgoingDone = 0;
    // Room is checked before a command is added, so a batch can pass the byte limit by less than
    // one command. The second limit counts replies still awaited; ReadSentAhead makes room again
    // with each one it takes.
    const auto hasRoom = [this] {
        return m_strOutgoing.size() < PIPELINE_BATCH_BYTES &&
               m_sentAhead.size() < PIPELINE_MAX_IN_FLIGHT;
    };
    while (queued < count && hasRoom()) {
        QueueCommand(command(queued), bMultiLine, false);
        ++queued;
    }
    // Follow-up commands wait until the last regular one is queued, so their replies come after
    // those RunCommands reads itself.
    while (queued == count && thenQueued < then.size() && hasRoom()) {
        QueueCommand(then[thenQueued].strText, then[thenQueued].bMultiLine, true);
        ++thenQueued;
    }
    return !m_strOutgoing.empty();
}

// Returning true does not mean that everything has gone: it also ends when the socket takes no
// more for now. The rest stays at the same place and is offered again by the next call, usually
// from ReadSentAhead.
bool CPopSession::WriteQueued(const std::function<bool()>& refill) {
    for (;;) {
        // `refill` is asked only when the buffer has been sent completely, so new commands are not
        // added to a text still being written.
        if (m_nOutgoingDone == m_strOutgoing.size() && !(refill && refill())) {
            return true;
        }
        const int written = m_pSocket
                                ? m_pSocket->SendAvailable(m_strOutgoing.data() + m_nOutgoingDone,
                                                           m_strOutgoing.size() - m_nOutgoingDone)
                                : -1;
        if (written < 0) {
            ReportError(IDS_ERR_SEND, {});
            return false;
        }
        if (written == 0) {
            return true;
        }
        m_nOutgoingDone += static_cast<std::size_t>(written);
    }
}

bool CPopSession::IsSentAhead(const std::string& command) const {
    // Looking at the front alone is right because the next reply in the stream belongs to it. A
    // match further back could not be read without taking the replies before it.
    return !m_sentAhead.empty() && m_sentAhead.front().strCommand == command;
}

// Reads and discards the waiting replies. Queued bytes are still written meanwhile, since their
// replies are awaited too, but no new commands are added because the refill is empty. Returns
// false after a reported failure or a cancellation.
bool CPopSession::DropSentAhead() {
    SListingReply reply;
    while (!m_sentAhead.empty()) {
        bool bStatusRead = false;
        const int status = ReadSentAhead(reply, bStatusRead, {});
        if (status == REPLY_SEND_REPORTED || status == REPLY_CANCELLED) {
            return false;
        }
        if (status != REPLY_COMPLETE) {
            ReportError(IDS_ERR_RECEIVE, {});
            return false;
        }
    }
    return true;
}

CPopSession::EExchange CPopSession::ExchangeOrTakeAhead(const std::string& command,
                                                        std::string& reply) {
    SListingReply ahead;
    const int taken = TakeSentAhead(command, ahead);
    if (taken < 0) {
        return EExchange::FAILED;
    }
    if (taken == 0) {
        CMailLog::Write(command);
        return Exchange(command, reply);
    }
    // The status line is copied because the view points into the socket's buffer, while the caller
    // keeps `reply`.
    reply = ahead.statusLine;
    return IsReplyAccepted(reply) ? EExchange::ACCEPTED : EExchange::REFUSED;
}

// Returns 1 when the reply to `command` was waiting and has been read, even if it is a refusal, so
// the caller still checks the status line. With 0 the command has to be sent; replies to other
// commands have then been discarded. -1 means failed or cancelled.
int CPopSession::TakeSentAhead(const std::string& command, SListingReply& reply) {
    if (!IsSentAhead(command)) {
        return DropSentAhead() ? 0 : -1;
    }
    bool bStatusRead = false;
    const int status = ReadSentAhead(reply, bStatusRead, {});
    if (status == REPLY_SEND_REPORTED || status == REPLY_CANCELLED) {
        return -1;
    }
    if (status != REPLY_COMPLETE) {
        ReportError(IDS_ERR_RECEIVE, {});
        return -1;
    }
    return 1;
}

// Takes the next reply from the socket's buffer, writing queued commands while it waits.
// `m_sentAhead` must not be empty, since its front entry tells how the reply ends. `bStatusRead`
// tells the caller whether a failure came before or after the status line.
int CPopSession::ReadSentAhead(SListingReply& reply, bool& bStatusRead,
                               const std::function<bool()>& refill) {
    constexpr std::string_view CRLF = "\r\n";
    const bool bMultiLine = m_sentAhead.front().bMultiLine;
    std::size_t searched = 0;
    bStatusRead = false;
    for (;;) {
        // The replies are taken apart where the socket read them: nothing is copied. Each
        // search resumes where the last one stopped, so a server that never ends a line costs
        // time in proportion to what it sent, not to its square.
        const std::string_view pending = m_pSocket ? m_pSocket->Buffered() : std::string_view{};
        if (!bStatusRead) {
            // One byte back, because the CR may have been the last byte seen: after "+OK\r"
            // `searched` is 4 and the search resumes at 3.
            bStatusRead =
                pending.find(CRLF, searched > 0 ? searched - 1 : 0) != std::string_view::npos;
        }
        const std::size_t length =
            bStatusRead ? CompleteReplyLength(pending, bMultiLine, searched) : 0;
        if (length > 0) {
            reply.whole = pending.substr(0, length);
            reply.statusLine = reply.whole.substr(0, reply.whole.find(CRLF) + CRLF.size());
            // The bytes and the queue entry are dropped together, so the front entry keeps
            // describing the first unread reply. Both views in `reply` still point into the
            // socket's buffer and are to be used before more is received.
            m_pSocket->Consume(length);
            m_sentAhead.pop_front();
            CMailLog::Write(reply.whole);
            return REPLY_COMPLETE;
        }
        searched = pending.size();
        if (pending.size() > MAX_REPLY_BYTES) {
            return REPLY_SOCKET_FAILED;
        }
        // Writing goes on while the replies are awaited, so that neither side waits for the
        // other: the server may answer only once it has read more.
        if (!WriteQueued(refill)) {
            return REPLY_SEND_REPORTED;
        }
        // Waiting for the socket to become writable makes sense only while bytes are left to
        // write; an idle socket is writable nearly all the time, and the loop would spin.
        const bool bWriting = m_nOutgoingDone < m_strOutgoing.size();
        const int received = m_pSocket ? m_pSocket->ReceiveMoreOrWritable(bWriting) : -1;
        NoteTimeout(received);
        // Looked at before the result, so that a wait broken off by the user does not count as a
        // socket failure.
        if (IsCancelled()) {
            return REPLY_CANCELLED;
        }
        // Nothing new has arrived, but there is room to send: the next round continues writing.
        if (received == CPopSocket::RECEIVE_WRITABLE) {
            continue;
        }
        if (received <= 0) {
            return REPLY_SOCKET_FAILED;
        }
    }
}

int CPopSession::ReadListingReply(bool bSentAhead, bool bMultiLine, SListingReply& reply,
                                  const std::function<bool()>& refill) {
    if (!bSentAhead && bMultiLine) {
        const int read = ReadMultiLineReply(reply.strStatusLine, reply.strWhole);
        // The views point into the strings of this same object. A copy of `reply` would still
        // refer to the original's strings.
        reply.statusLine = reply.strStatusLine;
        reply.whole = reply.strWhole;
        return read;
    }
    int status = REPLY_COMPLETE;
    bool bStatusRead = true;
    if (bSentAhead) {
        status = ReadSentAhead(reply, bStatusRead, refill);
        if (status == REPLY_SEND_REPORTED) {
            return -1;
        }
    } else {
        ReadReply(reply.strStatusLine, status);
        reply.statusLine = reply.strStatusLine;
        reply.whole = reply.strStatusLine;
        bStatusRead = status == REPLY_COMPLETE;
    }
    // A failure before the status line is reported as a server problem with the reader's text, one
    // after it as a receive error.
    if (!bStatusRead) {
        // As when the first part of a reply cannot be read: a refusal with the reader's text.
        reply.strStatusLine =
            status == REPLY_CANCELLED ? REPLY_TEXT_CANCELLED : REPLY_TEXT_RECEIVE_ERROR;
        reply.statusLine = reply.strStatusLine;
    } else if (status == REPLY_CANCELLED) {
        return -1;
    } else if (status == REPLY_SOCKET_FAILED) {
        ReportError(IDS_ERR_RECEIVE, {});
        return -1;
    }
    if (!IsReplyAccepted(reply.statusLine)) {
        ReportError(IDS_ERR_SERVER_PROBLEM, std::string(reply.statusLine));
        return -1;
    }
    return 1;
}

// `before` and `take` get the position in `numbers`, counted from 1, not the message number: for
// {8, 5} the commands are "TOP 8 5" and "TOP 5 5", and the positions are 1 and 2.
int CPopSession::GetHeaders(const std::vector<int>& numbers, const std::function<void(int)>& before,
                            const std::function<void(int, const CMailEntry&)>& take,
                            const std::vector<SCommand>& thenSizes) {
    return RunCommands(
        numbers.size(),
        [&numbers](std::size_t i) { return "TOP " + std::to_string(numbers[i]) + " 5\r\n"; }, true,
        [&](std::size_t i) { before(static_cast<int>(i) + 1); },
        [&](std::size_t i, std::string_view statusLine, std::string_view whole) {
            take(static_cast<int>(i) + 1, EntryFromHeaderReply(statusLine, whole));
        },
        thenSizes);
}

// Returns 1 with the id, 0 when the server refuses or its answer yields no id for `n`, and -1 when
// the conversation failed. `uid` changes only with 1.
int CPopSession::GetUid(int n, std::string& uid) {
    if (IsCancelled()) {
        return -1;
    }
    std::string reply;
    const EExchange answer = ExchangeOrTakeAhead("UIDL " + std::to_string(n) + "\r\n", reply);
    if (answer == EExchange::FAILED || IsCancelled()) {
        return -1;
    }
    if (answer == EExchange::REFUSED) {
        // A reply that could not be read also arrives as REFUSED; its text tells it from a real
        // refusal, which is not an error here.
        if (reply == REPLY_TEXT_RECEIVE_ERROR) {
            ReportError(IDS_ERR_SERVER_PROBLEM, reply);
            return -1;
        }
        return 0;
    }
    const std::optional<std::string> parsed = UidFromUidlReply(reply, n);
    if (!parsed) {
        return 0;
    }
    uid = *parsed;
    return 1;
}

int CPopSession::GetUids(int count, std::vector<std::string>& uids) {
    if (IsCancelled()) {
        return -1;
    }
    const std::string command = "UIDL\r\n";
    SListingReply ahead;
    const int taken = TakeSentAhead(command, ahead);
    if (taken < 0) {
        return -1;
    }
    // The reader can be fed the growing text several times and is closed with the complete one by
    // Finish. A reply that was waiting goes to Finish in one piece.
    CUidListingReader reader(count);
    std::string firstPart;
    // Declared outside the branch because `listing` may be a view into it and is read after the
    // branch ends.
    std::string whole;
    std::string_view listing;
    if (taken == 1) {
        if (!IsReplyAccepted(ahead.statusLine)) {
            return 0;
        }
        listing = ahead.whole;
    } else {
        CMailLog::Write(command);
        if (!SendBeforeReply(command)) {
            return -1;
        }
        // The lines are read while the rest of a long listing is on its way.
        const int read =
            ReadMultiLineReply(firstPart, whole, false,
                               [&reader](std::string_view soFar) { reader.ReadArrived(soFar); });
        if (read != 1) {
            return read;
        }
        listing = whole;
    }
    std::optional<std::vector<std::string>> parsed = reader.Finish(listing);
    if (!parsed) {
        CMailLog::Write("The unique ids cannot be used");
        return 0;
    }
    uids = std::move(*parsed);
    return 1;
}

// Unlike a missing id in GetUid, a refused or unreadable size is reported and gives -1. `size` is
// written only on success.
int CPopSession::GetSize(int n, std::uint32_t& size) {
    if (IsCancelled()) {
        return -1;
    }
    std::string reply;
    const EExchange answer = ExchangeOrTakeAhead(SizeOf(n).strText, reply);
    if (answer == EExchange::REFUSED) {
        ReportError(IDS_ERR_SERVER_PROBLEM, reply);
    }
    if (answer != EExchange::ACCEPTED) {
        return -1;
    }
    const std::optional<std::uint32_t> parsed = SizeFromListReply(reply, n);
    if (!parsed) {
        ReportError(IDS_ERR_SERVER_PROBLEM, reply);
        return -1;
    }
    size = *parsed;
    return 1;
}
