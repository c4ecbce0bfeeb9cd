// SPDX-License-Identifier: GPL-3.0-or-later
// The process benchmark: whole client processes, end to end, against one Dovecot on loopback
// in one run. Beside `larkbell --check` run Python's poplib (the same commands),
// `fetchmail -c` and `mpop -s`, the window's check (the desktop front end on the offscreen
// platform) and the bare client (larkbell_bare_client: poplib's commands over plain sockets
// and OpenSSL and nothing else, the floor that the round trips and the TLS library set); for
// the server without pipelining, larkbell, poplib and the bare client go through a relay that
// refuses CAPA.
//
//   larkbell_bench [--counts 0,1000,5000,20000] [--runs 5] [--baseline-larkbell PATH]
//                  [--rtt-ms 20]
//
// With --rtt-ms every client reaches the server through a relay of the benchmark's own that
// holds each piece half that time in each direction (plain text and TLS only: without
// pipelining every message costs a round trip), and each row gets its floor: the round trips
// the conversation cannot do without times the delay, plus the bare client's time for the
// same check without the delay (what the transfer and the server cost).
//
// First a start-up table: `larkbell --version` and `larkbell --help`, 20 runs per --runs each,
// wall time and peak memory (medians); with --baseline-larkbell the same for that other
// larkbell binary, in turn with ours in the same rounds, and the ratio of the times.
//
// For each mailbox size and each of plain text, TLS and plain text without pipelining, every
// client runs once untimed (Dovecot's first session after new mail reads every message),
// then `runs` times in turn, as a "full" check (nothing known: the headers of every message)
// and as an "unchanged" one (the mailbox as the client saw it before). The figures are
// medians: the wall time of the process from its start to its end, its processor time and
// its peak resident size, taken by wait4 in a small launcher (larkbell_bench_launch) so that
// none of the benchmark's own memory is counted. A "one new" check (larkbell alone) finds
// one message more than it remembers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "capa_refusing_relay.h"
#include "child_process.h"
#include "delaying_relay.h"
#include "sample_mailbox.h"
#include "settings/settings.h"
#include "support/dovecot_server.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Exit status when no Dovecot binary is found, kept apart from 1 (a start or a run failed) and 2
// (bad arguments).
constexpr int EXIT_NO_SERVER = 77;

struct SOptions {
    std::vector<int> counts{0, 1000, 5000, 20000};
    int nRuns = 5;
    // With a count: no timing; the server is filled with that many messages and kept
    // running, for profiling one client by hand, until standard input ends.
    int nServe = -1;
    // Another larkbell binary whose start-up is measured beside ours (an older build).
    std::string strBaselineLarkbell;
    // The round trip that the delaying relay makes, in ms; 0: straight to the server.
    int nRttMs = 0;
};

// How the clients reach the server.
enum class EVariant { Plain, Tls, NoPipelining };
// The enum's own order matters as well: its number names the configuration folder and sorts the
// rows of the tables.
constexpr EVariant VARIANTS[] = {EVariant::Plain, EVariant::Tls, EVariant::NoPipelining};

enum class EMode { Full, Unchanged, OneNew };
constexpr EMode MODES[] = {EMode::Full, EMode::Unchanged, EMode::OneNew};

const char* VariantName(EVariant variant) {
    switch (variant) {
        case EVariant::Plain:
            return "plain";
        case EVariant::Tls:
            return "TLS";
        default:
            return "plain, no PIPELINING";
    }
}

const char* ModeName(EMode mode) {
    switch (mode) {
        case EMode::Full:
            return "full";
        case EMode::Unchanged:
            return "unchanged";
        default:
            return "one new";
    }
}

// The round trips a check cannot do without where the server pipelines: the greeting (half
// of one), CAPA, USER, PASS, then STAT with the ids, and for a full or one-new check the
// headers and sizes (QUIT is not waited for). TLS adds its handshake before the greeting.
double NeededRoundTrips(EVariant variant, EMode mode) {
    const double trips = mode == EMode::Unchanged ? 4.5 : 5.5;
    return variant == EVariant::Tls ? trips + 1.5 : trips;
}

// One measured run.
struct SSample {
    double dSeconds = 0;
    double dCpuSeconds = 0;
    double dPeakKib = 0;
};

// The medians of the runs of one client in one row.
struct SFigures {
    // Tells "no such client in this row" from a real zero; the formatting functions print "-"
    // while it is false.
    bool bMeasured = false;
    double dSeconds = 0;
    double dCpuSeconds = 0;
    double dPeakKib = 0;
};

