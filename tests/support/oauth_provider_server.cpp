// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/oauth_provider_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <QJsonDocument>
#include <chrono>

#include "support/child_process.h"

namespace {

// Runs the Python authorization server as a child process and talks to it over loopback. Start
// turns the options into arguments and learns the port from the first line the child prints.
// ExpireAccessTokens and Stats then go through Request, which needs that port, so Start has to
// succeed first. The destructor stops the child.
std::string Script() {
    return std::string(LARKBELL_TEST_SUPPORT_DIR) + "/oauth_server.py";
}

// Bounds the reading of one answer as a whole, not each wait within it.
constexpr auto REQUEST_LIMIT = std::chrono::seconds(20);

}  // namespace

COAuthProviderServer::COAuthProviderServer(SOptions options) : m_options(std::move(options)) {}

COAuthProviderServer::~COAuthProviderServer() {
    StopChild(m_nPid);
}

bool COAuthProviderServer::Start(std::string& error) {
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    std::vector<std::string> arguments = {
        "/usr/bin/python3",   Script(), "serve", "--user", m_options.strUser, "--client-id",
        m_options.strClientId};
    if (!m_options.strClientSecret.empty()) {
        arguments.insert(arguments.end(), {"--client-secret", m_options.strClientSecret});
    }
    if (m_options.bDeny) {
        arguments.emplace_back("--deny");
    }
    if (m_options.bRotate) {
        arguments.emplace_back("--rotate");
    }
    if (!m_options.strTlsCertificate.empty()) {
        arguments.insert(arguments.end(),
                         {"--tls", m_options.strTlsCertificate, m_options.strTlsKey});
    }
    m_nPid = SpawnChild(arguments, {}, pipeFds[1], false);
    // The child has its own copy of the write end. With this one left open, the read end would not
    // reach end of file if the child died without printing a port.
    close(pipeFds[1]);
    const std::string port = m_nPid > 0 ? ReadFirstLine(pipeFds[0]) : std::string();
    close(pipeFds[0]);
    // No line counts as port 0, which the next check turns into a failure. A line that does not
    // begin with a number makes stoi throw.
    m_nPort = port.empty() ? 0 : std::stoi(port);
    if (m_nPort <= 0) {
        error = "the authorization server did not start";
        StopChild(m_nPid);
        return false;
    }
    return true;
}

std::string COAuthProviderServer::BrowserCommand() {
    return "/usr/bin/python3 " + Script() + " browse";
}

// Success means that an answer with a non-empty body came back; the status line is not looked at.
bool COAuthProviderServer::ExpireAccessTokens() {
    return !Request("POST", "/expire").empty();
}

// No answer, or one that is not a JSON object, gives an empty object rather than an error.
QJsonObject COAuthProviderServer::Stats() {
    return QJsonDocument::fromJson(QByteArray::fromStdString(Request("GET", "/stats"))).object();
}

std::string COAuthProviderServer::Request(const std::string& method, const std::string& path) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return {};
    }
    // HTTP/1.0 without keep-alive: the server closes after its answer, and that close is what ends
    // the reading loop below.
    const std::string request =
        method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    // MSG_NOSIGNAL turns a connection already closed by the server into an error here instead of a
    // SIGPIPE that would end the test.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + REQUEST_LIMIT;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is checked again even when nothing
        // arrives; an interrupted poll is retried the same way.
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // The body starts four characters after the start of the first empty line's "\r\n\r\n". An
    // answer cut off before that counts as none.
    const std::size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}
