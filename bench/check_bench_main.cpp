// SPDX-License-Identifier: GPL-3.0-or-later
// The check benchmark: how many messages per second a full check lists against a real
// Dovecot on loopback, beside Python's poplib sending the same commands to the same server in
// the same run, and how much memory the check needs as the mailbox grows.
//
//   larkbell_check_bench [--counts 100,1000,5000] [--runs 7] [--tls-count 1000]
//
// Every measured run is a process of its own (this program again, with --conversation, or
// the poplib script), so each peak resident size belongs to one conversation. Before the
// measured runs at each mailbox size, one untimed run of each client lets Dovecot bring its
// index up to date.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "check_conversation.h"
#include "child_process.h"
#include "sample_mailbox.h"
#include "support/dovecot_server.h"

namespace {

constexpr const char* CONVERSATION_FLAG = "--conversation";
// The exit status without a Dovecot to measure against, which CTest takes as a skip.
constexpr int EXIT_NO_SERVER = 77;

struct SOptions {
    std::vector<int> counts{100, 1000, 5000};
    int nRuns = 7;
    int nTlsCount = 1000;  // 0: no TLS row
};

// One measured run of either client, as its process reported it.
struct SRun {
    bool bOk = false;
    double dSeconds = 0;
    double dCpuSeconds = 0;
    int nMessages = 0;
    std::int64_t nBaseKib = -1;  // ours only
    std::int64_t nPeakKib = -1;
    std::size_t nListBytes = 0;  // ours only
};

struct SRow {
    int nSecurity = SECURITY_NONE;
    int nMessages = 0;
    std::vector<double> ours;     // seconds per run
    std::vector<double> theirs;   // seconds per run
    std::vector<double> oursCpu;  // processor seconds per run
    std::vector<double> theirsCpu;
    SRun lastOurs;
    SRun lastTheirs;
    SRun withoutList;  // ours, dropping every entry once read
};

// --- the child: one conversation -------------------------------------------------------

int RunConversationChild(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: " << argv[0] << " " << CONVERSATION_FLAG
                  << " HOST PORT SECURITY CA_FILE USER keep|drop (password on standard input)\n";
        return 2;
    }
    SCheckTarget target;
    target.strHost = argv[2];
    target.nPort = static_cast<std::uint16_t>(std::stoi(argv[3]));
    target.nSecurity = std::stoi(argv[4]);
    target.strCaFile = argv[5];
    target.strUser = argv[6];
    const EListKeeping keeping =
        std::string(argv[7]) == "drop" ? EListKeeping::Drop : EListKeeping::Keep;
    std::getline(std::cin, target.strPassword);

    SCheckOutcome outcome;
    {
        CCheckConversation conversation(target, keeping);
        outcome = conversation.Run();
    }
    if (!outcome.bOk) {
        std::cerr << "check failed: " << outcome.strError << "\n";
        return 1;
    }
    std::printf("ok %.6f %.6f %d %lld %lld %zu\n", outcome.dSeconds, outcome.dCpuSeconds,
                outcome.nMessages, static_cast<long long>(outcome.nBaseKib),
                static_cast<long long>(outcome.nPeakKib), outcome.nListBytes);
    return 0;
}

// --- the parent: the server, the runs and the table -------------------------------------

std::vector<std::string> ClientArguments(const CDovecotServer& server, int security) {
    const bool bTls = security == SECURITY_TLS;
    // The certificate names "localhost"; plain runs take the address, which needs no lookup.
    return {bTls ? "localhost" : "127.0.0.1",
            std::to_string(bTls ? server.TlsPort() : server.PlainPort()), std::to_string(security),
            server.CaFile().string(), server.User()};
}

