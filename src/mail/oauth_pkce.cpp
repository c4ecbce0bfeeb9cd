// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/oauth_pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <array>
#include <cstdint>

namespace {

// Makes the random texts and the digest for a browser sign-in. Both random values come from one
// template over the system's generator, and the challenge hashes the verifier's base64url text,
// not the bytes beneath it.
constexpr auto BASE64URL = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

template <std::size_t N>
std::string RandomText() {
    // N is rounded up to whole 32-bit words: 32 bytes take eight words, 16 take four.
    std::array<std::uint32_t, (N + 3) / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(N));
    return bytes.toBase64(BASE64URL).toStdString();
}

}  // namespace

std::string NewCodeVerifier() {
    return RandomText<32>();
}

std::string CodeChallenge(std::string_view verifier) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(verifier.data(), static_cast<qsizetype>(verifier.size())),
        QCryptographicHash::Sha256);
    return digest.toBase64(BASE64URL).toStdString();
}

std::string NewOAuthState() {
    return RandomText<16>();
}
