// SPDX-License-Identifier: GPL-3.0-or-later
// The window's check, for the process benchmark: the desktop front end on the offscreen
// platform, one full check of a mailbox the list does not know yet and one check that finds
// the count unchanged, each timed from the Check Mail command until the frame is idle again,
// while a probe measures the longest time the user-interface thread did not get to its loop.
//
//   larkbell_window_bench HOST PORT SECURITY CA_FILE USER   (password on standard input)
//
// Prints "ok FULL_SECONDS UNCHANGED_SECONDS LONGEST_BLOCK_MS MESSAGES UNTIL_LISTED_SECONDS",
// the last from the moment in LARKBELL_BENCH_SPAWN_NS to the end of the first check.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "dialup/ras_link.h"
#include "platform/program_starter.h"
#include "platform/tick_clock.h"
#include "platform/ui/qt_window_system.h"
#include "res/command_ids.h"
#include "settings/memory_profile_store.h"
#include "settings/password_cipher.h"
#include "settings/settings.h"
#include "shell/main_frame.h"
#include "shell/state_icons.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/qt_ui_services.h"

namespace {

// The settings of a fresh profile pointed at the server, with nothing that shows a box or
// plays a sound, so the check is all that runs.
void PointAtServer(CSettings& settings, char** argv, const std::string& password) {
    settings.m_strServerName = argv[1];
    settings.m_nPort = std::stoi(argv[2]);
    settings.m_nSecurity = std::stoi(argv[3]);
    settings.m_strCaFile = argv[4];
    settings.m_strUserName = argv[5];
    settings.m_strPassword = password;
    settings.m_bPlayWave = false;
    settings.m_bDesktopNotification = false;
    settings.m_bMessageBox = false;
    settings.m_bMessageBoxOnErrors = false;
    settings.m_bCheckOnStartup = false;
    settings.m_bAutoNotify = false;
}

// Measures the longest gap between two turns of the event loop, less the probe's period.
class CLoopProbe {
public:
    CLoopProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(PERIOD_MS);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_nLongestMs = std::max(m_nLongestMs, m_clock.restart() - PERIOD_MS);
        });
    }
    void Start() {
        m_nLongestMs = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 LongestMs() const { return m_nLongestMs; }

private:
    static constexpr int PERIOD_MS = 1;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLongestMs = 0;
};

// Runs one check from the Check Mail command and returns its seconds once the frame is idle.
double TimeCheck(CDesktopFrontEnd& frontEnd) {
    QElapsedTimer clock;
    clock.start();
    frontEnd.Frame().OnCommand(ID_MAIL_CHECK);
    while (frontEnd.Frame().GetState() != STATE_IDLE) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Seconds from the moment the benchmark named in LARKBELL_BENCH_SPAWN_NS (the steady
// clock's nanoseconds, taken just before it started this process) until now; 0 without it.
double SecondsSinceSpawn() {
    const char* spawn = std::getenv("LARKBELL_BENCH_SPAWN_NS");
    if (spawn == nullptr) {
        return 0;
    }
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - std::atoll(spawn)) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: " << argv[0]
                  << " HOST PORT SECURITY CA_FILE USER (password on standard input)\n";
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    QApplication app(argc, argv);
    CMemoryProfileStore store;
    const CPasswordCipher cipher("phrase of the window benchmark");
    CSettings settings(store, cipher, 0);
    const CSettingsRegistration registration(settings);
    PointAtServer(settings, argv, password);

    CQtWindowSystem windows(SystemTickClock());
    CQtUiServices ui;
    CProgramStarter starter;
    CRasLink rasLink;  // not loaded: no dial-up
    CDesktopFrontEnd frontEnd(windows, ui, starter, rasLink);
    frontEnd.Start("", false);

    CLoopProbe probe;
    probe.Start();
    const double full = TimeCheck(frontEnd);
    const double untilListed = SecondsSinceSpawn();
    const int messages = frontEnd.Document().GetMailCount();
    const double unchanged = TimeCheck(frontEnd);
    const bool bOk = frontEnd.Frame().GetIcon() != IDI_ERROR_STATE;
    if (!bOk) {
        std::cerr << "the check failed\n";
        return 1;
    }
    std::printf("ok %.6f %.6f %lld %d %.6f\n", full, unchanged,
                static_cast<long long>(probe.LongestMs()), messages, untilListed);
    return 0;
}