SRun RunClient(std::vector<std::string> command, const std::string& last,
               const CDovecotServer& server, int security, bool bOurs) {
    const std::vector<std::string> arguments = ClientArguments(server, security);
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!last.empty()) {
        command.push_back(last);
    }
    const SChildResult child = RunChild(command, server.Password() + "\n");
    SRun run;
    std::istringstream output(child.strOutput);
    std::string word;
    output >> word >> run.dSeconds >> run.dCpuSeconds >> run.nMessages;
    if (bOurs) {
        output >> run.nBaseKib >> run.nPeakKib >> run.nListBytes;
    } else {
        output >> run.nPeakKib;
    }
    run.bOk = child.bStarted && child.nExitStatus == 0 && word == "ok" && !output.fail();
    return run;
}

SRun RunOurs(const CDovecotServer& server, int security,
             EListKeeping keeping = EListKeeping::Keep) {
    return RunClient({"/proc/self/exe", CONVERSATION_FLAG},
                     keeping == EListKeeping::Keep ? "keep" : "drop", server, security, true);
}

SRun RunTheirs(const CDovecotServer& server, int security) {
    return RunClient({LARKBELL_BENCH_PYTHON, LARKBELL_POPLIB_SCRIPT}, {}, server, security, false);
}

bool Checked(const SRun& run, int expected, const char* client) {
    if (!run.bOk || run.nMessages != expected) {
        std::cerr << client << " run failed (" << run.nMessages << " of " << expected
                  << " messages)\n";
        return false;
    }
    return true;
}

// One row: a warm-up of each client, then `runs` measured rounds of one run each, then
// one untimed run of ours that keeps no list, for its memory.
bool MeasureRow(const CDovecotServer& server, int security, int messages, int runs, SRow& row) {
    row.nSecurity = security;
    row.nMessages = messages;
    std::cerr << (security == SECURITY_TLS ? "tls" : "plain") << " n=" << messages << ": warm-up";
    if (!Checked(RunOurs(server, security), messages, " larkbell") ||
        !Checked(RunTheirs(server, security), messages, " poplib")) {
        return false;
    }
    for (int run = 0; run < runs; ++run) {
        std::cerr << " " << run + 1 << std::flush;
        // Each client goes first in every other round, so neither always meets the server
        // just after the other's conversation.
        if (run % 2 == 0) {
            row.lastOurs = RunOurs(server, security);
            row.lastTheirs = RunTheirs(server, security);
        } else {
            row.lastTheirs = RunTheirs(server, security);
            row.lastOurs = RunOurs(server, security);
        }
        if (!Checked(row.lastOurs, messages, " larkbell") ||
            !Checked(row.lastTheirs, messages, " poplib")) {
            return false;
        }
        row.ours.push_back(row.lastOurs.dSeconds);
        row.theirs.push_back(row.lastTheirs.dSeconds);
        row.oursCpu.push_back(row.lastOurs.dCpuSeconds);
        row.theirsCpu.push_back(row.lastTheirs.dCpuSeconds);
    }
    std::cerr << "\n";
    row.withoutList = RunOurs(server, security, EListKeeping::Drop);
    return Checked(row.withoutList, messages, "larkbell (no list)");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* SecurityName(int security) {
    return security == SECURITY_TLS ? "TLS" : "plain";
}

// Microseconds per message of the median processor time.
double CpuMicrosPerMessage(const std::vector<double>& cpuSeconds, int messages) {
    return Median(cpuSeconds) * 1e6 / messages;
}

void PrintSpeedTable(const std::vector<SRow>& rows, int runs) {
    std::printf(
        "\nFull check (USER, PASS, STAT, TOP i 5 for every message, LIST, QUIT) against Dovecot "
        "on loopback.\nmsg/s: messages per second from the median of %d runs after one warm-up; "
        "ratio: larkbell / poplib\n(above 1: larkbell is faster); CPU: the client process's "
        "processor time per message (median).\n\n",
        runs);
    std::printf(
        "| security | messages | larkbell msg/s | poplib msg/s | ratio |"
        " larkbell CPU us/msg | poplib CPU us/msg |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const SRow& row : rows) {
        const double ours = row.nMessages / Median(row.ours);
        const double theirs = row.nMessages / Median(row.theirs);
        std::printf("| %s | %d | %.0f | %.0f | %.2f | %.1f | %.1f |\n", SecurityName(row.nSecurity),
                    row.nMessages, ours, theirs, ours / theirs,
                    CpuMicrosPerMessage(row.oursCpu, row.nMessages),
                    CpuMicrosPerMessage(row.theirsCpu, row.nMessages));
    }
}

void PrintMemoryTable(const std::vector<SRow>& rows) {
    std::printf(
        "\nMemory in KiB. Peak RSS (VmHWM) of each client's own process; growth: larkbell's "
        "peak during\nthe conversation minus its peak before connecting, with the list kept as "
        "the program keeps it,\nand with every entry dropped once read; list: what the finished "
        "list's entries and texts hold.\n\n");
    std::printf(
        "| security | messages | larkbell peak RSS | growth | list |"
        " growth without list | poplib peak RSS |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const SRow& row : rows) {
        std::printf("| %s | %d | %lld | %lld | %zu | %lld | %lld |\n", SecurityName(row.nSecurity),
                    row.nMessages, static_cast<long long>(row.lastOurs.nPeakKib),
                    static_cast<long long>(row.lastOurs.nPeakKib - row.lastOurs.nBaseKib),
                    (row.lastOurs.nListBytes + 1023) / 1024,
                    static_cast<long long>(row.withoutList.nPeakKib - row.withoutList.nBaseKib),
                    static_cast<long long>(row.lastTheirs.nPeakKib));
    }
}

std::vector<int> ParseCounts(const std::string& text) {
    std::vector<int> counts;
    std::istringstream input(text);
    std::string item;
    while (std::getline(input, item, ',')) {
        counts.push_back(std::stoi(item));
    }
    std::sort(counts.begin(), counts.end());
    return counts;
}

bool ParseOptions(int argc, char** argv, SOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--counts") {
            options.counts = ParseCounts(value);
        } else if (option == "--runs") {
            options.nRuns = std::stoi(value);
        } else if (option == "--tls-count") {
            options.nTlsCount = std::stoi(value);
        } else {
            return false;
        }
    }
    return !options.counts.empty() && options.counts.front() > 0 && options.nRuns > 0;
}