// Takes a copy because it sorts. Five values give the third smallest; {4, 1, 3, 2} sorts to 1, 2,
// 3, 4, middle is 2, and the result is (2 + 3) / 2 = 2.5. The empty case must leave early, as
// middle - 1 would wrap around.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each of the three medians is taken on its own, so the time, the processor time and the peak size
// of one row may come from different runs.
SFigures Medians(const std::vector<SSample>& samples) {
    SFigures figures;
    figures.bMeasured = !samples.empty();
    std::vector<double> seconds;
    std::vector<double> cpu;
    std::vector<double> peak;
    for (const SSample& sample : samples) {
        seconds.push_back(sample.dSeconds);
        cpu.push_back(sample.dCpuSeconds);
        peak.push_back(sample.dPeakKib);
    }
    figures.dSeconds = Median(seconds);
    figures.dCpuSeconds = Median(cpu);
    figures.dPeakKib = Median(peak);
    return figures;
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, so the text is written out and
    // the file closed before its permissions change.
    std::ofstream(path) << text;
    // Owner access only: both files written through here hold the mailbox password, and fetchmail
    // wants its control file private.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Where each variant's clients connect.
struct SEndpoint {
    std::string strHost;
    std::uint16_t nPort = 0;
    int nSecurity = SECURITY_NONE;
};

class CBench {
public:
    // `plainPort` and `tlsPort`: where the clients reach the server (a delaying relay, or
    // the server itself).
    CBench(CDovecotServer& server, std::uint16_t relayPort, std::uint16_t plainPort,
           std::uint16_t tlsPort, bool bDelayed)
        : m_server(server), m_bDelayed(bDelayed) {
        m_endpoints[EVariant::Plain] = {"127.0.0.1", plainPort, SECURITY_NONE};
        m_endpoints[EVariant::Tls] = {"localhost", tlsPort, SECURITY_TLS};
        m_endpoints[EVariant::NoPipelining] = {"127.0.0.1", relayPort, SECURITY_NONE};
        m_direct[EVariant::Plain] = {"127.0.0.1", server.PlainPort(), SECURITY_NONE};
        m_direct[EVariant::Tls] = {"localhost", server.TlsPort(), SECURITY_TLS};
        m_direct[EVariant::NoPipelining] = m_endpoints[EVariant::NoPipelining];
    }

    // The variants measured: through the delaying relay, only those that pipeline.
    std::vector<EVariant> Variants() const {
        if (m_bDelayed) {
            return {EVariant::Plain, EVariant::Tls};
        }
        return {std::begin(VARIANTS), std::end(VARIANTS)};
    }

    // Makes the state that a one-new check starts from: a check of the server as it is now,
    // one message short of what it will hold.
    bool RememberAllButTheNext(EVariant variant);

    // Writes every client's configuration; false when larkbell's cannot be made.
    bool Prepare();

    // The shell lines that run larkbell --check against each variant, for profiling.
    void PrintCommands() const {
        for (const EVariant variant : VARIANTS) {
            std::cout << VariantName(variant)
                      << ":\n  XDG_CONFIG_HOME=" << ConfigHome(variant).string()
                      << " XDG_STATE_HOME=" << (ConfigHome(variant) / "state").string()
                      << " LARKBELL_KEY_FILE= " << LARKBELL_BINARY << " --check\n";
        }
    }

    // The clients of a variant, by name, in the order of the table.
    std::vector<std::string> Clients(EVariant variant) const {
        if (variant == EVariant::NoPipelining) {
            return {"larkbell", "poplib", "bare"};
        }
        std::vector<std::string> clients = {"larkbell", "poplib",      "bare",  "fetchmail",
                                            "mpop",     "mpop-serial", "window"};
        if (m_bDelayed) {
            clients.emplace_back("bare-direct");
        }
        return clients;
    }

    // Whether `client` runs checks of `mode` (one new: larkbell alone).
    static bool RunsMode(const std::string& client, EMode mode) {
        return mode != EMode::OneNew || client == "larkbell" || client == "bare-direct";
    }

    // One run; nothing when it failed (said on standard error).
    std::optional<SSample> Run(const std::string& client, EVariant variant, EMode mode, int n);

private:
    std::optional<SSample> RunLarkbell(EVariant variant, EMode mode);
    std::optional<SSample> RunPoplib(EVariant variant, EMode mode);
    std::optional<SSample> RunBare(EVariant variant, EMode mode, int n, bool bDirect);
    std::optional<SSample> RunFetchmail(EVariant variant);
    std::optional<SSample> RunMpop(EVariant variant, bool bPipelining);
    std::optional<SSample> RunWindow(EVariant variant, EMode mode, int n);
    // Runs `argv` with `environment`; a sample when it exited with one of `statuses`.
    std::optional<SSample> Measure(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& environment,
                                   const std::string& input, std::vector<int> statuses,
                                   std::string* output = nullptr);
    fs::path ConfigHome(EVariant variant) const {
        return m_dir / ("config-" + std::to_string(static_cast<int>(variant)));
    }

    CDovecotServer& m_server;
    bool m_bDelayed;
    std::map<EVariant, SEndpoint> m_endpoints;
    std::map<EVariant, SEndpoint> m_direct;  // the server itself
    CTempDir m_dir;
};

// Has to succeed before the first Run, since the larkbell, fetchmail and mpop runs read the files
// made here. Larkbell is configured through its own command line, one process for each setting;
// the other two get their files written directly.
bool CBench::Prepare() {
    for (const EVariant variant : VARIANTS) {
        const SEndpoint& endpoint = m_endpoints[variant];
        const fs::path home = ConfigHome(variant);
        fs::create_directories(home);
        // RunLarkbell passes the same two variables again; if they differed, the check would not
        // read the configuration stored here.
        const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + home.string(),
                                                      "LARKBELL_KEY_FILE="};
        // Each entry is section, key and value, appended in that order to `--config set`.
        const std::vector<std::vector<std::string>> settings = {
            {"POP", "Server Name", endpoint.strHost},
            {"POP", "User Name", m_server.User()},
            {"POP", "Security", std::to_string(endpoint.nSecurity)},
            {"POP", "Port", std::to_string(endpoint.nPort)},
            {"POP", "CA File", m_server.CaFile().string()},
            {"POP", "Save Password", "1"},
            {"Notify", "Play Wave", "0"},
            {"Notify", "Desktop Notification", "0"},
        };
        for (const std::vector<std::string>& setting : settings) {
            std::vector<std::string> argv = {LARKBELL_BINARY, "--config", "set"};
            argv.insert(argv.end(), setting.begin(), setting.end());
            // Only the exit status counts here; the sample is thrown away. Measure has already
            // reported a failure when this returns false.
            if (!Measure(argv, environment, "", {0})) {
                return false;
            }
        }
        // The password goes in through standard input, ended by a newline, and not as an argument.
        if (!Measure({LARKBELL_BINARY, "--set-password"}, environment, m_server.Password() + "\n",
                     {0})) {
            return false;
        }
        const bool bTls = endpoint.nSecurity == SECURITY_TLS;
        // Host, port and account come from the same endpoint that larkbell was given, so the
        // clients of a variant talk to the same listener. With TLS the certificate is checked
        // against the test server's CA file.
        WriteFile(home / "fetchmailrc",
                  "set no syslog\npoll " + endpoint.strHost + " with proto POP3 port " +
                      std::to_string(endpoint.nPort) + "\n  user \"" + m_server.User() +
                      "\" there with password \"" + m_server.Password() + "\"\n" +
                      (bTls ? "  ssl sslcertck sslcertfile \"" + m_server.CaFile().string() + "\"\n"
                            : "  sslproto ''\n"));
        // `tls_starttls off` makes mpop speak TLS from the first byte, as the TLS port expects,
        // instead of upgrading a plain connection. The UIDL and mbox paths lie in the variant's
        // folder and not in the user's home.
        WriteFile(home / "mpoprc", "account default\nhost " + endpoint.strHost + "\nport " +
                                       std::to_string(endpoint.nPort) + "\nuser " +
                                       m_server.User() + "\npassword " + m_server.Password() +
                                       "\nauth user\n" +
                                       (bTls ? "tls on\ntls_starttls off\ntls_trust_file " +
                                                   m_server.CaFile().string() + "\n"
                                             : "tls off\n") +
                                       "uidls_file " + (home / "mpop-uidls").string() +
                                       "\ndelivery mbox " + (home / "mpop-mbox").string() + "\n");
    }
    return true;
}

