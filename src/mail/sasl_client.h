// SPDX-License-Identifier: GPL-3.0-or-later
// One SASL exchange of the client side (SCRAM, CRAM-MD5, PLAIN, LOGIN): the responses to the
// server's challenges, computed by GNU SASL in the module "sasl", opened at the first client
// made, so that a sign-in without SASL never loads the library.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// Who signs in, and to what.
struct SSaslCredentials {
    std::string strUser;
    std::string strPassword;
    std::string strHost;  // the server's name, for mechanisms that bind it
};

class CSaslClient {
public:
    enum class EStep {
        More,    // `response` goes to the server, which should answer with another challenge
        Done,    // `response` (maybe empty) is the last one
        Failed,  // see Error()
    };

    // A client of `mechanism` (the SASL name, "SCRAM-SHA-256") for `credentials`. nullptr on
    // failure, with the reason in `error` (a missing or broken module among them).
    static std::unique_ptr<CSaslClient> Create(const std::string& mechanism,
                                               const SSaslCredentials& credentials,
                                               std::string& error);
    // Whether the module can be opened; when not, `error` says why and what to do.
    static bool IsAvailable(std::string& error);

    virtual ~CSaslClient() = default;

    // The response to `challenge` (decoded bytes; empty for the first step, before the
    // server said anything).
    virtual EStep Step(std::string_view challenge, std::string& response) = 0;

    // The reason of the last Failed step, readable.
    virtual const std::string& Error() const = 0;

protected:
    CSaslClient() = default;
};

inline constexpr int SASL_MODULE_VERSION = 1;
inline constexpr const char* SASL_MODULE_NAME = "sasl";
inline constexpr const char* SASL_MODULE_ENTRIES = "larkbell_sasl_entries";

// What the module offers: the version of this table and the client's maker.
struct SSaslModuleEntries {
    int nVersion;
    std::unique_ptr<CSaslClient> (*create)(const std::string& mechanism,
                                           const SSaslCredentials& credentials, std::string& error);
};
