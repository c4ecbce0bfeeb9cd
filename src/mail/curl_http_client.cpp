// SPDX-License-Identifier: GPL-3.0-or-later
// The module "http": PostHttpForm with libcurl.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "mail/http_client.h"

namespace {

// Sends a form as an HTTP POST with libcurl and offers the function through an exported table.
// PostForm encodes the form and sets up an easy handle, and Perform drives it through a multi
// handle so that the cancel flag is seen between waits. TakeBody collects the answer in a record
// on PostForm's stack. That record, the form body, the header list and the error buffer must
// outlive Perform, since libcurl keeps only pointers to them.
struct SCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The flag lets PostForm name the size limit as the cause, where libcurl itself would report just
// a failed write.
struct STransfer {
    std::string strBody;
    bool bTooLong = false;
};

size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<STransfer*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never grows past the limit; an answer of exactly
    // MAX_HTTP_BODY_BYTES still passes.
    if (transfer->strBody.size() + bytes > MAX_HTTP_BODY_BYTES) {
        transfer->bTooLong = true;
        // A count that differs from the bytes offered makes libcurl end the transfer with an
        // error.
        return 0;
    }
    transfer->strBody.append(data, bytes);
    return bytes;
}

// How often a waiting request looks at the cancel flag.
constexpr int CANCEL_SLICE_MS = 100;

// Runs the transfer of `curl` to its end, looking at `cancel` between waits of at most
// CANCEL_SLICE_MS; CURLE_ABORTED_BY_CALLBACK when it was raised.
CURLcode Perform(CURL* curl, const std::atomic<bool>& cancel) {
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                      curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = CURLE_OK;
    // Starting at 1 forces a first pass. Once running is 0, neither the cancel check nor the wait
    // applies, so a transfer that has finished keeps its result even if the flag is raised by
    // then.
    for (int running = 1; running != 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_SEND_ERROR;
            break;
        }
        if (running != 0 && cancel.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (running != 0 &&
            curl_multi_poll(multi.get(), nullptr, 0, CANCEL_SLICE_MS, nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    int left = 0;
    if (result == CURLE_OK) {
        // The multi calls report only their own success; how the transfer itself ended is in its
        // DONE message.
        for (CURLMsg* message = curl_multi_info_read(multi.get(), &left); message != nullptr;
             message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
            }
        }
    }
    // Every way out of the loop passes here, because the easy handle must be detached before the
    // multi handle is cleaned up, and PostForm still reads the status from it.
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

std::string Escaped(CURL* handle, const std::string& text) {
    char* escaped = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

// Names and values are escaped separately, so the separators stay unambiguous: the pairs (a, "b
// c") and (d, "&") become "a=b%20c&d=%26".
std::string FormBody(CURL* handle, const HttpForm& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) {
            body += '&';
        }
        body += Escaped(handle, name) + "=" + Escaped(handle, value);
    }
    return body;
}

// Compares the parsed host, so "localhost" in a path or query does not count. IPv6 hosts come with
// their brackets. A URL that cannot be parsed gives false.
bool IsLoopbackUrl(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        return false;
    }
    const std::string name = host;
    curl_free(host);
    return name == "localhost" || name == "[::1]" || name.rfind("127.", 0) == 0;
}

SHttpReply PostForm(const std::string& url, const HttpForm& form, int timeoutMs,
                    const std::atomic<bool>& cancel) {
    static std::once_flag initialised;
    // Global setup must happen once before other libcurl use, and requests may come from several
    // threads.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    SHttpReply reply;
    const std::unique_ptr<CURL, SCurlDeleter> handle(curl_easy_init());
    if (!handle) {
        reply.strError = "the web library could not start";
        return reply;
    }
    CURL* curl = handle.get();
    STransfer transfer;
    const std::string body = FormBody(curl, form);
    const std::unique_ptr<curl_slist, SListDeleter> headers(
        curl_slist_append(nullptr, "Accept: application/json"));
    // Starts empty, so that text in it later means libcurl had details to give.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect is handed back as an ordinary reply with its 3xx status; the form is not sent on
    // to another address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Larkbell");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (IsLoopbackUrl(url)) {
        // A proxy has no business with this machine's own services.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    const CURLcode code = Perform(curl, cancel);
    if (code != CURLE_OK) {
        // Cancel comes first, so a transfer that fails for another reason while the flag is up
        // also reads "cancelled". The specific texts come before libcurl's general one.
        reply.strError = cancel.load()       ? std::string("cancelled")
                         : transfer.bTooLong ? std::string("the answer was too long")
                         : error[0] != '\0'  ? std::string(error)
                                             : std::string(curl_easy_strerror(code));
        return reply;
    }
    // Means that an HTTP answer came, not that the server agreed: a 400 also arrives here, and the
    // caller must look at nStatus.
    reply.bAnswered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.nStatus);
    reply.strBody = std::move(transfer.strBody);
    return reply;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const SHttpModuleEntries*
larkbell_http_entries() {
    // Static, so the returned pointer stays valid after the call.
    static const SHttpModuleEntries entries = {HTTP_MODULE_VERSION, PostForm};
    return &entries;
}
