// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered-mailbox benchmark: how long a whole `larkbell --check` takes against a real
// Dovecot on loopback once its mailbox store knows the mailbox, beside `fetchmail -c` on the
// same unchanged mailbox, and with one new message beside Python's poplib reading the whole
// mailbox, all in the same run.
//
//   larkbell_store_bench [--counts 1000,5000,20000] [--new-count 5000] [--runs 5]
//
// Every measured run is a whole process, timed from its start to its end by this program: the
// comparison is what a script calling each tool waits for. Before the measured runs at each
// size, one untimed run of each client lets Dovecot bring its index up to date (and gives
// Larkbell's store the mailbox).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "sample_mailbox.h"
#include "support/dovecot_server.h"
#include "support/temp_dir.h"

namespace {

// The exit status without a Dovecot or a fetchmail to measure against, which CTest takes as
// a skip.
constexpr int EXIT_NO_SERVER = 77;

// The profile of the floor runs.
constexpr const char* FLOOR_PROFILE = "9";

struct SOptions {
    std::vector<int> counts{1000, 5000, 20000};
    int nNewCount = 5000;  // 0: no row with one new message
    int nRuns = 5;
};

// The wall time of one whole process, or a negative value when it failed: it did not end
// with 0, or (when `expected` is given) its output lacks that text.
double TimedRun(const std::vector<std::string>& command, const std::string& input,
                const std::string& expected = "", int exitStatus = 0) {
    const auto start = std::chrono::steady_clock::now();
    const SChildResult child = RunChild(command, input);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const bool bOk = expected.empty() ? child.nExitStatus == exitStatus
                                      : child.strOutput.find(expected) != std::string::npos;
    if (!child.bStarted || !bOk) {
        std::cerr << command[0] << " failed (" << child.nExitStatus << "): " << child.strOutput
                  << "\n";
        return -1;
    }
    return seconds.count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class CBench {
public:
    CBench(CDovecotServer& server, const SOptions& options) : m_server(server), m_options(options) {
        // Every client finds its files in the bench's own folder.
        ::setenv("HOME", m_home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home.Path() / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (m_home.Path() / "state").c_str(), 1);
        ::unsetenv("LARKBELL_KEY_FILE");
    }

    bool Configure() {
        const std::string port = std::to_string(m_server.PlainPort());
        const std::vector<std::vector<std::string>> settings = {
            {"POP", "Server Name", "127.0.0.1"},
            {"POP", "Port", port},
            {"POP", "Security", "0"},
            {"POP", "User Name", m_server.User()},
            {"Notify", "Play Wave", "0"},
            {"Notify", "Desktop Notification", "0"},
        };
        for (const auto& setting : settings) {
            if (TimedRun({LARKBELL_BINARY, "--config", "set", setting[0], setting[1], setting[2]},
                         "") < 0) {
                return false;
            }
        }
        if (TimedRun({LARKBELL_BINARY, "--set-password"}, m_server.Password() + "\n") < 0) {
            return false;
        }
        // The floor: a profile whose server refuses the connection at once.
        for (const auto& setting : settings) {
            const std::string value = setting[1] == "Port" ? "1" : setting[2];
            if (TimedRun({LARKBELL_BINARY, "--profile", FLOOR_PROFILE, "--config", "set",
                          setting[0], setting[1], value},
                         "") < 0) {
                return false;
            }
        }
        if (TimedRun({LARKBELL_BINARY, "--profile", FLOOR_PROFILE, "--set-password"}, "x\n") < 0) {
            return false;
        }
        // fetchmail wants its run control file private.
        m_rc = (m_home.Path() / "fetchmailrc").string();
        std::ofstream(m_rc) << "poll 127.0.0.1 protocol pop3 port " << port << " user \""
                            << m_server.User() << "\" password \"" << m_server.Password()
                            << "\" sslproto ''\n";
        ::chmod(m_rc.c_str(), 0600);
        return true;
    }

    double Larkbell() { return TimedRun({LARKBELL_BINARY, "--check"}, ""); }

    // What every `larkbell --check` costs before and after its conversation: start-up, the
    // settings, the end.
    double Floor() {
        return TimedRun({LARKBELL_BINARY, "--profile", FLOOR_PROFILE, "--check"}, "", "", 1);
    }

    // fetchmail's exit status tells whether there is mail, so its report tells success.
    double Fetchmail() {
        return TimedRun({"fetchmail", "-c", "-f", m_rc, "--nosyslog"}, "",
                        std::to_string(m_nFilled) + " message");
    }

    double Poplib() {
        return TimedRun({LARKBELL_BENCH_PYTHON, LARKBELL_POPLIB_SCRIPT, "127.0.0.1",
                         std::to_string(m_server.PlainPort()), "0", "", m_server.User()},
                        m_server.Password() + "\n");
    }

    void Fill(int count) {
        while (m_nFilled < count) {
            m_server.AddMessage(SampleMessage(++m_nFilled));
        }
    }

    // Unchanged mailbox of `count`: larkbell --check against fetchmail -c.
    bool MeasureUnchanged(int count) {
        Fill(count);
        std::cerr << "unchanged n=" << count << ": warm-up";
        if (Larkbell() < 0 || Fetchmail() < 0) {
            return false;
        }
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> floors;
        for (int run = 0; run < m_options.nRuns; ++run) {
            std::cerr << " " << run + 1 << std::flush;
            // Each client goes first in every other round.
            const double first = run % 2 == 0 ? Larkbell() : Fetchmail();
            const double second = run % 2 == 0 ? Fetchmail() : Larkbell();
            const double floor = Floor();
            if (first < 0 || second < 0 || floor < 0) {
                return false;
            }
            ours.push_back(run % 2 == 0 ? first : second);
            theirs.push_back(run % 2 == 0 ? second : first);
            floors.push_back(floor);
        }
        std::cerr << "\n";
        m_unchanged.push_back({count, Median(ours), Median(theirs), Median(floors)});
        return true;
    }

    // One new message among `count` (and one more each round): larkbell --check against
    // poplib's full check.
    bool MeasureOneNew(int count) {
        Fill(count);
        std::cerr << "one new among n=" << count << ": warm-up";
        if (Larkbell() < 0 || Poplib() < 0) {
            return false;
        }
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> floors;
        for (int run = 0; run < m_options.nRuns; ++run) {
            std::cerr << " " << run + 1 << std::flush;
            // The message that is new to this round; the box grows by one each round.
            m_server.AddMessage(SampleMessage(++m_nFilled));
            const double first = run % 2 == 0 ? Larkbell() : Poplib();
            const double second = run % 2 == 0 ? Poplib() : Larkbell();
            const double floor = Floor();
            if (first < 0 || second < 0 || floor < 0) {
                return false;
            }
            ours.push_back(run % 2 == 0 ? first : second);
            theirs.push_back(run % 2 == 0 ? second : first);
            floors.push_back(floor);
        }
        std::cerr << "\n";
        m_oneNew.push_back({count, Median(ours), Median(theirs), Median(floors)});
        return true;
    }

    void Print() const {
        std::printf(
            "\nWhole processes against Dovecot on loopback (plain POP3), median of %d runs after "
            "one warm-up;\nratio: larkbell / the other (at most 1 is the goal for fetchmail, at "
            "most 0.1 for poplib).\n\n",
            m_options.nRuns);
        std::printf(
            "floor: larkbell --check of a server that refuses the connection (start-up, "
            "settings, end);\nbeyond floor: (larkbell - floor) / the other.\n\n");
        std::printf("Unchanged mailbox: larkbell --check (store known) vs fetchmail -c\n");
        std::printf("%8s  %12s  %12s  %7s  %10s  %12s\n", "messages", "larkbell ms", "fetchmail ms",
                    "ratio", "floor ms", "beyond floor");
        for (const SRow& row : m_unchanged) {
            PrintRow(row);
        }
        if (!m_oneNew.empty()) {
            std::printf(
                "\nOne new message: larkbell --check vs poplib full check (TOP of every "
                "message, LIST)\n");
            std::printf("%8s  %12s  %12s  %7s  %10s  %12s\n", "messages", "larkbell ms",
                        "poplib ms", "ratio", "floor ms", "beyond floor");
            for (const SRow& row : m_oneNew) {
                PrintRow(row);
            }
        }
    }

private:
    struct SRow {
        int nMessages = 0;
        double dOurs = 0;
        double dTheirs = 0;
        double dFloor = 0;
    };

    static void PrintRow(const SRow& row) {
        std::printf("%8d  %12.1f  %12.1f  %7.3f  %10.1f  %12.3f\n", row.nMessages, row.dOurs * 1e3,
                    row.dTheirs * 1e3, row.dOurs / row.dTheirs, row.dFloor * 1e3,
                    (row.dOurs - row.dFloor) / row.dTheirs);
    }

    CDovecotServer& m_server;
    const SOptions& m_options;
    CTempDir m_home;
    std::string m_rc;
    int m_nFilled = 0;
    std::vector<SRow> m_unchanged;
    std::vector<SRow> m_oneNew;
};

std::vector<int> ParseCounts(const std::string& text) {
    std::vector<int> counts;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        counts.push_back(std::stoi(item));
    }
    return counts;
}

bool ParseOptions(int argc, char** argv, SOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--counts") {
            options.counts = ParseCounts(value);
        } else if (option == "--new-count") {
            options.nNewCount = std::stoi(value);
        } else if (option == "--runs") {
            options.nRuns = std::stoi(value);
        } else {
            return false;
        }
    }
    std::sort(options.counts.begin(), options.counts.end());
    return argc % 2 == 1 && !options.counts.empty() && options.counts.front() > 0 &&
           options.nRuns > 0 && options.nNewCount >= 0;
}

