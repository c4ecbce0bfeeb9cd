// SPDX-License-Identifier: GPL-3.0-or-later
// Posting a form to a web server and reading its answer: how the sign-in reaches the OAuth
// provider's token endpoint. libcurl does the work in the module "http" (larkbell-http.so),
// opened at the first request, so a run that never signs in never loads it.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

// The fields of an application/x-www-form-urlencoded body, in order.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

struct SHttpReply {
    bool bAnswered = false;  // a whole HTTP answer came (of whatever status)
    long nStatus = 0;        // its status code
    std::string strBody;     // its body
    std::string strError;    // !bAnswered: why not, one line
};

// The largest answer body read; a longer one ends the request as failed.
inline constexpr std::size_t MAX_HTTP_BODY_BYTES = 1024u * 1024u;

// Posts `form` to `url` and waits for the answer, at most `timeoutMs` ms, giving up early
// once `cancel` is set. Only https (the certificate and host name verified against the
// system's authorities) and plain http to a loopback address; no redirects are followed and
// no proxy is used for loopback. `url` must have passed OAuthUrlProblem. Any thread.
SHttpReply PostHttpForm(const std::string& url, const HttpForm& form, int timeoutMs,
                        const std::atomic<bool>& cancel);

// What the module offers: the version of this table and the request.
struct SHttpModuleEntries {
    int nVersion;
    SHttpReply (*postForm)(const std::string& url, const HttpForm& form, int timeoutMs,
                           const std::atomic<bool>& cancel);
};
inline constexpr int HTTP_MODULE_VERSION = 1;
inline constexpr const char* HTTP_MODULE_NAME = "http";
inline constexpr const char* HTTP_MODULE_ENTRIES = "larkbell_http_entries";
