// SPDX-License-Identifier: GPL-3.0-or-later
// How many round trips each kind of check costs: a server that holds every answer back for a
// while, so that what the client sends before it has seen an answer is one flight, and the
// flights of the transcript are counted. With and without PIPELINING offered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mailbox_fixture.h"
#include "support/pop_scripts.h"
#include "support/scripted_pop_peer.h"

namespace {

using testing::ElementsAre;
using Flights = std::vector<std::vector<std::string>>;

// Long enough that a client which waits for an answer cannot send its next line within it.
constexpr std::chrono::milliseconds HOLD{40};
// Bounds each wait for the client, so a check that never connects or that stalls ends the server
// thread instead of leaving the join hanging.
constexpr int DEADLINE_MS = 10000;

// A POP3 server of `count` numbered messages (ids "id-1", ...) on `port`, serving one
// conversation on its own thread and writing down the lines of each flight.
class CFlightServer {
public:
    CFlightServer(const CPeerPort& port, int count, bool bPipelining)
        : m_mails(NumberedMails(count)), m_bPipelining(bPipelining) {
        // Started in the body, when all members are built, because Serve reads m_mails and writes
        // m_flights on the new thread. The descriptor is copied in; the listening socket stays the
        // caller's and must be open until the client is accepted.
        m_thread = std::thread([this, fd = port.Fd()] { Serve(fd); });
    }
    // Covers a server whose Finish was not called: destroying a std::thread that is still joinable
    // would end the program.
    ~CFlightServer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    CFlightServer(const CFlightServer&) = delete;
    CFlightServer& operator=(const CFlightServer&) = delete;

    // Once the client has gone: the lines it sent, flight by flight.
    Flights Finish() {
        // The join is what makes m_flights readable without a lock: the server thread has written
        // its last flight by then. Call this once, since a second join on the same thread throws.
        m_thread.join();
        return m_flights;
    }

private:
    std::string Answer(const std::string& command) const {
        const std::size_t space = command.find(' ');
        // The first number after the command word: "TOP 3 5" gives 3, while "STAT" has no space
        // and gives 0, which is out of range.
        const int n = space == std::string::npos ? 0 : std::atoi(command.c_str() + space + 1);
        const bool bInRange = n >= 1 && n <= static_cast<int>(m_mails.size());
        if (command == "CAPA") {
            return m_bPipelining ? "+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n"
                                 : "-ERR unknown command\r\n";
        }
        if (command == "STAT") {
            std::uint64_t octets = 0;
            for (const STestMail& mail : m_mails) {
                octets += mail.dwSize;
            }
            return "+OK " + std::to_string(m_mails.size()) + " " + std::to_string(octets) + "\r\n";
        }
        if (command == "UIDL") {
            std::string listing = "+OK\r\n";
            for (std::size_t i = 1; i <= m_mails.size(); ++i) {
                listing += std::to_string(i) + " id-" + std::to_string(i) + "\r\n";
            }
            return listing + ".\r\n";
        }
        if (command.starts_with("UIDL ") && bInRange) {
            return "+OK " + std::to_string(n) + " id-" + std::to_string(n) + "\r\n";
        }
        if (command.starts_with("TOP ") && bInRange) {
            return TopReply(m_mails[static_cast<std::size_t>(n - 1)]);
        }
        if (command == "LIST") {
            return ListReply(m_mails);
        }
        if (command.starts_with("LIST ") && bInRange) {
            return "+OK " + std::to_string(n) + " " +
                   std::to_string(m_mails[static_cast<std::size_t>(n - 1)].dwSize) + "\r\n";
        }
        if (command.starts_with("USER ") || command.starts_with("PASS ") || command == "QUIT") {
            return "+OK\r\n";
        }
        // Also the answer to a number outside the mailbox: "UIDL 41" with 40 messages fails
        // bInRange and falls through to here.
        return "-ERR no such message\r\n";
    }

