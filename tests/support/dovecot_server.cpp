// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/dovecot_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// Runs a real Dovecot POP3 server on the loopback addresses, out of a temporary folder. The
// constructor lays out the mail folder, the certificates and a TLS client context; Start chooses
// two ports, writes the configuration, forks and waits until both the plain and the TLS port
// greet. User, password, mechanisms and the OAuth address are read when the configuration is
// written, so they have to be set before Start. Messages are put into and counted in the mail
// folder directly, without the server.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Binds a socket of `family` to the loopback address and `port` (0: the kernel chooses);
// the port it got, 0 when it could not.
std::uint16_t BindLoopback(int family, std::uint16_t port) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto& address = reinterpret_cast<sockaddr_in6&>(storage);
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        length = sizeof address;
    } else {
        auto& address = reinterpret_cast<sockaddr_in&>(storage);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        length = sizeof address;
    }
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    // With port 0 only getsockname knows which port the kernel chose; it overwrites the same
    // storage that bind was given.
    const bool bBound =
        fd >= 0 && bind(fd, address, length) == 0 && getsockname(fd, address, &length) == 0;
    // The socket is closed again before the port is used, so the number is a finding, not a
    // reservation. Start tries several times for that reason.
    if (fd >= 0) {
        close(fd);
    }
    if (!bBound) {
        return 0;
    }
    return ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(address)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(address)->sin_port);
}

// A port that is free right now on 127.0.0.1, and on ::1 too when `bIpv6`.
std::uint16_t FreePort(bool bIpv6) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::uint16_t port = BindLoopback(AF_INET, 0);
        if (port != 0 && (!bIpv6 || BindLoopback(AF_INET6, port) == port)) {
            return port;
        }
    }
    throw std::runtime_error("dovecot fixture: no free port");
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings out a failed write here; the destructor would swallow it. A file that could
    // not be opened ends here too.
    if (!out.flush()) {
        throw std::runtime_error("dovecot fixture: cannot write " + file.string());
    }
}

// Needed when root prepares files for the mail user. For an ordinary user the ids are its own, and
// the call changes nothing.
void ChownOrThrow(const fs::path& path, uid_t uid, gid_t gid) {
    if (chown(path.c_str(), uid, gid) != 0) {
        throw std::runtime_error("dovecot fixture: cannot chown " + path.string());
    }
}

std::string UserName(uid_t uid) {
    // getpwuid returns a pointer to storage that later calls may reuse, so the name leaves as a
    // copy.
    const passwd* entry = getpwuid(uid);
    if (entry == nullptr) {
        throw std::runtime_error("dovecot fixture: the current user has no name");
    }
    return entry->pw_name;
}

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    if (entry == nullptr) {
        throw std::runtime_error("dovecot fixture: the current group has no name");
    }
    return entry->gr_name;
}

