// SPDX-License-Identifier: GPL-3.0-or-later
// The window-less program with one difference, for the tests that kill it mid-way: it dies
// by SIGKILL at a chosen point of its run, as a power cut or `kill -9` would end it there.
//   killed_check POINT ARGUMENTS...
// POINT: "before-listing" (at the first byte for standard output, none of it written),
// "after-listing" (once the listing was written and flushed, before anything else),
// "after-end" (after the whole run, before the process exits).
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/program_starter.h"
#include "settings/key_phrase.h"
#include "settings/password_cipher.h"
#include "settings/qsettings_profile_store.h"
#include "shell/command_line.h"
#include "shell/headless_app.h"

namespace {

// Standard output, unbuffered, that ends the process at its point.
class CKillingBuffer : public std::streambuf {
public:
    explicit CKillingBuffer(std::string point) : m_strPoint(std::move(point)) {}

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (m_strPoint == "before-listing") {
            std::raise(SIGKILL);
        }
        std::streamsize done = 0;
        while (done < n) {
            const ssize_t written =
                ::write(STDOUT_FILENO, s + done, static_cast<std::size_t>(n - done));
            if (written <= 0) {
                return done;
            }
            done += written;
        }
        return n;
    }
    int sync() override {
        if (m_strPoint == "after-listing") {
            std::raise(SIGKILL);
        }
        return 0;
    }

private:
    std::string m_strPoint;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: killed_check POINT ARGUMENTS...\n";
        return 2;
    }
    LimitSecureMemoryPool();
    const std::string point = argv[1];
    const SCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 2, argv + argc));
    if (!line.strError.empty()) {
        std::cerr << line.strError << "\n";
        return 2;
    }
    CKillingBuffer buffer(point);
    std::ostream out(&buffer);
    CProgramStarter starter;
    const SHeadlessEnvironment env{SettingsFilePath(), KeyFilePath(), STDIN_FILENO, out,
                                   std::cerr,          false,         false,        starter};
    CHeadlessApp app(line, env);
    const int status = app.Run();
    if (point == "after-end") {
        std::raise(SIGKILL);
    }
    return status;
}