// The one place where the benchmark starts clients. The caller lists the exit statuses that mean
// success, because fetchmail uses more than one; `output` is filled only on success and may be
// null.
std::optional<SSample> CBench::Measure(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& environment,
                                       const std::string& input, std::vector<int> statuses,
                                       std::string* output) {
    const SChildResult child = RunChild(argv, input, environment, true);
    if (!child.bStarted ||
        std::find(statuses.begin(), statuses.end(), child.nExitStatus) == statuses.end()) {
        // Starts with a newline because the progress line on standard error is still open at this
        // point.
        std::cerr << "\n" << argv[0] << " failed (status " << child.nExitStatus << ")\n";
        return std::nullopt;
    }
    if (output != nullptr) {
        *output = child.strOutput;
    }
    // The cast is required: an integer variable may not narrow to double inside braces.
    return SSample{child.dSeconds, child.dCpuSeconds, static_cast<double>(child.nPeakKib)};
}

std::optional<SSample> CBench::Run(const std::string& client, EVariant variant, EMode mode, int n) {
    if (client == "larkbell") {
        return RunLarkbell(variant, mode);
    }
    if (client == "poplib") {
        return RunPoplib(variant, mode);
    }
    if (client == "bare" || client == "bare-direct") {
        // One new message costs the bare client what a full check does.
        return RunBare(variant, mode == EMode::OneNew ? EMode::Full : mode, n,
                       client == "bare-direct");
    }
    if (client == "fetchmail") {
        return RunFetchmail(variant);
    }
    if (client == "mpop" || client == "mpop-serial") {
        return RunMpop(variant, client == "mpop");
    }
    return RunWindow(variant, mode, n);
}