// Reads one line from `fd` (plain) or `ssl` within the deadline; empty on failure.
std::string ReadGreeting(int fd, SSL* ssl, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char buffer[256];
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Bytes that OpenSSL has already decrypted no longer show on the socket: poll would wait
        // for data that is there, so it is skipped while some are pending.
        if (ssl == nullptr || SSL_pending(ssl) == 0) {
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
        }
        int n = ssl != nullptr ? SSL_read(ssl, buffer, sizeof buffer)
                               : static_cast<int>(recv(fd, buffer, sizeof buffer, 0));
        if (n <= 0) {
            // The TLS layer may have handled a record without any text for the caller; that is not
            // the end of the connection.
            if (ssl != nullptr && SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) {
                continue;
            }
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

}  // namespace

// Tries fixed places and not PATH, as sbin folders are often missing from an ordinary user's. An
// empty path means not installed, which Start reports as an error.
fs::path CDovecotServer::Binary() {
    for (const char* candidate : {"/usr/sbin/dovecot", "/usr/local/sbin/dovecot"}) {
        if (access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// Whether ::1 can be bound is tried once, here; the answer decides for every later Start which
// addresses Dovecot listens on and whether a free port must be free on both.
CDovecotServer::CDovecotServer()
    : m_dir(m_tempDir.Path()), m_bIpv6(BindLoopback(AF_INET6, 0) != 0) {
    // As root, the mail is served by Dovecot's own unprivileged user: uid 0 cannot have mail,
    // and the pop3 process reaches the folder through group and other search bits.
    if (geteuid() == 0) {
        const passwd* entry = getpwnam("dovecot");
        if (entry == nullptr) {
            throw std::runtime_error("dovecot fixture: no \"dovecot\" user");
        }
        m_nMailUid = entry->pw_uid;
        m_nMailGid = entry->pw_gid;
    } else {
        m_nMailUid = geteuid();
        m_nMailGid = getegid();
    }
    // Group and others get the search bit only: the mail user can pass through to the mail folder
    // but cannot list this one.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // "mail" is named by itself although "mail/cur" would create it: every level needs its change
    // of owner, not just the innermost.
    for (const char* sub : {"mail", "mail/cur", "mail/new", "mail/tmp", "home"}) {
        fs::create_directories(m_dir / sub);
        ChownOrThrow(m_dir / sub, m_nMailUid, m_nMailGid);
    }
    fs::create_directories(m_dir / "run");
    fs::create_directories(m_dir / "state");

    // The authority lives only as long as this constructor. What stays is its certificate, for
    // clients to trust, and the server's certificate and key, which the configuration names.
    CTestCertificateAuthority authority;
    authority.WriteCertificate(CaFile());
    authority.Issue().Write(m_dir / "server.pem", m_dir / "server.key");

    m_pClientContext.reset(SSL_CTX_new(TLS_client_method()));
    // The order matters: the certificate file is loaded only into a context that exists.
    if (!m_pClientContext ||
        SSL_CTX_load_verify_locations(m_pClientContext.get(), CaFile().c_str(), nullptr) != 1) {
        throw std::runtime_error("dovecot fixture: client context");
    }
    // With this a handshake fails unless the server's certificate chains up to the authority
    // written above.
    SSL_CTX_set_verify(m_pClientContext.get(), SSL_VERIFY_PEER, nullptr);
}

CDovecotServer::~CDovecotServer() {
    Stop();
}

// Called for each attempt of Start, because the ports are part of the text. Root and an ordinary
// user get different settings: without root, Dovecot cannot switch to other users, so every role
// is given to the current one.
void CDovecotServer::WriteConfiguration() {
    const bool bRoot = geteuid() == 0;
    const std::string self = UserName(geteuid());
    const std::string dir = m_dir.string();
    const std::string addresses = m_bIpv6 ? "127.0.0.1, ::1" : "127.0.0.1";
    std::ostringstream conf;
    conf << "base_dir = " << dir << "/run\n"
         << "state_dir = " << dir << "/state\n"
         << "log_path = " << dir << "/dovecot.log\n"
         << "protocols = pop3\n"
         << "listen = " << addresses << "\n"
         << "ssl = yes\n"
         << "ssl_cert = <" << dir << "/server.pem\n"
         << "ssl_key = <" << dir << "/server.key\n"
         << "ssl_min_protocol = TLSv1.2\n"
         << "disable_plaintext_auth = no\n"
         << "auth_mechanisms = " << m_strAuthMechanisms << "\n"
         << "default_login_user = " << (bRoot ? "dovenull" : self) << "\n"
         << "default_internal_user = " << self << "\n"
         << (bRoot ? std::string() : "default_internal_group = " + GroupName(getegid()) + "\n")
         << "first_valid_uid = " << m_nMailUid << "\n"
         << "last_valid_uid = " << m_nMailUid << "\n"
         << "first_valid_gid = " << m_nMailGid << "\n"
         << "last_valid_gid = " << m_nMailGid << "\n"
         << "mail_location = maildir:" << dir << "/mail\n"
         << OAuthPassdb() << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << dir
         << "/passwd\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << m_nMailUid << " gid=" << m_nMailGid
         << " home=" << dir << "/home\n}\n"
         << "service pop3-login {\n"
         // Only root may chroot; as an ordinary user the login process stays in place.
         << (bRoot ? "" : "  chroot =\n") << "  inet_listener pop3 {\n    address = " << addresses
         << "\n    port = " << m_nPlainPort << "\n  }\n"
         << "  inet_listener pop3s {\n    address = " << addresses << "\n    port = " << m_nTlsPort
         << "\n    ssl = yes\n  }\n}\n"
         // Without this socket Dovecot adds no growing delay after failed logins.
         << "service anvil {\n"
         << (bRoot ? "" : "  chroot =\n")
         << "  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    WriteText(m_dir / "dovecot.conf", conf.str());
    // User u with password p gives "u:{PLAIN}p::::::". The fields after the password stay empty
    // because the static userdb supplies uid, gid and home.
    WriteText(m_dir / "passwd", m_strUser + ":{PLAIN}" + m_strPassword + "::::::\n");
}

// Only stores the address; a server already running does not notice until the next Start.
void CDovecotServer::AcceptOAuthBearer(const std::string& introspectionUrl) {
    m_strIntrospectionUrl = introspectionUrl;
}

// Besides returning its part of the configuration it writes oauth2.conf, which that part refers
// to. Without an introspection address it does neither, and only the password file is asked.
std::string CDovecotServer::OAuthPassdb() const {
    if (m_strIntrospectionUrl.empty()) {
        return {};
    }
    WriteText(m_dir / "oauth2.conf",
              "introspection_mode = post\n"
              "introspection_url = " +
                  m_strIntrospectionUrl +
                  "\n"
                  "force_introspection = yes\n"
                  "username_attribute = email\n"
                  "active_attribute = active\n"
                  "active_value = true\n");
    // Added to the mechanisms set above; the oauth2 passdb checks their tokens only.
    return "auth_mechanisms = $auth_mechanisms xoauth2 oauthbearer\n"
           "passdb {\n  driver = oauth2\n  mechanisms = xoauth2 oauthbearer\n  args = " +
           (m_dir / "oauth2.conf").string() + "\n}\n";
}

bool CDovecotServer::Start(std::string& error) {
    const fs::path binary = Binary();
    if (binary.empty()) {
        error = "dovecot is not installed";
        return false;
    }
    // A server still running is ended first, so Start also serves as a restart with new settings;
    // the messages in the mail folder stay.
    Stop();
    // A port found free can be taken by someone else before Dovecot binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_nPlainPort = FreePort(m_bIpv6);
        // The first port is not held while the second is sought, so the kernel may offer the same
        // number twice.
        do {
            m_nTlsPort = FreePort(m_bIpv6);
        } while (m_nTlsPort == m_nPlainPort);
        WriteConfiguration();

        const std::string conf = (m_dir / "dovecot.conf").string();
        const std::string output = (m_dir / "dovecot.out").string();
        // timeout ends a forgotten server after 600 seconds, and kills it 5 seconds later if it is
        // still there. -F keeps Dovecot in the foreground; as a daemon it would leave timeout and
        // the pid kept here.
        std::vector<std::string> args = {"timeout",       "-k", "5",  "600",
                                         binary.string(), "-F", "-c", conf};
        // Built before the fork, since allocating memory is not safe in the child when the test
        // has other threads. The pointers refer into `args`, which must stay unchanged until exec.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_nPid = fork();
        if (m_nPid == 0) {
            // The server ends with the test however the test ends: timeout passes the signal
            // on to Dovecot. Only calls that are safe after fork, until exec.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int input = open("/dev/null", O_RDONLY);
            // Appending keeps the output of earlier attempts, so that Log can show all of them.
            const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            // A different parent means the test ended before prctl took effect; the signal would
            // then not come, so the child goes by itself.
            if (getppid() != parent || input < 0 || log < 0 || dup2(input, STDIN_FILENO) < 0 ||
                dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0) {
                _exit(127);
            }
            execvp("timeout", argv.data());
            _exit(127);
        }
        if (m_nPid < 0) {
            m_nPid = -1;
            error = "cannot start timeout/dovecot";
            return false;
        }
        // The TLS port is tried only after the plain one has greeted, so `error` keeps the reason
        // of the first that failed.
        if (WaitUntilGreeting(m_nPlainPort, false, error) &&
            WaitUntilGreeting(m_nTlsPort, true, error)) {
            return true;
        }
        Stop();
    }
    // Reached after three failed attempts: `error` holds the reason of the last one, and the
    // server's own output is added to it.
    error += "\n" + Log();
    return false;
}

bool CDovecotServer::WaitUntilGreeting(std::uint16_t port, bool bTls, std::string& error) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG only looks. A server that gave up, for instance because its port was taken, is
        // noticed at once instead of after the full 10 seconds.
        if (waitpid(m_nPid, &status, WNOHANG) == m_nPid) {
            error = "dovecot ended during start-up";
            return false;
        }
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string greeting;
        // A refused connection is normal while Dovecot is still starting: the greeting stays empty
        // and the loop tries again after 20 ms.
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            SSL* ssl = nullptr;
            if (bTls) {
                ssl = SSL_new(m_pClientContext.get());
                SSL_set_fd(ssl, fd);
                // The certificate must be made out to this name, although the connection goes to
                // the numeric address.
                SSL_set1_host(ssl, "localhost");
                // Unlike a refused connection, a failed handshake is not tried again on this port;
                // it ends the wait.
                if (SSL_connect(ssl) != 1) {
                    SSL_free(ssl);
                    ssl = nullptr;
                    ERR_clear_error();
                    close(fd);
                    error = "TLS handshake with dovecot failed";
                    return false;
                }
            }
            // The greeting has a limit of its own, and the outer one is looked at only between
            // tries: a try begun after 9 seconds may last until about 19.
            greeting =
                ReadGreeting(fd, ssl, std::chrono::steady_clock::now() + std::chrono::seconds(10));
            if (ssl != nullptr) {
                SSL_free(ssl);
            }
        }
        if (fd >= 0) {
            close(fd);
        }
        // Searching backwards from position 0 can match only at the start, so "+OK" further on
        // does not count.
        if (greeting.rfind("+OK", 0) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "dovecot did not greet on port " + std::to_string(port);
    return false;
}

// The destructor and Start call this without asking whether a server runs. The signal goes to
// timeout, which passes it on to Dovecot.
void CDovecotServer::Stop() {
    if (m_nPid <= 0) {
        return;
    }
    kill(m_nPid, SIGTERM);
    int status = 0;
    // A signal to the test can interrupt the wait; only then is it repeated, so that the child is
    // reaped before its pid is forgotten.
    while (waitpid(m_nPid, &status, 0) < 0 && errno == EINTR) {
    }
    m_nPid = -1;
}

fs::path CDovecotServer::AddMessage(const std::string& text) {
    // Dovecot numbers Maildir messages by the time at the start of the name, so increasing
    // times keep the order in which the test wrote them.
    ++m_nMessages;
    // The third message gets a name that starts with "1600000003.M3P", followed by the test's pid
    // and "Q3.larkbell". The counter alone keeps names apart within one test process.
    const std::string name = std::to_string(1600000000 + m_nMessages) + ".M" +
                             std::to_string(m_nMessages) + "P" + std::to_string(getpid()) + "Q" +
                             std::to_string(m_nMessages) + ".larkbell";
    // Maildir delivery: the file is written and given its owner in tmp, then renamed into new. A
    // rename within one file system is a single step, so the server cannot see half a message.
    const fs::path temporary = m_dir / "mail" / "tmp" / name;
    const fs::path file = m_dir / "mail" / "new" / name;
    WriteText(temporary, text);
    ChownOrThrow(temporary, m_nMailUid, m_nMailGid);
    fs::rename(temporary, file);
    return file;
}

std::size_t CDovecotServer::MessageFileCount() const {
    std::size_t count = 0;
    // Dovecot moves a message from new to cur once it has seen it, so both are counted; tmp holds
    // only unfinished ones.
    for (const char* sub : {"mail/new", "mail/cur"}) {
        for (const auto& entry : fs::directory_iterator(m_dir / sub)) {
            if (entry.is_regular_file()) {
                ++count;
            }
        }
    }
    return count;
}

std::string CDovecotServer::Log() const {
    std::string text;
    for (const char* name : {"dovecot.out", "dovecot.log"}) {
        // A log that does not exist yet adds nothing, so this can be called before any start.
        std::ifstream in(m_dir / name, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        text += content.str();
    }
    return text;
}