    void Serve(int listener) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, DEADLINE_MS) != 1) {
            return;
        }
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        Converse(fd);
        ::close(fd);
    }

    // One loop both reads and answers. Answers gather in pending while the lines they belong to
    // gather in flight; once release has passed, the answers are sent and the flight is stored, so
    // a client that waits starts a new flight with its next line.
    void Converse(int fd) {
        using Clock = std::chrono::steady_clock;
        std::string pending = "+OK ready\r\n";
        std::string received;
        std::vector<std::string> flight;
        // Already due, so the greeting goes out on the first pass; flight is still empty then and
        // nothing is recorded for it.
        Clock::time_point release = Clock::now();
        for (;;) {
            if (!pending.empty() && Clock::now() >= release) {
                ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
                pending.clear();
                if (!flight.empty()) {
                    m_flights.push_back(std::move(flight));
                    flight.clear();
                }
            }
            // The cast drops fractions of a millisecond; the added one keeps poll from returning
            // early and spinning. With 12.7 ms left it waits 13.
            const auto wait = pending.empty()
                                  ? std::chrono::milliseconds(DEADLINE_MS)
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                                        release - Clock::now()) +
                                        std::chrono::milliseconds(1);
            pollfd readable{fd, POLLIN, 0};
            const int ready = ::poll(&readable, 1, static_cast<int>(wait.count()));
            if (ready == 0 && pending.empty()) {
                break;  // the deadline
            }
            if (ready <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            received.append(chunk, static_cast<std::size_t>(got));
            // A chunk may end inside a line or hold several: complete lines are taken off the
            // front and the rest waits for the next recv.
            for (std::size_t end = received.find("\r\n"); end != std::string::npos;
                 end = received.find("\r\n")) {
                const std::string line = received.substr(0, end);
                received.erase(0, end + 2);
                // The first line of a flight sets the release; later ones do not push it back, so
                // the hold is 40 ms however many lines arrive.
                if (flight.empty() && pending.empty()) {
                    release = Clock::now() + HOLD;
                }
                flight.push_back(line);
                pending += Answer(line);
            }
        }
        // A client that closes before the hold is over, as one may after QUIT, leaves its last
        // lines unanswered; they still count as a flight.
        if (!flight.empty()) {
            m_flights.push_back(std::move(flight));
        }
    }

    std::vector<STestMail> m_mails;
    bool m_bPipelining;
    Flights m_flights;
    std::thread m_thread;
};

// The login costs three flights in both modes: PIPELINING is known only from the answer to CAPA,
// and PASS still waits for the answer to USER.
const std::vector<std::string> LOGIN_FLIGHTS[] = {
    {"CAPA"}, {std::string("USER ") + TEST_USER}, {std::string("PASS ") + TEST_PASSWORD}};

Flights WithLogin(const Flights& rest) {
    Flights flights(std::begin(LOGIN_FLIGHTS), std::end(LOGIN_FLIGHTS));
    flights.insert(flights.end(), rest.begin(), rest.end());
    return flights;
}

class CheckRoundTripsTest : public MailboxTest {
protected:
    Flights CheckAgainst(int count, bool bPipelining) {
        CFlightServer server(m_port, count, bPipelining);
        m_pSettings->m_nPort = m_port.Port();
        EXPECT_EQ(Check(), count);
        return server.Finish();
    }

    CPeerPort m_port;
};

// Six flights with pipelining against nine without, for three messages: LIST joins the three TOPs,
// which otherwise take a round trip each.
TEST_F(CheckRoundTripsTest, AFullCheckListsEveryMessageInOneFlightWherePipelined) {
    EXPECT_EQ(CheckAgainst(3, true),
              WithLogin({{"STAT"}, {"TOP 1 5", "TOP 2 5", "TOP 3 5", "LIST"}, {"QUIT"}}));
    m_pDoc->ClearMails();
    EXPECT_EQ(CheckAgainst(3, false),
              WithLogin({{"STAT"}, {"TOP 1 5"}, {"TOP 2 5"}, {"TOP 3 5"}, {"LIST"}, {"QUIT"}}));
}

TEST_F(CheckRoundTripsTest, RememberedChecksAskForTheIdsWithStat) {
    m_pSettings->m_bRememberSeenMail = true;
    // The first check: every id, then every header.
    Flights first = WithLogin({{"STAT", "UIDL"}, {}, {"QUIT"}});
    // Index 4 follows the three login flights and the one with STAT and UIDL; it takes 40 TOPs and
    // the LIST, 41 lines in one flight.
    for (int n = 1; n <= 40; ++n) {
        first[4].push_back("TOP " + std::to_string(n) + " 5");
    }
    first[4].push_back("LIST");
    EXPECT_EQ(CheckAgainst(40, true), first);
    // Unchanged: the last id comes with STAT.
    EXPECT_EQ(CheckAgainst(40, true), WithLogin({{"STAT", "UIDL 40"}, {"QUIT"}}));
    // One more: the ids, then its header and size together.
    EXPECT_EQ(CheckAgainst(41, true),
              WithLogin({{"STAT", "UIDL 40"}, {"UIDL"}, {"TOP 41 5", "LIST 41"}, {"QUIT"}}));
}

TEST_F(CheckRoundTripsTest, WithoutPipeliningEveryCommandWaitsForTheAnswerBefore) {
    m_pSettings->m_bRememberSeenMail = true;
    Flights first = WithLogin({{"STAT"}, {"UIDL"}});
    for (int n = 1; n <= 40; ++n) {
        first.push_back({"TOP " + std::to_string(n) + " 5"});
    }
    first.push_back({"LIST"});
    first.push_back({"QUIT"});
    // 47 flights: three for the login, then STAT, UIDL, 40 TOPs, LIST and QUIT. Pipelined, the
    // same check takes six.
    EXPECT_EQ(CheckAgainst(40, false), first);
    EXPECT_EQ(CheckAgainst(40, false), WithLogin({{"STAT"}, {"UIDL 40"}, {"QUIT"}}));
    // A changed count asks for every id straight away.
    EXPECT_EQ(CheckAgainst(41, false),
              WithLogin({{"STAT"}, {"UIDL"}, {"TOP 41 5"}, {"LIST 41"}, {"QUIT"}}));
}

}  // namespace