std::optional<SSample> CBench::RunLarkbell(EVariant variant, EMode mode) {
    // What a check knows from the runs before it lives in the state folder: a fresh one for
    // a full check, the one the previous runs left for an unchanged one.
    const fs::path state = ConfigHome(variant) / (mode == EMode::Full        ? "state-fresh"
                                                  : mode == EMode::Unchanged ? "state"
                                                                             : "state-one-new");
    if (mode == EMode::Full) {
        fs::remove_all(state);
    }
    if (mode == EMode::OneNew) {
        fs::remove_all(state);
        fs::copy(ConfigHome(variant) / "state-all-but-one", state, fs::copy_options::recursive);
    }
    fs::create_directories(state);
    return Measure({LARKBELL_BINARY, "--check"},
                   {"XDG_CONFIG_HOME=" + ConfigHome(variant).string(),
                    "LARKBELL_KEY_FILE=", "XDG_STATE_HOME=" + state.string()},
                   "", {0});
}

bool CBench::RememberAllButTheNext(EVariant variant) {
    const fs::path state = ConfigHome(variant) / "state-all-but-one";
    fs::remove_all(state);
    fs::create_directories(state);
    return Measure({LARKBELL_BINARY, "--check"},
                   {"XDG_CONFIG_HOME=" + ConfigHome(variant).string(),
                    "LARKBELL_KEY_FILE=", "XDG_STATE_HOME=" + state.string()},
                   "", {0})
        .has_value();
}

// The script gets the connection details and the mode as arguments and the password on standard
// input; no variables are passed for its environment.
std::optional<SSample> CBench::RunPoplib(EVariant variant, EMode mode) {
    const SEndpoint& endpoint = m_endpoints[variant];
    return Measure({LARKBELL_BENCH_PYTHON, LARKBELL_POPLIB_SCRIPT, endpoint.strHost,
                    std::to_string(endpoint.nPort), std::to_string(endpoint.nSecurity),
                    m_server.CaFile().string(), m_server.User(), ModeName(mode)},
                   {}, m_server.Password() + "\n", {0});
}

std::optional<SSample> CBench::RunBare(EVariant variant, EMode mode, int n, bool bDirect) {
    const SEndpoint& endpoint = bDirect ? m_direct[variant] : m_endpoints[variant];
    // Pipelined where the server offers it, as larkbell then is.
    std::string output;
    std::optional<SSample> sample =
        Measure({LARKBELL_BARE_CLIENT, endpoint.strHost, std::to_string(endpoint.nPort),
                 std::to_string(endpoint.nSecurity), m_server.CaFile().string(), m_server.User(),
                 ModeName(mode), variant == EVariant::NoPipelining ? "serial" : "pipelined"},
                {}, m_server.Password() + "\n", {0}, &output);
    if (sample && output != "ok " + std::to_string(n) + "\n") {
        std::cerr << "\nthe bare client said \"" << output << "\" for " << n << " messages\n";
        return std::nullopt;
    }
    return sample;
}

std::optional<SSample> CBench::RunFetchmail(EVariant variant) {
    const fs::path home = ConfigHome(variant);
    // 0: mail waits, 1: none; fetchmail -c keeps no state, so every run is the same check.
    return Measure({"fetchmail", "-c", "-N", "-f", (home / "fetchmailrc").string(), "--pidfile",
                    (home / "fetchmail.pid").string()},
                   {"HOME=" + home.string(), "FETCHMAILHOME=" + home.string()}, "", {0, 1});
}

