// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/online_accounts.h"

#include <QtGlobal>

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "platform/optional_module.h"
#include "res/translation.h"

namespace {

// Whether a bus may answer at `busAddress`: a socket path that is not there cannot, and
// then the module is not even opened.
bool MayAnswer(const std::string& busAddress) {
    // An address may list several servers separated by semicolons; only the first one is looked at
    // here.
    const std::string first = busAddress.substr(0, busAddress.find(';'));
    constexpr std::string_view PATH = "unix:path=";
    // Only a socket path can be checked on disk, so an address of another kind counts as possible
    // and is left to the module. An empty one does not.
    if (first.rfind(PATH, 0) != 0) {
        return !first.empty();
    }
    std::string path = first.substr(PATH.size());
    // Options after a comma are no part of the path: "unix:path=/run/user/1000/bus,guid=ab" leaves
    // "/run/user/1000/bus".
    path = path.substr(0, path.find(','));
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

const SGoaModuleEntries* Entries(std::string& error) {
    return ModuleEntries<SGoaModuleEntries>(GOA_MODULE_NAME, GOA_MODULE_ENTRIES, GOA_MODULE_VERSION,
                                            error);
}

}  // namespace

bool HasOnlineAccount(const std::string& busAddress, const std::string& mailAddress,
                      int timeoutMs) {
    if (mailAddress.empty() || !MayAnswer(busAddress)) {
        return false;
    }
    // The reason a module cannot be opened is dropped here: the caller only learns that there is
    // no account to use.
    std::string error;
    const SGoaModuleEntries* entries = Entries(error);
    return entries != nullptr && entries->hasAccount(busAddress, mailAddress, timeoutMs);
}

SOnlineAccountToken OnlineAccountToken(const std::string& busAddress,
                                       const std::string& mailAddress, int timeoutMs,
                                       const std::atomic<bool>& cancel) {
    // The default answer has the status NO_ACCOUNT, as for a desktop without online accounts. A
    // module that fails to open gives FAILED below, with the reason in the text.
    if (mailAddress.empty() || !MayAnswer(busAddress)) {
        return {};
    }
    std::string error;
    const SGoaModuleEntries* entries = Entries(error);
    if (entries == nullptr) {
        SOnlineAccountToken answer;
        answer.status = SOnlineAccountToken::FAILED;
        answer.strError = TranslateWith(
            "SignIn",
            QT_TRANSLATE_NOOP("SignIn", "the desktop's online accounts cannot be asked: %1"),
            {error});
        return answer;
    }
    return entries->token(busAddress, mailAddress, timeoutMs, cancel);
}

std::string SessionBusAddressOfUser() {
    // A variable that is set but empty counts as unset. The address is returned unchecked, since
    // MayAnswer looks at its socket before each use.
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
    // MayAnswer takes an empty address as no bus, so callers can pass this result on as it is.
    return {};
}
