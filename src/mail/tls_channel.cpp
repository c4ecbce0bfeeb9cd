// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/tls_channel.h"

#include "platform/optional_module.h"

// Fetches the entry table of the TLS module and lets its maker build the channel; a null table
// becomes a null channel with a prefixed reason.
std::unique_ptr<CTlsChannel> CTlsChannel::Create(int fd, const STlsSettings& settings,
                                                 std::string& error) {
    const STlsModuleEntries* entries = ModuleEntries<STlsModuleEntries>(
        TLS_MODULE_NAME, TLS_MODULE_ENTRIES, TLS_MODULE_VERSION, error);
    if (entries == nullptr) {
        error = "TLS is not available: " + error;
        return nullptr;
    }
    return entries->create(fd, settings, error);
}