std::optional<SSample> CBench::RunMpop(EVariant variant, bool bPipelining) {
    return Measure({"mpop", "-C", (ConfigHome(variant) / "mpoprc").string(),
                    bPipelining ? "--pipelining=auto" : "--pipelining=off", "-s"},
                   {"HOME=" + ConfigHome(variant).string()}, "", {0});
}

std::optional<SSample> CBench::RunWindow(EVariant variant, EMode mode, int n) {
    const SEndpoint& endpoint = m_endpoints[variant];
    // A state folder of its own, fresh each time: its first check knows nothing, its second
    // finds what the first remembered.
    const fs::path state = ConfigHome(variant) / "window-state";
    fs::remove_all(state);
    fs::create_directories(state);
    std::string output;
    // The window measures from this moment, taken just before it is started, to its
    // "N Messages in Box": its whole start-up and first check, as a user waits for them.
    const auto spawnNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    std::optional<SSample> sample =
        Measure({LARKBELL_WINDOW_BENCH, endpoint.strHost, std::to_string(endpoint.nPort),
                 std::to_string(endpoint.nSecurity), m_server.CaFile().string(), m_server.User()},
                {"QT_QPA_PLATFORM=offscreen", "XDG_STATE_HOME=" + state.string(),
                 "LARKBELL_BENCH_SPAWN_NS=" + std::to_string(spawnNs)},
                m_server.Password() + "\n", {0}, &output);
    if (!sample) {
        return std::nullopt;
    }
    std::istringstream words(output);
    std::string ok;
    double full = 0;
    double unchanged = 0;
    long long longestBlockMs = 0;
    int messages = -1;
    double untilListed = 0;
    words >> ok >> full >> unchanged >> longestBlockMs >> messages >> untilListed;
    if (ok != "ok" || messages != n) {
        std::cerr << "\nthe window's check listed " << messages << " of " << n << "\n";
        return std::nullopt;
    }
    // The window's full figure is its process from its start to its listing; the unchanged one
    // its second check, measured inside. The longest block of its loop goes into the
    // processor column's place in its own table.
    sample->dSeconds = mode == EMode::Full ? untilListed : unchanged;
    sample->dCpuSeconds = static_cast<double>(longestBlockMs) / 1000.0;
    return sample;
}

using SRowKey = std::tuple<EVariant, int, EMode>;

// Takes seconds and prints one decimal: 0.01234 becomes "12.3".
std::string Milliseconds(const SFigures& figures) {
    if (!figures.bMeasured) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", figures.dSeconds * 1000);
    return text;
}

// First over second: 0.030 s against 0.120 s gives "0.25". A time of zero or less in the second
// place gives "-" instead of a division by zero.
std::string Ratio(const SFigures& ours, const SFigures& theirs) {
    if (!ours.bMeasured || !theirs.bMeasured || theirs.dSeconds <= 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours.dSeconds / theirs.dSeconds);
    return text;
}

// In microseconds for each message: 0.05 s over 5000 messages is "10.0". With an empty mailbox
// there is nothing to divide by, so the total is given in ms with its unit.
std::string CpuPerMessage(const SFigures& figures, int n) {
    if (!figures.bMeasured) {
        return "-";
    }
    char text[48];
    if (n == 0) {
        std::snprintf(text, sizeof text, "%.1f ms", figures.dCpuSeconds * 1000);
    } else {
        std::snprintf(text, sizeof text, "%.1f", figures.dCpuSeconds * 1e6 / n);
    }
    return text;
}

std::string Megabytes(const SFigures& figures) {
    if (!figures.bMeasured) {
        return "-";
    }
    char text[32];
    // The peak is in KiB, so 20480 prints as "20.0".
    std::snprintf(text, sizeof text, "%.1f", figures.dPeakKib / 1024);
    return text;
}

using SResults = std::map<SRowKey, std::map<std::string, SFigures>>;

// The floor of a row: its needed round trips times `rttMs`, plus the bare client's time for
// the same check straight to the server.
SFigures Floor(const SRowKey& key, const SFigures& direct, int rttMs) {
    const auto& [variant, n, mode] = key;
    SFigures floor = direct;
    if (direct.bMeasured) {
        floor.dSeconds = NeededRoundTrips(variant, mode) * rttMs / 1000.0 + direct.dSeconds;
    }
    return floor;
}

