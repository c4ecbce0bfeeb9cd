// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/sasl_client.h"

#include "platform/optional_module.h"

// Reaches the SASL implementation only through the entry table that ModuleEntries yields: one
// function reports whether the table is there, the other calls its maker.
bool CSaslClient::IsAvailable(std::string& error) {
    return ModuleEntries<SSaslModuleEntries>(SASL_MODULE_NAME, SASL_MODULE_ENTRIES,
                                             SASL_MODULE_VERSION, error) != nullptr;
}

std::unique_ptr<CSaslClient> CSaslClient::Create(const std::string& mechanism,
                                                 const SSaslCredentials& credentials,
                                                 std::string& error) {
    const SSaslModuleEntries* entries = ModuleEntries<SSaslModuleEntries>(
        SASL_MODULE_NAME, SASL_MODULE_ENTRIES, SASL_MODULE_VERSION, error);
    if (entries == nullptr) {
        error = "SASL is not available: " + error;
        return nullptr;
    }
    // The maker writes its own reason to `error`, so its failures go out without the prefix above.
    return entries->create(mechanism, credentials, error);
}
