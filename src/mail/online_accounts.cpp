// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/online_accounts.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/optional_module.h"

SOnlineAccountToken OnlineAccountToken(const std::string& busAddress,
                                       const std::string& mailAddress, int timeoutMs) {
    if (busAddress.empty() || mailAddress.empty()) {
        return {};
    }
    std::string error;
    const SGoaModuleEntries* entries = ModuleEntries<SGoaModuleEntries>(
        GOA_MODULE_NAME, GOA_MODULE_ENTRIES, GOA_MODULE_VERSION, error);
    if (entries == nullptr) {
        SOnlineAccountToken answer;
        answer.status = SOnlineAccountToken::FAILED;
        answer.strError = "the desktop's online accounts cannot be asked: " + error;
        return answer;
    }
    return entries->token(busAddress, mailAddress, timeoutMs);
}

std::string SessionBusAddressOfUser() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime != nullptr && *runtime != '\0' &&
        ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        return "unix:path=" + std::string(runtime) + "/bus";
    }
    return {};
}