void PrintTables(const SResults& results, int rttMs) {
    const auto figure = [&results](const SRowKey& key, const std::string& client) {
        const auto row = results.find(key);
        if (row == results.end()) {
            return SFigures{};
        }
        const auto found = row->second.find(client);
        return found == row->second.end() ? SFigures{} : found->second;
    };
    std::printf(
        "\nWall time of each client's whole process in ms (median), and larkbell's time as a "
        "share of\nthe other's (below 1: larkbell is faster). window: the check alone inside "
        "the window, and its\nshare of `larkbell --check`. bare: poplib's commands over plain "
        "sockets and OpenSSL with no work\non what is read (pipelined where the server offers "
        "it), what the round trips and the TLS\nlibrary alone cost. unchanged: the client's "
        "second look at a mailbox it has seen (what it\nremembers: larkbell its state folder, "
        "the window its list, mpop its UIDL file; poplib and\nthe bare client stop after STAT; "
        "fetchmail -c keeps nothing). one new: larkbell's check of a mailbox with one message\n"
        "more than it remembers. window (full): its whole process from its start to its \"N\n"
        "Messages in Box\", beside `larkbell --check` as a whole process; window (unchanged):\n"
        "its second check, inside. mpop -s pipelines where the server offers it, mpop\n"
        "--pipelining=off never.\n");
    if (rttMs > 0) {
        std::printf(
            "Through a relay that holds each piece %d ms each way (a %d ms round trip). floor:\n"
            "the round trips the check needs (greeting 0.5, CAPA, USER, PASS, STAT with UIDL,\n"
            "and for full and one-new checks the headers; TLS 1.5 more) times %d ms, plus the\n"
            "bare client's time for the same check straight to the server.\n",
            rttMs / 2, rttMs, rttMs);
    }
    std::printf(
        "\n| server | n | check | larkbell | floor | ratio | poplib | ratio | fetchmail -c | ratio "
        "|"
        " mpop -s | ratio | mpop --pipelining=off | ratio | window | window/headless | bare |"
        " ratio |\n");
    std::printf(
        "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
        "\n");
    for (const auto& [key, row] : results) {
        const auto& [variant, n, mode] = key;
        const SFigures ours = figure(key, "larkbell");
        const SFigures floor =
            rttMs > 0 ? Floor(key,
                              figure({variant, n, mode == EMode::OneNew ? EMode::Full : mode},
                                     "bare-direct"),
                              rttMs)
                      : SFigures{};
        std::printf(
            "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s "
            "| %s |\n",
            VariantName(variant), n, ModeName(mode), Milliseconds(ours).c_str(),
            Milliseconds(floor).c_str(), Ratio(ours, floor).c_str(),
            Milliseconds(figure(key, "poplib")).c_str(), Ratio(ours, figure(key, "poplib")).c_str(),
            Milliseconds(figure(key, "fetchmail")).c_str(),
            Ratio(ours, figure(key, "fetchmail")).c_str(),
            Milliseconds(figure(key, "mpop")).c_str(), Ratio(ours, figure(key, "mpop")).c_str(),
            Milliseconds(figure(key, "mpop-serial")).c_str(),
            Ratio(ours, figure(key, "mpop-serial")).c_str(),
            Milliseconds(figure(key, "window")).c_str(), Ratio(figure(key, "window"), ours).c_str(),
            Milliseconds(figure(key, "bare")).c_str(), Ratio(ours, figure(key, "bare")).c_str());
    }
    std::printf(
        "\nClient processor time (user + system) in us per message (ms in all for n = 0), "
        "peak resident\nsize in MB, the longest time the window's user-interface thread "
        "did not reach its loop,\nand the bare client's processor time and peak size.\n\n");
    std::printf(
        "| server | n | check | larkbell CPU | poplib CPU | fetchmail CPU | mpop CPU |"
        " larkbell MB | poplib MB | fetchmail MB | mpop MB | window MB | window longest block ms "
        "| bare CPU | bare MB |\n");
    std::printf("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& [key, row] : results) {
        const auto& [variant, n, mode] = key;
        const SFigures window = figure(key, "window");
        std::printf(
            "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
            VariantName(variant), n, ModeName(mode),
            CpuPerMessage(figure(key, "larkbell"), n).c_str(),
            CpuPerMessage(figure(key, "poplib"), n).c_str(),
            CpuPerMessage(figure(key, "fetchmail"), n).c_str(),
            CpuPerMessage(figure(key, "mpop"), n).c_str(),
            Megabytes(figure(key, "larkbell")).c_str(), Megabytes(figure(key, "poplib")).c_str(),
            Megabytes(figure(key, "fetchmail")).c_str(), Megabytes(figure(key, "mpop")).c_str(),
            Megabytes(window).c_str(),
            window.bMeasured ? std::to_string(std::lround(window.dCpuSeconds * 1000)).c_str() : "-",
            CpuPerMessage(figure(key, "bare"), n).c_str(), Megabytes(figure(key, "bare")).c_str());
    }
}

