// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_redirect.h"

#include <QtGlobal>
#include "res/translation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>
#include <cstring>

namespace {

// A browser's request head is small; a longer one is not a redirect of ours.
constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024;
// How long one connection may take to send its request.
constexpr auto REQUEST_LIMIT = std::chrono::seconds(10);
// The longest single poll. While no connection is being served, Wait therefore looks at its cancel
// flag about every 200 ms.
constexpr int POLL_SLICE_MS = 200;

// `text` goes into the page as it is, so a caller must escape whatever came from outside.
// Content-Length counts the bytes of the UTF-8 body, not its characters.
std::string Reply(const char* status, const std::string& text) {
    const std::string body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Larkbell"
        "</title></head><body><p>" +
        text + "</p></body></html>\n";
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends all of `bytes`; a browser that has gone raises no signal.
void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    // send may take only part of the bytes, so each round goes on from `sent`. An interrupted call
    // is repeated; any other failure drops the rest without a report.
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Gives 0 once the deadline is reached or less than a millisecond remains, else 1 to 200. With 5 s
// left it returns 200, with 120 ms left 120, so callers have to loop.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0
                             : static_cast<int>(std::min<long long>(left.count(), POLL_SLICE_MS));
}

// The head of one request, up to its empty line; empty when none came in time.
std::string ReadRequestHead(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + REQUEST_LIMIT;
    std::string head;
    char buffer[2048];
    // The whole head is searched each round, because the empty line may be split between two
    // reads.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < MAX_REQUEST_BYTES) {
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0) {
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) {
            return {};
        }
        // A slice that ran out or a signal: go round again, which checks the deadline anew.
        if (ready <= 0) {
            continue;
        }
        // 0 means the browser closed its side before the empty line; the partial head is then
        // discarded.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return {};
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

// The target of a "GET target HTTP/1.x" request line; empty for anything else.
std::string_view RequestTarget(std::string_view head) {
    // "GET /?code=a HTTP/1.1" has its second space at index 12, so the 8 characters from index 4
    // are the target "/?code=a". The result points into `head`, which must outlive it.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    if (line.rfind("GET ", 0) != 0) {
        return {};
    }
    const std::size_t end = line.find(' ', 4);
    if (end == std::string_view::npos || line.substr(end + 1).rfind("HTTP/1.", 0) != 0) {
        return {};
    }
    return line.substr(4, end - 4);
}

// `text` made safe to stand in the page.
std::string HtmlText(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

}  // namespace

SRedirectAnswer ParseRedirectTarget(std::string_view target) {
    SRedirectAnswer answer;
    const QUrl url(QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size())),
                   QUrl::StrictMode);
    // The path has to be the bare "/" that RedirectUri announces, so a request for "/favicon.ico"
    // gets the default answer. So does the empty target that RequestTarget gives for anything but
    // a GET.
    if (!url.isValid() || url.path() != QStringLiteral("/") || !url.host().isEmpty()) {
        return answer;
    }
    // The answer is form-encoded (RFC 6749, appendix B): "+" stands for a space.
    const QUrlQuery query(
        url.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20")));
    // Percent signs are decoded only here, after the plus signs were replaced in the still encoded
    // query, so "a+b%2Bc" reads as "a b+c".
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
    };
    // Filled whatever else the query holds; comparing it with the expected state is left to Serve.
    answer.strState = value("state");
    // A code takes precedence when the query carries an error as well.
    if (query.hasQueryItem(QStringLiteral("code"))) {
        answer.status = SRedirectAnswer::CODE;
        answer.strCode = value("code");
    } else if (query.hasQueryItem(QStringLiteral("error"))) {
        answer.status = SRedirectAnswer::REFUSED;
        answer.strError = value("error");
        // The description is optional; with one the text reads like "access_denied: The user said
        // no".
        if (const std::string description = value("error_description"); !description.empty()) {
            answer.strError += ": " + description;
        }
    }
    return answer;
}

