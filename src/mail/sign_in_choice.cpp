// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/sign_in_choice.h"

#include <botan/base64.h>
#include <botan/exceptn.h>
#include <botan/hash.h>
#include <botan/hex.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "mail/pop_reply.h"
#include "settings/settings.h"

namespace {

struct SMechanismName {
    EAuthMechanism mechanism;
    const char* pszSetting;
    const char* pszName;
};

// Searched by setting text and by mechanism, so a new enumerator needs a row: without one its
// setting is not recognised and AuthMechanismName calls it "USER". The last column must be upper
// case, because Offers compares it exactly with names that SignInOffer has upper-cased.
constexpr std::array MECHANISMS = {
    SMechanismName{EAuthMechanism::AUTO, AUTH_AUTO, "AUTO"},
    SMechanismName{EAuthMechanism::USER, AUTH_USER, "USER"},
    SMechanismName{EAuthMechanism::APOP, AUTH_APOP, "APOP"},
    SMechanismName{EAuthMechanism::PLAIN, AUTH_PLAIN, "PLAIN"},
    SMechanismName{EAuthMechanism::LOGIN, AUTH_LOGIN, "LOGIN"},
    SMechanismName{EAuthMechanism::CRAM_MD5, AUTH_CRAM_MD5, "CRAM-MD5"},
    SMechanismName{EAuthMechanism::SCRAM_SHA_1, AUTH_SCRAM_SHA_1, "SCRAM-SHA-1"},
    SMechanismName{EAuthMechanism::SCRAM_SHA_256, AUTH_SCRAM_SHA_256, "SCRAM-SHA-256"},
    SMechanismName{EAuthMechanism::XOAUTH2, AUTH_XOAUTH2, "XOAUTH2"},
    SMechanismName{EAuthMechanism::OAUTHBEARER, AUTH_OAUTHBEARER, "OAUTHBEARER"},
};

std::string Upper(std::string_view text) {
    std::string upper(text);
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Whether `mechanism` can be used here and now. The library check comes first, so a mechanism the
// server lists is still passed over when the module that carries it cannot be opened.
bool Offers(const SSignInOffer& offer, const SSignInContext& context, EAuthMechanism mechanism) {
    if (UsesSaslLibrary(mechanism) && !context.bSaslLibrary) {
        return false;
    }
    switch (mechanism) {
        case EAuthMechanism::USER:
            // RFC 2449 lists USER; a server without CAPA is taken to have it, as always.
            return offer.bUser || !offer.bCapabilities;
        case EAuthMechanism::APOP:
            return !offer.strApopTimestamp.empty();
        default:
            return std::find(offer.sasl.begin(), offer.sasl.end(), AuthMechanismName(mechanism)) !=
                   offer.sasl.end();
    }
}

}  // namespace

std::optional<EAuthMechanism> AuthMechanismFromSetting(std::string_view value) {
    const std::string upper = Upper(value);
    for (const SMechanismName& entry : MECHANISMS) {
        // Both sides are upper-cased, so the spelling of the AUTH_* constants does not matter
        // either.
        if (upper == Upper(entry.pszSetting)) {
            return entry.mechanism;
        }
    }
    return std::nullopt;
}

const char* AuthMechanismName(EAuthMechanism mechanism) {
    for (const SMechanismName& entry : MECHANISMS) {
        if (entry.mechanism == mechanism) {
            return entry.pszName;
        }
    }
    return "USER";
}

bool UsesAccessToken(EAuthMechanism mechanism) {
    return mechanism == EAuthMechanism::XOAUTH2 || mechanism == EAuthMechanism::OAUTHBEARER;
}

bool UsesSaslLibrary(EAuthMechanism mechanism) {
    switch (mechanism) {
        case EAuthMechanism::PLAIN:
        case EAuthMechanism::LOGIN:
        case EAuthMechanism::CRAM_MD5:
        case EAuthMechanism::SCRAM_SHA_1:
        case EAuthMechanism::SCRAM_SHA_256:
            return true;
        default:
            return false;
    }
}

bool SendsPasswordReadable(EAuthMechanism mechanism) {
    return mechanism == EAuthMechanism::USER || mechanism == EAuthMechanism::PLAIN ||
           mechanism == EAuthMechanism::LOGIN;
}

// For the greeting "+OK hi <1.2@pop>" the timestamp is "<1.2@pop>", brackets included, since
// ApopCommand digests it as it stands. Only the first "<" is looked at: "+OK <x> <1@h>" gives
// "<x>", which has no "@", so APOP counts as not offered.
SSignInOffer SignInOffer(std::string_view greeting, const CPopCapabilities& capabilities) {
    SSignInOffer offer;
    // RFC 1939: the timestamp is a msg-id, "<" ... "@" ... ">", in the greeting's text.
    if (const std::size_t open = greeting.find('<'); open != std::string_view::npos) {
        const std::size_t close = greeting.find('>', open);
        const std::string_view stamp = close == std::string_view::npos
                                           ? std::string_view{}
                                           : greeting.substr(open, close - open + 1);
        const bool bPrintable = std::all_of(stamp.begin(), stamp.end(), [](char c) {
            // Spaces, control characters and bytes from 0x7f up disqualify the whole timestamp.
            // The casts keep high bytes from comparing as negative numbers.
            return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
        });
        if (!stamp.empty() && bPrintable && stamp.find('@') != std::string_view::npos) {
            offer.strApopTimestamp = std::string(stamp);
        }
    }
    offer.bCapabilities = capabilities.IsKnown();
    offer.bUser = capabilities.Offers("USER");
    for (const std::string& name : capabilities.Arguments("SASL")) {
        offer.sasl.push_back(Upper(name));
    }
    return offer;
}

std::optional<EAuthMechanism> ChooseAuthMechanism(EAuthMechanism configured,
                                                  const SSignInOffer& offer,
                                                  const SSignInContext& context) {
    // A configured mechanism is returned without consulting the offer or the context, so nullopt
    // can only come out of AUTO.
    if (configured != EAuthMechanism::AUTO) {
        return configured;
    }
    // When the server lists neither OAuth mechanism, the choice goes on with the password
    // mechanisms below.
    if (context.bOAuthSignIn) {
        for (const EAuthMechanism oauth : {EAuthMechanism::OAUTHBEARER, EAuthMechanism::XOAUTH2}) {
            if (Offers(offer, context, oauth)) {
                return oauth;
            }
        }
    }
    // These never put the password itself on the wire, so they are tried before the TLS check. The
    // order here decides, not the server's: a SASL line of PLAIN, CRAM-MD5 gives CRAM-MD5 if the
    // library is there.
    for (const EAuthMechanism strong : {EAuthMechanism::SCRAM_SHA_256, EAuthMechanism::SCRAM_SHA_1,
                                        EAuthMechanism::CRAM_MD5, EAuthMechanism::APOP}) {
        if (Offers(offer, context, strong)) {
            return strong;
        }
    }
    // From here on the password would travel readable. Without TLS or permission, a server that
    // lists only PLAIN ends here with nullopt, and so does one that lists nothing; the USER
    // fallback at the end is not reached.
    if (!context.bTls && !context.bPlainAllowed) {
        return std::nullopt;
    }
    // Equally readable inside TLS; USER needs no library of its own, so it goes first.
    for (const EAuthMechanism readable :
         {EAuthMechanism::USER, EAuthMechanism::PLAIN, EAuthMechanism::LOGIN}) {
        if (Offers(offer, context, readable)) {
            return readable;
        }
    }
    // A server that lists neither USER nor a mechanism we know may still take USER.
    return EAuthMechanism::USER;
}

std::string SignInLogText(EAuthMechanism mechanism, const std::string& user) {
    switch (mechanism) {
        case EAuthMechanism::USER:
            return "USER " + user + ", PASS ********";
        case EAuthMechanism::APOP:
            return "APOP " + user + " ********";
        default:
            return std::string("AUTH ") + AuthMechanismName(mechanism) + " ********";
    }
}

EResponseCode ResponseCodeOf(std::string_view reply) {
    if (!reply.starts_with("-ERR [")) {
        return EResponseCode::NONE;
    }
    // 6 is the length of "-ERR [". In "-ERR [SYS/TEMP] busy" the bracket closes at 14, so the code
    // is the 8 characters from 6. The prefix must match exactly, while the code itself may be in
    // any case.
    const std::size_t close = reply.find(']', 6);
    if (close == std::string_view::npos) {
        return EResponseCode::NONE;
    }
    // Hierarchical codes: the first part decides (RFC 2449 section 8).
    const std::string code = Upper(reply.substr(6, close - 6));
    struct SCode {
        const char* pszName;
        EResponseCode code;
    };
    constexpr std::array CODES = {
        SCode{"IN-USE", EResponseCode::IN_USE},
        SCode{"LOGIN-DELAY", EResponseCode::LOGIN_DELAY},
        SCode{"AUTH", EResponseCode::AUTH},
        SCode{"SYS/TEMP", EResponseCode::SYS_TEMP},
        SCode{"SYS/PERM", EResponseCode::SYS_PERM},
    };
    for (const SCode& known : CODES) {
        const std::string_view name = known.pszName;
        // The "/" test keeps a longer word from passing for a known code: "AUTH/X" counts as AUTH,
        // "AUTHX" as OTHER. Equality is tested first, so the index always lies inside `code`.
        if (code == name || (code.starts_with(name) && code[name.size()] == '/')) {
            return known.code;
        }
    }
    return EResponseCode::OTHER;
}

ESignInRefusal RefusalOf(std::string_view reply) {
    if (IsReplyAccepted(reply)) {
        return ESignInRefusal::NONE;
    }
    switch (ResponseCodeOf(reply)) {
        case EResponseCode::IN_USE:
        case EResponseCode::LOGIN_DELAY:
        case EResponseCode::SYS_TEMP:
            return ESignInRefusal::TEMPORARY;
        case EResponseCode::SYS_PERM:
            return ESignInRefusal::PERMANENT;
        // NONE, AUTH and OTHER land here, so a plain "-ERR" or an unfamiliar code counts as a
        // refused secret and is not taken for something to retry.
        default:
            return ESignInRefusal::CREDENTIALS;
    }
}

std::string ReplyLine(std::string_view reply) {
    std::string line;
    // Without a line end find_first_of gives npos and substr keeps the whole reply. A tab becomes
    // a space; bytes from 0x80 up pass unchanged, so UTF-8 text stays intact.
    for (const char c : reply.substr(0, reply.find_first_of("\r\n"))) {
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7f ? ' ' : c;
    }
    return line;
}

std::string ApopCommand(const std::string& user, const std::string& timestamp,
                        const std::string& password) {
    auto md5 = Botan::HashFunction::create_or_throw("MD5");
    // The digest depends on this order, timestamp before password, with nothing between them.
    // `false` asks for lower-case hex: 16 bytes become 32 digits.
    md5->update(timestamp);
    md5->update(password);
    return "APOP " + user + " " + Botan::hex_encode(md5->final(), false) + "\r\n";
}

std::string Xoauth2Response(const std::string& user, const std::string& token) {
    // The literals are split after "\x01" because a hex escape takes every hex digit that follows:
    // "\x01auth" would begin with the single character 0x1a.
    return "user=" + user + "\x01" + "auth=Bearer " + token + "\x01\x01";
}

std::string OauthBearerResponse(const std::string& user, const std::string& host, unsigned port,
                                const std::string& token) {
    // The authorization identity is a "saslname": "," and "=" are escaped (RFC 5801).
    std::string name;
    for (const char c : user) {
        // Each character is replaced once, so the "=" of an inserted "=2C" is not escaped again:
        // "a,b=c" becomes "a=2Cb=3Dc".
        name += c == ',' ? "=2C" : c == '=' ? "=3D" : std::string(1, c);
    }
    return "n,a=" + name + ",\x01" + "host=" + host + "\x01" + "port=" + std::to_string(port) +
           "\x01" + "auth=Bearer " + token + "\x01\x01";
}

std::string Base64Encode(std::string_view bytes) {
    return Botan::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::string> Base64Decode(std::string_view text) {
    try {
        const Botan::secure_vector<std::uint8_t> bytes =
            Botan::base64_decode(text.data(), text.size(), false);
        // `false` above makes white space an error instead of skipping it, so a text that still
        // has its CR LF gives nullopt.
        return std::string(bytes.begin(), bytes.end());
    } catch (const Botan::Exception&) {
        return std::nullopt;
    }
}
