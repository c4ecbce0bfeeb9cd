// SPDX-License-Identifier: GPL-3.0-or-later
// The GNU SASL side of mail/sasl_client.h, built into the module "sasl" (larkbell-sasl.so).
#include <gsasl.h>

#include <cstdlib>

#include "mail/sasl_client.h"

namespace {

// Owns one library context and one session in it. Start must have succeeded before Step is called,
// as Step uses the session unchecked; a client whose Start failed can still be destroyed.
class CGsaslClient final : public CSaslClient {
public:
    CGsaslClient() = default;
    ~CGsaslClient() override {
        // The session goes before the context it was created from. Either pointer is still null if
        // Start failed before setting it.
        if (m_pSession != nullptr) {
            gsasl_finish(m_pSession);
        }
        if (m_pContext != nullptr) {
            gsasl_done(m_pContext);
        }
    }
    // A copy would release the same two handles a second time.
    CGsaslClient(const CGsaslClient&) = delete;
    CGsaslClient& operator=(const CGsaslClient&) = delete;

    // false with the reason in `error`.
    bool Start(const std::string& mechanism, const SSaslCredentials& credentials,
               std::string& error) {
        // Each later step runs only while `rc` is GSASL_OK, so the first failure skips the rest
        // and its code reaches the message below.
        int rc = gsasl_init(&m_pContext);
        if (rc == GSASL_OK) {
            rc = gsasl_client_start(m_pContext, mechanism.c_str(), &m_pSession);
        }
        if (rc == GSASL_OK) {
            rc = gsasl_property_set(m_pSession, GSASL_AUTHID, credentials.strUser.c_str());
        }
        if (rc == GSASL_OK) {
            rc = gsasl_property_set(m_pSession, GSASL_PASSWORD, credentials.strPassword.c_str());
        }
        if (rc == GSASL_OK) {
            rc = gsasl_property_set(m_pSession, GSASL_SERVICE, "pop");
        }
        if (rc == GSASL_OK) {
            rc = gsasl_property_set(m_pSession, GSASL_HOSTNAME, credentials.strHost.c_str());
        }
        if (rc != GSASL_OK) {
            error = "GNU SASL cannot start " + mechanism + ": " + gsasl_strerror(rc);
            return false;
        }
        return true;
    }

    EStep Step(std::string_view challenge, std::string& response) override {
        char* output = nullptr;
        std::size_t length = 0;
        const int rc = gsasl_step(m_pSession, challenge.data(), challenge.size(), &output, &length);
        // Copied by length, since a response may contain NUL bytes (PLAIN separates its parts with
        // them), and before the library's buffer is freed. Without output the response becomes
        // empty, so nothing from an earlier step remains.
        response.assign(output != nullptr ? output : "", output != nullptr ? length : 0);
        gsasl_free(output);
        if (rc == GSASL_OK) {
            return EStep::Done;
        }
        if (rc == GSASL_NEEDS_MORE) {
            return EStep::More;
        }
        m_strError = gsasl_strerror(rc);
        return EStep::Failed;
    }

    const std::string& Error() const override { return m_strError; }

private:
    Gsasl* m_pContext = nullptr;
    Gsasl_session* m_pSession = nullptr;
    std::string m_strError;
};

std::unique_ptr<CSaslClient> CreateClient(const std::string& mechanism,
                                          const SSaslCredentials& credentials, std::string& error) {
    auto client = std::make_unique<CGsaslClient>();
    // On failure the client's destructor releases whatever Start had already acquired.
    if (!client->Start(mechanism, credentials, error)) {
        return nullptr;
    }
    return client;
}

}  // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by that name in the loaded
// module.
extern "C" __attribute__((visibility("default"))) const SSaslModuleEntries*
larkbell_sasl_entries() {
    // Static storage keeps the returned pointer valid after the call; the caller must not free it.
    static const SSaslModuleEntries entries = {SASL_MODULE_VERSION, &CreateClient};
    return &entries;
}
