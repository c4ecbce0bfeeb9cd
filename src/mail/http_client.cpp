// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/http_client.h"

#include <QtGlobal>

#include "platform/optional_module.h"
#include "res/translation.h"

SHttpReply PostHttpForm(const std::string& url, const HttpForm& form, int timeoutMs,
                        const std::atomic<bool>& cancel) {
    std::string error;
    const SHttpModuleEntries* entries = ModuleEntries<SHttpModuleEntries>(
        HTTP_MODULE_NAME, HTTP_MODULE_ENTRIES, HTTP_MODULE_VERSION, error);
    // A module that cannot be loaded comes back as an ordinary unanswered reply, so callers handle
    // it like any failed request.
    if (entries == nullptr) {
        SHttpReply reply;
        reply.strError = TranslateWith(
            "SignIn", QT_TRANSLATE_NOOP("SignIn", "the sign-in cannot reach the provider: %1"),
            {error});
        return reply;
    }
    // `cancel` is passed on by reference, so the caller's flag stays visible to the module during
    // the request.
    return entries->postForm(url, form, timeoutMs, cancel);
}