bool HaveFetchmail() {
    return RunChild({"fetchmail", "--version"}, "").strOutput.find("fetchmail") !=
           std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    SOptions options;
    bool bParsed = false;
    try {
        bParsed = ParseOptions(argc, argv, options);
    } catch (const std::exception&) {
        bParsed = false;
    }
    if (!bParsed) {
        std::cerr << "usage: " << argv[0]
                  << " [--counts 1000,5000,20000] [--new-count 5000 (0: none)] [--runs 5]\n";
        return 2;
    }
    if (CDovecotServer::Binary().empty() || !HaveFetchmail()) {
        std::cerr << "dovecot or fetchmail is not installed\n";
        return EXIT_NO_SERVER;
    }
    CDovecotServer server;
    std::string error;
    if (!server.Start(error)) {
        std::cerr << "dovecot did not start: " << error << "\n";
        return 1;
    }
    CBench bench(server, options);
    if (!bench.Configure()) {
        return 1;
    }
    // The mailbox only grows: each size adds to the one before, and the row with one new
    // message comes when the mailbox has reached its size.
    bool bNewDone = options.nNewCount == 0;
    for (const int count : options.counts) {
        if (!bNewDone && options.nNewCount < count) {
            bNewDone = true;
            if (!bench.MeasureOneNew(options.nNewCount)) {
                return 1;
            }
        }
        if (!bench.MeasureUnchanged(count)) {
            return 1;
        }
        if (!bNewDone && options.nNewCount == count) {
            bNewDone = true;
            if (!bench.MeasureOneNew(count)) {
                return 1;
            }
        }
    }
    if (!bNewDone && !bench.MeasureOneNew(options.nNewCount)) {
        return 1;
    }
    bench.Print();
    std::fflush(stdout);
    return 0;
}
