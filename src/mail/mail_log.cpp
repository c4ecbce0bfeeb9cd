// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mail_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/file_descriptor_io.h"
#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/private_folder.h"
#include "settings/settings.h"
#include "settings/state_folder.h"

namespace {

constexpr std::size_t SHORT_LINE_LENGTH = 50;
constexpr mode_t LOG_FILE_MODE = 0600;

// The log opened for writing; -1 when it cannot be, or is no regular file (a FIFO would
// block, a link is refused by O_NOFOLLOW).
int OpenLog(const std::string& name, int nExtraFlags) {
    const std::string path = CMailLog::PathOf(name);
    if (!std::filesystem::path(name).is_absolute()) {
        MakePrivateFolders(StateFolder());
    }
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | nExtraFlags,
               LOG_FILE_MODE);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    // The two-digit year is the log's established format, kept so old logs read the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
#pragma GCC diagnostic pop
    return std::string(stamp, length);
}

}  // namespace

void CMailLog::Write(std::string_view text) {
    const CSettings& settings = GetSettings();
    if (!settings.m_bLogging) {
        return;
    }
    const int fd = OpenLog(settings.m_strLogFilename, O_APPEND);
    if (fd < 0) {
        return;
    }
    if (!settings.m_bVerbose && text.size() > SHORT_LINE_LENGTH) {
        text = text.substr(0, SHORT_LINE_LENGTH);
    }
    std::string line = TimeStamp();
    line += " : ";
    const std::size_t textStart = line.size();
    line += text;
    std::replace(line.begin() + static_cast<std::ptrdiff_t>(textStart), line.end(), '\r', ' ');
    std::replace(line.begin() + static_cast<std::ptrdiff_t>(textStart), line.end(), '\n', ' ');
    line += '\n';
    // One write per line: a reset from the options page never leaves half a line behind.
    WriteAll(fd, line);
    ::close(fd);
}

std::string CMailLog::PathOf(const std::string& name) {
    if (name.empty() || std::filesystem::path(name).is_absolute()) {
        return name;
    }
    return StateFolder() + "/" + name;
}

bool CMailLog::Reset(const std::string& name, IUiServices& ui) {
    const int fd = OpenLog(name, O_TRUNC);
    if (fd < 0) {
        ui.MessageBox(LoadString(IDS_ERR_OPEN_LOG), MB_OK, 0);
        return false;
    }
    ::close(fd);
    return true;
}