// The start-up runs of one binary and option: the samples of each round.
struct SStartupSeries {
    std::string strProgram;
    std::string strOption;
    std::vector<SSample> samples;
};

// Runs each of `programs` with --version and --help, `rounds` times in turn, so a baseline
// and ours share the machine's noise; nothing when one fails.
std::optional<std::vector<SStartupSeries>> MeasureStartup(const std::vector<std::string>& programs,
                                                          int rounds) {
    std::vector<SStartupSeries> series;
    for (const std::string& program : programs) {
        for (const char* option : {"--version", "--help"}) {
            series.push_back({program, option, {}});
        }
    }
    for (int round = -1; round < rounds; ++round) {
        for (SStartupSeries& one : series) {
            const SChildResult child = RunChild({one.strProgram, one.strOption}, "", {}, true);
            if (!child.bStarted || child.nExitStatus != 0) {
                std::cerr << one.strProgram << " " << one.strOption << " failed\n";
                return std::nullopt;
            }
            if (round >= 0) {  // the first round only fills the caches
                one.samples.push_back(
                    {child.dSeconds, child.dCpuSeconds, static_cast<double>(child.nPeakKib)});
            }
        }
    }
    return series;
}

// The start-up table: one row per binary and option; the ratio column compares each of ours
// with the baseline's same option.
void PrintStartupTable(const std::vector<SStartupSeries>& series, const std::string& ours) {
    std::printf("\nStart-up: wall time and peak memory, medians of %zu runs%s.\n\n",
                series.empty() ? std::size_t{0} : series.front().samples.size(),
                series.size() > 2 ? "; ratio: ours / baseline" : "");
    std::printf("| program | command | wall ms | peak MB | ratio |\n");
    std::printf("|---|---|---:|---:|---:|\n");
    for (const SStartupSeries& one : series) {
        const SFigures figures = Medians(one.samples);
        std::string ratio = "-";
        if (one.strProgram == ours && series.size() > 2) {
            for (const SStartupSeries& other : series) {
                if (other.strProgram != ours && other.strOption == one.strOption) {
                    ratio = Ratio(figures, Medians(other.samples));
                }
            }
        }
        std::printf("| %s | %s | %s | %s | %s |\n",
                    one.strProgram == ours ? "larkbell" : one.strProgram.c_str(),
                    one.strOption.c_str(), Milliseconds(figures).c_str(),
                    Megabytes(figures).c_str(), ratio.c_str());
    }
    std::fflush(stdout);
}

// Measures and prints the start-up table; false when a run failed.
bool RunStartupTable(const SOptions& options) {
    std::vector<std::string> programs{LARKBELL_BINARY};
    if (!options.strBaselineLarkbell.empty()) {
        programs.push_back(options.strBaselineLarkbell);
    }
    std::cerr << "start-up:" << std::flush;
    const std::optional<std::vector<SStartupSeries>> series =
        MeasureStartup(programs, 20 * options.nRuns);
    std::cerr << "\n";
    if (!series) {
        return false;
    }
    PrintStartupTable(*series, LARKBELL_BINARY);
    return true;
}

// The processor time one more message costs, between each two successive mailbox sizes:
// (cpu(n2) - cpu(n1)) / (n2 - n1). At small sizes the start-up (libraries, TLS, the state
// store) dominates the average per message; the difference leaves it out.
void PrintMarginalCpu(const SResults& results) {
    static const char* const CLIENTS[] = {"larkbell", "poplib", "fetchmail", "mpop", "bare"};
    std::printf(
        "\nClient processor time per additional message in us, between successive counts "
        "(medians).\n\n");
    std::printf("| server | n | check | larkbell | poplib | fetchmail | mpop | bare |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|---:|\n");
    for (const EVariant variant : VARIANTS) {
        for (const EMode mode : MODES) {
            const std::map<std::string, SFigures>* pPrevious = nullptr;
            int previousCount = 0;
            for (const auto& [key, row] : results) {
                const auto& [rowVariant, n, rowMode] = key;
                if (rowVariant != variant || rowMode != mode) {
                    continue;
                }
                if (pPrevious != nullptr && n > previousCount) {
                    std::printf("| %s | %d to %d | %s |", VariantName(variant), previousCount, n,
                                ModeName(mode));
                    for (const char* client : CLIENTS) {
                        const auto before = pPrevious->find(client);
                        const auto after = row.find(client);
                        if (before == pPrevious->end() || after == row.end() ||
                            !before->second.bMeasured || !after->second.bMeasured) {
                            std::printf(" - |");
                            continue;
                        }
                        std::printf(" %.1f |",
                                    (after->second.dCpuSeconds - before->second.dCpuSeconds) * 1e6 /
                                        (n - previousCount));
                    }
                    std::printf("\n");
                }
                pPrevious = &row;
                previousCount = n;
            }
        }
    }
}

