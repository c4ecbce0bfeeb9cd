// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/mime_module.h"

#include <iostream>
#include <mutex>
#include <string>

#include "mail/mime_header_decoding.h"
#include "platform/optional_module.h"

// Opens the module at most once per process and keeps the outcome, entries or null, for the rest
// of the run. Simultaneous first callers wait in call_once, so the pointer is settled before
// anyone reads it, and a failure is not retried.
const SMimeModuleEntries* MimeModule() {
    static const SMimeModuleEntries* entries = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string error;
        entries = ModuleEntries<SMimeModuleEntries>(MIME_MODULE_NAME, MIME_MODULE_ENTRIES,
                                                    MIME_MODULE_VERSION, error);
        if (entries != nullptr) {
            return;
        }
        std::cerr << "larkbell: encoded or 8-bit header fields are shown undecoded: " << error
                  << "\n";
    });
    return entries;
}
