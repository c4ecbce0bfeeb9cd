// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/password_cipher.h"

#include <botan/base64.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/mem_ops.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Turns a password into armoured text and back. The constructor digests the key phrase into the
// 16-byte key that Encode and TryDecode both hand to Transform. Encode builds salt, password and
// zero padding in one block, enciphers it in place and appends a checksum of the enciphered bytes.
// TryDecode goes the other way and stops at the first step that does not fit: the armour, the
// checksum, then the padding. Decode is TryDecode with failure turned into an empty password. The
// constants fix the stored layout, so changing one makes texts already stored unreadable.
constexpr std::size_t SALT_SIZE = 8;
constexpr std::size_t MIN_BLOCK_SIZE = 32;
constexpr std::size_t CIPHER_BLOCK = 8;
constexpr std::size_t LINE_LENGTH = 64;
constexpr std::size_t CHECKSUM_TEXT = 4;

using Bytes = Botan::secure_vector<std::uint8_t>;

// IDEA in cipher feedback with a feedback of one whole 64-bit block (Botan's default for CFB
// is the cipher's block size; spelled out so a change of default cannot alter stored texts).
const char* const CIPHER_MODE = "IDEA/CFB(64)";

// The digest is 3 bytes, which base64 turns into exactly 4 characters without fill; CHECKSUM_TEXT
// relies on that.
Bytes Crc24(const std::uint8_t* pData, std::size_t size) {
    auto crc = Botan::HashFunction::create_or_throw("CRC24");
    crc->update(pData, size);
    return crc->final();
}

// Works in place, and CFB keeps the length. The initial vector is all zeros in both directions, so
// what makes two texts of one password differ is the random salt at the start of the data.
void Transform(const std::array<std::uint8_t, 16>& key, Botan::Cipher_Dir direction, Bytes& data) {
    auto mode = Botan::Cipher_Mode::create_or_throw(CIPHER_MODE, direction);
    mode->set_key(key.data(), key.size());
    const std::uint8_t iv[CIPHER_BLOCK] = {};
    mode->start(iv, sizeof(iv));
    mode->finish(data);
}

bool IsRadix64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// A base64 text with fill characters only at its end and a length that is a multiple of 4.
bool IsWellFormedBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) {
        return false;
    }
    std::size_t nData = text.size();
    // Strips at most two fill characters: "QQ==" leaves "QQ", while "Q===" leaves "Q=", whose "="
    // then fails IsRadix64.
    while (nData > 0 && text[nData - 1] == '=' && text.size() - nData < 2) {
        --nData;
    }
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nData), IsRadix64);
}

bool IsZero(std::uint8_t byte) {
    return byte == 0;
}

// The same rule as HasControlCharacter. The two must stay alike, or a password accepted on entry
// would not read back.
bool IsControl(std::uint8_t byte) {
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

}  // namespace

CPasswordCipher::CPasswordCipher(const std::string& keyPhrase) {
    try {
        auto md5 = Botan::HashFunction::create_or_throw("MD5");
        const Bytes digest = md5->process(keyPhrase);
        std::copy_n(digest.begin(), m_key.size(), m_key.begin());
    } catch (const std::exception&) {
        // Without MD5 no password can be enciphered; Encode then yields empty texts and Decode
        // empty passwords, which the login reports as missing.
        m_key.fill(0);
    }
}

CPasswordCipher::~CPasswordCipher() {
    Botan::secure_scrub_memory(m_key.data(), m_key.size());
}

std::string CPasswordCipher::Encode(const std::string& clear) const {
    try {
        const std::size_t nUsed = SALT_SIZE + clear.size() + 1;
        // Rounds up to whole cipher blocks: 23 characters need 8 + 23 + 1 = 32 bytes and get 32,
        // while 24 characters need 33 and get 40.
        const std::size_t nBlock =
            std::max(MIN_BLOCK_SIZE, (nUsed + CIPHER_BLOCK - 1) / CIPHER_BLOCK * CIPHER_BLOCK);
        // Filling with zeros supplies both the end mark after the password and the padding that
        // TryDecode checks.
        Bytes block(nBlock, 0);
        Botan::system_rng().randomize(block.data(), SALT_SIZE);
        std::memcpy(block.data() + SALT_SIZE, clear.data(), clear.size());
        Transform(m_key, Botan::ENCRYPTION, block);

        const std::string body = Botan::base64_encode(block.data(), block.size());
        std::string armour;
        for (std::size_t nAt = 0; nAt < body.size(); nAt += LINE_LENGTH) {
            armour += body.substr(nAt, LINE_LENGTH);
            armour += '\n';
        }
        // Taken after Transform, over the enciphered bytes, so TryDecode can detect damage before
        // it deciphers anything.
        const Bytes crc = Crc24(block.data(), block.size());
        armour += '=';
        armour += Botan::base64_encode(crc.data(), crc.size());
        armour += '\n';
        return armour;
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string CPasswordCipher::Decode(const std::string& stored) const {
    return stored.empty() ? std::string() : TryDecode(stored).value_or(std::string());
}

std::optional<std::string> CPasswordCipher::TryDecode(const std::string& stored) const {
    std::string text;
    for (char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        // Drops the line ends that Encode put in, so the text decodes the same however its lines
        // are broken.
        if (byte > ' ' && byte < 128) {
            text += c;
        }
    }
    // The body, then "=" and the four characters of the checksum.
    if (text.size() < CHECKSUM_TEXT + 1 || text[text.size() - CHECKSUM_TEXT - 1] != '=') {
        return std::nullopt;
    }
    const std::string checksumText = text.substr(text.size() - CHECKSUM_TEXT);
    const std::string body = text.substr(0, text.size() - CHECKSUM_TEXT - 1);
    if (!IsWellFormedBase64(body) ||
        !std::all_of(checksumText.begin(), checksumText.end(), IsRadix64)) {
        return std::nullopt;
    }
    try {
        Bytes block = Botan::base64_decode(body.data(), body.size(), false);
        const Bytes checksum =
            Botan::base64_decode(checksumText.data(), checksumText.size(), false);
        // The minimum size also keeps the searches from SALT_SIZE onwards inside the block.
        if (block.size() < MIN_BLOCK_SIZE || block.size() % CIPHER_BLOCK != 0 ||
            checksum != Crc24(block.data(), block.size())) {
            return std::nullopt;
        }
        Transform(m_key, Botan::DECRYPTION, block);
        // The search begins after the salt, because a random salt byte may itself be zero.
        const auto itEnd = std::find(block.begin() + SALT_SIZE, block.end(), 0);
        // The checksum does not depend on the key, so only these tests can notice a wrong one.
        if (itEnd == block.end() || !std::all_of(itEnd, block.end(), IsZero) ||
            !std::none_of(block.begin() + SALT_SIZE, itEnd, IsControl)) {
            return std::nullopt;
        }
        return std::string(block.begin() + SALT_SIZE, itEnd);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The final 0 makes setenv keep a value that is already in the environment.
void LimitSecureMemoryPool() {
    // In KiB; an allocation that finds the pool full comes from the ordinary heap instead.
    constexpr const char* POOL_KIB = "32";
    ::setenv("BOTAN_MLOCK_POOL_SIZE", POOL_KIB, 0);
}
