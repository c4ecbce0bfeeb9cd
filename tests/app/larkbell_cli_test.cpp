// SPDX-License-Identifier: GPL-3.0-or-later
// The executable itself, run as a user runs it, on a settings folder of the test's own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the built program as a child process through the shell and judges it by exit status and
// printed text alone. Each test gets a fresh temporary settings folder from its fixture, and the
// commands within one test share it, so a later command reads what an earlier one stored. Most
// tests go through Run; the one without a display builds its own command line.
struct SResult {
    int status;
    std::string output;
};

class LarkbellCliTest : public testing::Test {
protected:
    // Runs the program through the shell (for the pipe and the redirection only).
    SResult Run(const std::string& arguments, const std::string& input = "",
                const std::string& environment = "") {
        // The exit status of a pipeline is that of its last command, here the program. Input and
        // folder stand in single quotes and must contain none; arguments are pasted unquoted, so
        // callers quote values with spaces themselves.
        const std::string command = "printf '%s' '" + input + "' | env XDG_CONFIG_HOME='" +
                                    m_dir.Path().string() + "' LARKBELL_KEY_FILE= " + environment +
                                    " " + LARKBELL_BINARY + " " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        // Reads to the end before pclose, so the child cannot block on a full pipe. Longer lines
        // arrive in pieces of up to 255 characters and are joined again.
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        // A failed popen leaves -1, which WIFEXITED rejects, so the caller sees -1 and no real
        // exit code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    CTempDir m_dir;
};

TEST_F(LarkbellCliTest, StoresSettingsAndPasswordInTheUsersFolder) {
    EXPECT_EQ(Run("--config set POP 'Server Name' pop.example.org").status, 0);
    EXPECT_EQ(Run("--set-password", "secret\\n").status, 0);
    EXPECT_EQ(Run("--config get POP Password").output, "set\n");
    EXPECT_EQ(Run("--config get POP 'Server Name'").output, "pop.example.org\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Rorivivaviz/Larkbell.conf"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Rorivivaviz/Larkbell.key"));
}

TEST_F(LarkbellCliTest, ExitStatusTellsAUsageError) {
    EXPECT_EQ(Run("--no-such-option").status, 2);
    EXPECT_EQ(Run("--config get POP Nothing").status, 2);
    EXPECT_EQ(Run("--version").output, "Larkbell 1.20\n");
    EXPECT_EQ(Run("-x --check").status, 2);
    EXPECT_EQ(Run("-V").output, "Larkbell 1.20\n");
    EXPECT_EQ(Run("-h").status, 0);
}

TEST_F(LarkbellCliTest, WithoutADisplayTheWindowCommandSaysSoInOneLine) {
    // No display named at all, an X display that nobody serves, and a Wayland desktop whose
    // compositor does not answer, without XWayland.
    const std::string noCompositor =
        "-u DISPLAY WAYLAND_DISPLAY=no-compositor XDG_RUNTIME_DIR='" + m_dir.Path().string() + "'";
    for (const std::string& display :
         {std::string("-u DISPLAY"), std::string("DISPLAY=:4711"), noCompositor}) {
        // env accepts -u only ahead of the assignments, and Run puts its environment text after
        // them, so it cannot serve here.
        const std::string command = std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
                                    display + " XDG_CONFIG_HOME='" + m_dir.Path().string() + "' " +
                                    LARKBELL_BINARY + " /S2 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << display;
        EXPECT_EQ(WEXITSTATUS(status), 1) << display;
        ASSERT_FALSE(output.empty()) << display;
        // The first newline must be the last character: "ab\n" has it at 2 with size 3. Empty
        // output would pass too, as npos equals 0 - 1, hence the check before.
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        EXPECT_NE(output.find("--check"), std::string::npos) << output;
        EXPECT_NE(output.find("--watch"), std::string::npos) << output;
    }
}

TEST_F(LarkbellCliTest, TerminalCommandsLoadNoWindowLibrary) {
    // The dynamic loader names every library it opens.
    for (const char* arguments : {"--version", "--help", "--config list"}) {
        const SResult result = Run(arguments, "", "LD_DEBUG=libs");
        // Shows that the loader's trace was captured; without it the absence checks below would
        // pass on no evidence.
        ASSERT_NE(result.output.find("libQt6Core"), std::string::npos) << result.output;
        for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia",
                                    "libQt6PrintSupport", "libQt6Svg"}) {
            EXPECT_EQ(result.output.find(library), std::string::npos) << arguments << library;
        }
    }
}

}  // namespace