int RunBenchmark(const SOptions& options) {
    if (CDovecotServer::Binary().empty()) {
        std::cerr << "dovecot is not installed (scripts/deps.sh installs it)\n";
        return EXIT_NO_SERVER;
    }
    CDovecotServer server;
    std::string error;
    if (!server.Start(error)) {
        std::cerr << "dovecot did not start: " << error << "\n";
        return 1;
    }
    std::vector<SRow> rows;
    int filled = 0;
    for (const int count : options.counts) {
        // The mailbox only grows, so each size adds to the one before.
        while (filled < count) {
            server.AddMessage(SampleMessage(++filled));
        }
        for (const int security : {SECURITY_NONE, SECURITY_TLS}) {
            if (security == SECURITY_TLS && count != options.nTlsCount) {
                continue;
            }
            SRow row;
            if (!MeasureRow(server, security, count, options.nRuns, row)) {
                std::cerr << server.Log() << "\n";
                return 1;
            }
            rows.push_back(row);
        }
    }
    PrintSpeedTable(rows, options.nRuns);
    PrintMemoryTable(rows);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == CONVERSATION_FLAG) {
        return RunConversationChild(argc, argv);
    }
    SOptions options;
    bool bParsed = false;
    try {
        bParsed = ParseOptions(argc, argv, options);
    } catch (const std::exception&) {
        bParsed = false;  // a number that does not read as one
    }
    if (!bParsed) {
        std::cerr << "usage: " << argv[0]
                  << " [--counts 100,1000,5000] [--runs 7] [--tls-count 1000 (0: none)]\n";
        return 2;
    }
    return RunBenchmark(options);
}
