#include "mail/tls_channel.h"

#include "platform/optional_module.h"

std::unique_ptr<CTlsChannel> CTlsChannel::Create(int fd, const STlsSettings& settings,
                                                 std::string& error) {
    using FEntries = const STlsModuleEntries* (*)();
    auto get = reinterpret_cast<FEntries>(ModuleEntry(TLS_MODULE_NAME, TLS_MODULE_ENTRIES, error));
    if (get == nullptr) {
        error = "TLS is not available: " + error;
        return nullptr;
    }
    const STlsModuleEntries* entries = get();
    if (entries->nVersion != TLS_MODULE_VERSION) {
        error = "TLS is not available: the module " + ModuleFileName(TLS_MODULE_NAME) +
                " belongs to another version; install larkbell again (make install)";
        return nullptr;
    }
    return entries->create(fd, settings, error);
}