// Listen leaves its socket open when a later step fails, so this closes that one too.
COAuthRedirectListener::~COAuthRedirectListener() {
    if (m_nFd >= 0) {
        close(m_nFd);
    }
}

// Has to succeed before RedirectUri and Wait are used, since it sets the port and the socket they
// work with.
bool COAuthRedirectListener::Listen(std::string& error) {
    m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system pick a free one; getsockname below reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The chain stops at the first step that fails, so errno in the message belongs to that step.
    if (m_nFd < 0 || bind(m_nFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_nFd, 8) != 0 ||
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = TranslateWith(
            "SignIn",
            QT_TRANSLATE_NOOP("SignIn", "cannot listen on 127.0.0.1 for the browser's answer: %1"),
            {std::strerror(errno)});
        return false;
    }
    m_nPort = ntohs(address.sin_port);
    return true;
}

// The closing slash matters: it is the path ParseRedirectTarget insists on.
std::string COAuthRedirectListener::RedirectUri() const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + "/";
}

// Serves one connection at a time until an answer to this sign-in arrives, the time is up, polling
// fails or `cancel` is set. Stray requests get their reply and the wait goes on; the deadline is
// fixed at the start, so they do not extend it.
SRedirectAnswer COAuthRedirectListener::Wait(std::chrono::milliseconds limit,
                                             const std::atomic<bool>& cancel,
                                             const std::string& expectedState) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    SRedirectAnswer answer;
    while (!cancel.load()) {
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0) {
            answer.status = SRedirectAnswer::TIMED_OUT;
            return answer;
        }
        pollfd p{m_nFd, POLLIN, 0};
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) {
            answer.status = SRedirectAnswer::FAILED;
            answer.strError = TranslateWith(
                "SignIn", QT_TRANSLATE_NOOP("SignIn", "waiting for the browser failed: %1"),
                {std::strerror(errno)});
            return answer;
        }
        if (ready <= 0) {
            continue;
        }
        // SOCK_CLOEXEC keeps the connection from being inherited by a program started meanwhile. A
        // failed accept, for instance because the browser has already gone, only leads to another
        // round.
        const int connection = accept4(m_nFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        answer = Serve(connection, expectedState);
        close(connection);
        if (answer.status != SRedirectAnswer::NOT_OURS) {
            return answer;
        }
    }
    answer.status = SRedirectAnswer::CANCELLED;
    return answer;
}

// The caller keeps ownership of `fd` and closes it. A request that never arrived in full runs
// through the same steps as an empty target and ends in the 404 reply.
SRedirectAnswer COAuthRedirectListener::Serve(int fd, const std::string& expectedState) {
    const std::string head = ReadRequestHead(fd);
    SRedirectAnswer answer = ParseRedirectTarget(RequestTarget(head));
    // Checked for a code and a refusal alike, and before any page is sent, so an answer with
    // another state also gets the 404 page.
    if (answer.status != SRedirectAnswer::NOT_OURS && answer.strState != expectedState) {
        // Not the answer to this sign-in: an earlier one's, or someone else's.
        answer = SRedirectAnswer();
    }
    switch (answer.status) {
        case SRedirectAnswer::CODE:
            SendAll(
                fd,
                Reply("200 OK",
                      Translate("SignIn",
                                QT_TRANSLATE_NOOP(
                                    "SignIn", "Larkbell is signed in. You can close this page."))));
            break;
        // The error text comes from the query, so it is escaped for the page; the returned answer
        // keeps it unescaped.
        case SRedirectAnswer::REFUSED:
            SendAll(fd,
                    Reply("200 OK", TranslateWith("SignIn",
                                                  QT_TRANSLATE_NOOP(
                                                      "SignIn", "Larkbell was not signed in: %1"),
                                                  {HtmlText(answer.strError)})));
            break;
        default:
            SendAll(fd, Reply("404 Not Found",
                              Translate("SignIn", QT_TRANSLATE_NOOP("SignIn", "Nothing here."))));
            break;
    }
    return answer;
}
