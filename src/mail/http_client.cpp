// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/http_client.h"

#include "platform/optional_module.h"

SHttpReply PostHttpForm(const std::string& url, const HttpForm& form, int timeoutMs,
                        const std::atomic<bool>& cancel) {
    std::string error;
    const SHttpModuleEntries* entries = ModuleEntries<SHttpModuleEntries>(
        HTTP_MODULE_NAME, HTTP_MODULE_ENTRIES, HTTP_MODULE_VERSION, error);
    if (entries == nullptr) {
        SHttpReply reply;
        reply.strError = "the sign-in cannot reach the provider: " + error;
        return reply;
    }
    return entries->postForm(url, form, timeoutMs, cancel);
}
