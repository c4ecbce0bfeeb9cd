// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of a password: enciphered with a key made from the installation's key
// phrase, armoured as radix-64 text with a CRC-24 checksum line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CPasswordCipher {
public:
    // The key is the MD5 digest of the characters of `keyPhrase`.
    explicit CPasswordCipher(const std::string& keyPhrase);

    // Wipes the key.
    ~CPasswordCipher();
    CPasswordCipher(const CPasswordCipher&) = default;
    CPasswordCipher& operator=(const CPasswordCipher&) = default;

    // The stored text of `clear`: a block of 8 random bytes, the password, one zero byte and
    // zero padding to a multiple of 8 bytes (at least 32), enciphered with IDEA in 64-bit
    // cipher feedback from a zero initial vector, then radix-64 lines of at most 64 characters
    // ended by LF and "=" + the 4-character CRC-24 ended by LF. For passwords of up to 23
    // characters this is 51 characters. Two encodings of one password differ. Returns an
    // empty text only when the cipher library failed.
    std::string Encode(const std::string& clear) const;

    // The clear password of a stored text. Characters up to the space and from 128 up are
    // skipped. An empty text gives the empty password; a text that does not decode (see
    // TryDecode) gives the empty password too.
    std::string Decode(const std::string& stored) const;

    // The clear password of a non-empty stored text, or nullopt when it does not decode with
    // this key: characters outside radix-64, a wrong or missing checksum, fewer than 32 bytes
    // or not a multiple of 8, no zero byte after byte 8, bytes other than zero after it (Encode
    // pads with zeros), or a control character other than TAB in the password. The last two
    // are what tells a wrong key from the right one: deciphered with another key the block is
    // noise, which passes them about once in 7000 tries.
    std::optional<std::string> TryDecode(const std::string& stored) const;

private:
    std::array<std::uint8_t, 16> m_key{};
};

// Botan locks a pool of memory for its secure allocations at the first of them, of 512 KiB
// by default, which costs milliseconds a process. The program's secrets (the password key,
// the passwords and their enciphered texts) need a few pages: the pool is cut to that unless
// the user set BOTAN_MLOCK_POOL_SIZE. Call at the start of main, before any other thread.
void LimitSecureMemoryPool();