// "5000,0,1000" becomes 0, 1000, 5000. The sort is needed because messages are never removed: a
// small size after a large one would be measured on the large mailbox. An item that is no number
// makes std::stoi throw, which main turns into the usage text.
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
        if (option == "--rtt-ms") {
            options.nRttMs = std::stoi(value);
        } else if (option == "--counts") {
            options.counts = ParseCounts(value);
        } else if (option == "--runs") {
            options.nRuns = std::stoi(value);
        } else if (option == "--serve") {
            options.nServe = std::stoi(value);
        } else if (option == "--baseline-larkbell") {
            options.strBaselineLarkbell = value;
        } else {
            return false;
        }
    }
    return !options.counts.empty() && options.counts.front() >= 0 && options.nRuns > 0 &&
           options.nRttMs >= 0;
}

int RunBenchmark(const SOptions& options) {
    SetUsageLauncher(LARKBELL_BENCH_LAUNCHER);
    if (options.nServe < 0 && !RunStartupTable(options)) {
        return 1;
    }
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
    CCapaRefusingRelay relay;
    if (!relay.Start(server.PlainPort())) {
        std::cerr << "the relay cannot listen\n";
        return 1;
    }
    // Half the round trip each way.
    CDelayingRelay plainRelay;
    CDelayingRelay tlsRelay;
    const bool bDelayed = options.nRttMs > 0;
    if (bDelayed && (!plainRelay.Start(server.PlainPort(), options.nRttMs / 2) ||
                     !tlsRelay.Start(server.TlsPort(), options.nRttMs / 2))) {
        std::cerr << "the delaying relay cannot listen\n";
        return 1;
    }
    CBench bench(server, relay.Port(), bDelayed ? plainRelay.Port() : server.PlainPort(),
                 bDelayed ? tlsRelay.Port() : server.TlsPort(), bDelayed);
    if (!bench.Prepare()) {
        return 1;
    }
    if (options.nServe >= 0) {
        for (int i = 1; i <= options.nServe; ++i) {
            server.AddMessage(SampleMessage(i));
        }
        bench.PrintCommands();
        std::cout << "Serving " << options.nServe << " messages; end standard input to stop."
                  << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    SResults results;
    int filled = 0;
    for (const int n : options.counts) {
        // The mailbox only grows, so each size adds to the one before; the state that a
        // one-new check starts from knows all but the last.
        while (filled + 1 < n) {
            server.AddMessage(SampleMessage(++filled));
        }
        const bool bOneNew = filled + 1 == n;
        for (const EVariant variant : bench.Variants()) {
            if (bOneNew && !bench.RememberAllButTheNext(variant)) {
                return 1;
            }
        }
        while (filled < n) {
            server.AddMessage(SampleMessage(++filled));
        }
        for (const EVariant variant : bench.Variants()) {
            std::cerr << VariantName(variant) << " n=" << n << ":";
            std::map<std::pair<std::string, EMode>, std::vector<SSample>> samples;
            for (int round = -1; round < options.nRuns; ++round) {
                std::cerr << " " << (round < 0 ? "warm-up" : std::to_string(round + 1))
                          << std::flush;
                for (const std::string& client : bench.Clients(variant)) {
                    for (const EMode mode : MODES) {
                        if (!CBench::RunsMode(client, mode) ||
                            (mode == EMode::OneNew && !bOneNew)) {
                            continue;
                        }
                        const std::optional<SSample> sample = bench.Run(client, variant, mode, n);
                        if (!sample) {
                            std::cerr << client << ", " << ModeName(mode) << "\n"
                                      << server.Log() << "\n";
                            return 1;
                        }
                        if (round >= 0) {
                            samples[{client, mode}].push_back(*sample);
                        }
                    }
                }
            }
            std::cerr << "\n";
            for (const auto& [which, list] : samples) {
                results[{variant, n, which.second}][which.first] = Medians(list);
            }
        }
    }
    PrintTables(results, options.nRttMs);
    PrintMarginalCpu(results);
    std::fflush(stdout);
    return 0;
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
                  << " [--counts 0,1000,5000,20000] [--runs 5] [--serve N]"
                     " [--baseline-larkbell PATH] [--rtt-ms MS]\n";
        return 2;
    }
    return RunBenchmark(options);
}
