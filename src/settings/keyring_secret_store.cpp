// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/keyring_secret_store.h"

#include <QtGlobal>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/optional_module.h"
#include "res/translation.h"
#include "settings/qtkeychain_secret_store.h"

namespace {

// The session bus's address: the environment's, else the socket of the user's session.
std::string SessionBusAddress() {
    const char* pszAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pszAddress != nullptr && *pszAddress != '\0') {
        return pszAddress;
    }
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = pszRuntime != nullptr ? pszRuntime : "";
    struct stat info {};
    // The path must lead to a socket, not just exist. With "/run/user/1000" as the runtime folder,
    // the result is "unix:path=/run/user/1000/bus"; an unset or empty variable gives no address.
    if (!runtime.empty() && ::stat((runtime + "/bus").c_str(), &info) == 0 &&
        S_ISSOCK(info.st_mode)) {
        return "unix:path=" + runtime + "/bus";
    }
    return std::string();
}

// What to do instead, named in every failure.
constexpr const char* WAY_OUT =
    QT_TRANSLATE_NOOP("Settings",
                      "to keep the passwords in the key file instead: larkbell --config set POP "
                      "\"Password Store\" file");

// Adds the advice to FAILED results only; OK and NOT_FOUND pass unchanged. The search prevents
// saying it twice, as the error that Store() composes already names the setting. Translations of
// both texts should keep the words "Password Store" file, quotes included, for the search to
// match.
SSecretResult WithWayOut(SSecretResult result) {
    if (result.status == SSecretResult::FAILED &&
        result.strError.find("\"Password Store\" file") == std::string::npos) {
        result.strError += "; " + Translate("Settings", WAY_OUT);
    }
    return result;
}

}  // namespace

CKeyringSecretStore::CKeyringSecretStore(int timeoutMs) : m_nTimeoutMs(timeoutMs) {}

CKeyringSecretStore::~CKeyringSecretStore() = default;

ISecretStore* CKeyringSecretStore::Store() {
    // Either outcome of the first attempt is final for this object: after a failure m_strError is
    // set, so later calls return nullptr at once and do not try the module again.
    if (m_pStore || !m_strError.empty()) {
        return m_pStore.get();
    }
    std::string error;
    const SKeyringModuleEntries* entries = ModuleEntries<SKeyringModuleEntries>(
        KEYRING_MODULE_NAME, KEYRING_MODULE_ENTRIES, KEYRING_MODULE_VERSION, error);
    if (entries != nullptr) {
        m_pStore = entries->create(m_nTimeoutMs);
        return m_pStore.get();
    }
    m_strError = TranslateWith(
        "Settings",
        QT_TRANSLATE_NOOP("Settings",
                          "the desktop keyring cannot be used: %1, or keep the password in the key "
                          "file (larkbell --config set POP \"Password Store\" file)"),
        {error});
    return nullptr;
}

SSecretResult CKeyringSecretStore::Read(const std::string& key) {
    // Store() has to run before m_strError is read, because it is what fills it in. Write and
    // Remove depend on the same order.
    ISecretStore* store = Store();
    return WithWayOut(store != nullptr ? store->Read(key)
                                       : SSecretResult{SSecretResult::FAILED, "", m_strError});
}

SSecretResult CKeyringSecretStore::Write(const std::string& key, const std::string& secret) {
    ISecretStore* store = Store();
    return WithWayOut(store != nullptr ? store->Write(key, secret)
                                       : SSecretResult{SSecretResult::FAILED, "", m_strError});
}

SSecretResult CKeyringSecretStore::Remove(const std::string& key) {
    ISecretStore* store = Store();
    return WithWayOut(store != nullptr ? store->Remove(key)
                                       : SSecretResult{SSecretResult::FAILED, "", m_strError});
}

bool CKeyringSecretStore::Answers() {
    // Asked before Store(), which would open the module. Only whether there is an address matters
    // here; the address itself is not passed on.
    if (SessionBusAddress().empty()) {
        return false;
    }
    ISecretStore* store = Store();
    return store != nullptr && store->Answers();
}
