// SPDX-License-Identifier: GPL-3.0-or-later
// The window started on an X display without a session bus: it must not start a bus of its
// own (libdbus's autolaunch through dbus-launch), which would outlive it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "program_run.h"
#include "support/missing_tool.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// Processes of a bus (dbus-launch, dbus-daemon) whose environment names `display`.
int BusProcessesOn(const std::string& display) {
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string comm = FileText(entry.path() / "comm");
        if (!comm.starts_with("dbus-launch") && !comm.starts_with("dbus-daemon")) {
            continue;
        }
        const std::string environment = FileText(entry.path() / "environ");
        if (environment.find(std::string("DISPLAY=") + display + '\0') != std::string::npos) {
            ++count;
            kill(std::stoi(entry.path().filename().string()), SIGKILL);
        }
    }
    return count;
}

bool HasLockFile(const fs::path& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".lock") {
            return true;
        }
    }
    return false;
}

TEST(LarkbellWindowBusTest, AnXDisplayWithoutASessionBusGetsNoBusOfTheProgramsOwn) {
    const fs::path window = fs::path(LARKBELL_BINARY).parent_path() / "larkbell-window";
    if (!fs::exists(window)) {
        GTEST_SKIP() << "built without the window";
    }
    LARKBELL_NEEDS_TOOL(fs::exists("/usr/bin/Xvfb"), "Xvfb", "xvfb");
    CTempDir dir;
    for (const char* folder : {"runtime", "x", "p"}) {
        fs::create_directories(dir / folder);
    }
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    CProgramRun server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}, {}, dir / "x");
    ASSERT_TRUE(server.WaitForOutput("\n")) << server.Errors();
    const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));

    CProgramRun program(
        LARKBELL_BINARY, {"--hidden"},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=offscreen",
         "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
         "HOME=" + dir.Path().string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
         "XDG_STATE_HOME=" + (dir / "state").string()},
        dir / "p");
    // Without a bus the program claims its profile with a lock file, after every attempt to
    // reach the bus: once it is there, an autolaunched bus would be running.
    // An autolaunch can also hang waiting for its bus; a generous limit keeps that a failure
    // of this test rather than of the whole run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasLockFile(dir / "runtime") && !program.HasEnded() &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(program.HasEnded()) << program.Errors();
    EXPECT_TRUE(HasLockFile(dir / "runtime")) << "the program never got past the bus";
    program.Signal(SIGTERM);  // it may come before the program watches for it
    program.Wait();
    EXPECT_EQ(BusProcessesOn(display), 0);
}

}  // namespace
