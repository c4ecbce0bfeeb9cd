// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/password_cipher.h"

#include <botan/base64.h>
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/hex.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks CPasswordCipher against a second, hand-built implementation of its stored format. The MD5
// digest of the key phrase is the IDEA key; a block of 8 salt bytes, the password and zero fill is
// encrypted in 64-bit cipher feedback and written as radix-64 with a CRC-24 line. The helpers work
// in both directions, so Decode is fed texts that Encode did not make, and Encode's output is
// taken apart without Decode. The primitives tests tie these helpers to known vectors and to the
// library's own feedback mode, which the later comparisons rest on.
const char* const PHRASE = "k3yPhr4seOfThisInstallation0123x";

// CRC-24 as RFC 4880 section 6.1 writes it, independent of the library.
std::uint32_t Crc24(const Bytes& data) {
    std::uint32_t crc = 0xB704CE;
    for (std::uint8_t byte : data) {
        // The register is 24 bits wide, so the byte goes in at its top, bits 16 to 23.
        crc ^= static_cast<std::uint32_t>(byte) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            // Bit 24 is the one just shifted out. The polynomial has that bit set too, so the XOR
            // clears it and the register is back within 24 bits for the next round.
            if ((crc & 0x1000000) != 0) {
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

// The digest is 16 bytes, just the 128-bit key length IDEA takes, so callers can use it as a key
// directly.
Bytes Md5(const std::string& text) {
    auto md5 = Botan::HashFunction::create_or_throw("MD5");
    auto digest = md5->process(text);
    return Bytes(digest.begin(), digest.end());
}

std::unique_ptr<Botan::BlockCipher> Idea(const Bytes& key) {
    auto idea = Botan::BlockCipher::create_or_throw("IDEA");
    idea->set_key(key);
    return idea;
}

// 64-bit cipher feedback written out block by block: C[i] = P[i] ^ E(C[i-1]), C[-1] = 0.
Bytes CfbEncrypt(const Bytes& key, const Bytes& plain) {
    auto idea = Idea(key);
    Bytes feedback(8, 0);
    Bytes out;
    // The input length must be a multiple of 8; a shorter last block would be read past its end.
    for (std::size_t at = 0; at < plain.size(); at += 8) {
        Bytes stream(8);
        idea->encrypt(feedback.data(), stream.data());
        for (std::size_t i = 0; i < 8; ++i) {
            // The cipher block is kept in feedback, so it is both what gets appended to the output
            // and what the next round encrypts.
            feedback[i] = static_cast<std::uint8_t>(plain[at + i] ^ stream[i]);
        }
        out.insert(out.end(), feedback.begin(), feedback.end());
    }
    return out;
}

// Decryption also runs IDEA in its encrypting direction, because feedback mode only uses the
// cipher to make a key stream: P[i] = C[i] ^ E(C[i-1]). The feedback is therefore taken from the
// input, not from the result. The length must be a multiple of 8 here too.
Bytes CfbDecrypt(const Bytes& key, const Bytes& cipher) {
    auto idea = Idea(key);
    Bytes feedback(8, 0);
    Bytes out;
    for (std::size_t at = 0; at < cipher.size(); at += 8) {
        Bytes stream(8);
        idea->encrypt(feedback.data(), stream.data());
        for (std::size_t i = 0; i < 8; ++i) {
            out.push_back(static_cast<std::uint8_t>(cipher[at + i] ^ stream[i]));
            feedback[i] = cipher[at + i];
        }
    }
    return out;
}

// The armour built by hand: radix-64 lines of 64, then "=" and the checksum.
std::string Armour(const Bytes& data) {
    const std::string body = Botan::base64_encode(data.data(), data.size());
    std::string text;
    // 32 bytes make 44 characters and so one line; 48 bytes fill a line of 64 exactly, and
    // anything longer starts another.
    for (std::size_t at = 0; at < body.size(); at += 64) {
        text += body.substr(at, 64) + "\n";
    }
    const std::uint32_t crc = Crc24(data);
    // The checksum goes out high byte first; three bytes give four characters with no fill.
    const Bytes crcBytes = {static_cast<std::uint8_t>(crc >> 16),
                            static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    return text + "=" + Botan::base64_encode(crcBytes.data(), crcBytes.size()) + "\n";
}

// Cuts at the last line that starts with "=", so a fill character ending the body stays with it.
// The decoder is told to ignore white space, which lets the line breaks through. The checksum is
// dropped without being compared.
Bytes Unarmour(const std::string& text) {
    const std::string body = text.substr(0, text.rfind("\n="));
    auto data = Botan::base64_decode(body, true);
    return Bytes(data.begin(), data.end());
}

// The caller picks the size: resize adds the zeros that end the password, but would also cut a
// password that does not fit.
Bytes PlainBlock(const std::string& salt, const std::string& password, std::size_t size) {
    Bytes block(salt.begin(), salt.end());
    block.insert(block.end(), password.begin(), password.end());
    block.resize(size, 0);
    return block;
}

TEST(PasswordCipherPrimitives, MatchPublishedVectors) {
    EXPECT_EQ(Botan::hex_encode(Md5("abc"), false), "900150983cd24fb0d6963f7d28e17f72");

    // The IDEA vector of Lai and Massey's description of the cipher.
    auto idea = Idea(Botan::hex_decode("00010002000300040005000600070008"));
    Bytes out(8);
    const Bytes in = Botan::hex_decode("0000000100020003");
    idea->encrypt(in.data(), out.data());
    EXPECT_EQ(Botan::hex_encode(out), "11FBED2B01986DE5");

    EXPECT_EQ(Crc24(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x21CF02u);
}

TEST(PasswordCipherPrimitives, LibraryCfbDefaultFeedsBackWholeBlocks) {
    const Bytes key = Md5(PHRASE);
    const Bytes plain = PlainBlock("abcdefgh", "feedback", 32);
    auto mode = Botan::Cipher_Mode::create_or_throw("IDEA/CFB", Botan::ENCRYPTION);
    mode->set_key(key);
    // The starting vector is spelled out as zeros to match the C[-1] of the hand-written version.
    // Narrower feedback would give other bytes within the first block.
    mode->start(Bytes(8, 0));
    Botan::secure_vector<std::uint8_t> data(plain.begin(), plain.end());
    mode->finish(data);
    EXPECT_EQ(Bytes(data.begin(), data.end()), CfbEncrypt(key, plain));
}

TEST(PasswordCipher, DecodesATextBuiltByHand) {
    const Bytes key = Md5(PHRASE);
    // The third password is the longest that fits the smallest block: 8 + 23 + 1 = 32. The last
    // one shows that bytes above 0x7F come back unchanged.
    for (std::string password : {"", "secret", "exactly-23-characters!!", "pässwörd"}) {
        const Bytes block = PlainBlock("8bytes!!", password, 32);
        const std::string stored = Armour(CfbEncrypt(key, block));
        EXPECT_EQ(CPasswordCipher(PHRASE).Decode(stored), password);
    }
}

TEST(PasswordCipher, EncodesTheStoredBlockLayout) {
    const Bytes key = Md5(PHRASE);
    const std::string stored = CPasswordCipher(PHRASE).Encode("hunter2");
    const Bytes cipher = Unarmour(stored);
    ASSERT_EQ(cipher.size(), 32u);
    // Armouring the extracted bytes again must give the same text, which proves both the line
    // layout and the checksum.
    EXPECT_EQ(Armour(cipher), stored);
    const Bytes plain = CfbDecrypt(key, cipher);
    // The salt is unpredictable, so it is copied from the decrypted block; what is really compared
    // starts at byte 8: the password and the zeros after it.
    const Bytes expected = PlainBlock(std::string(plain.begin(), plain.begin() + 8), "hunter2", 32);
    EXPECT_EQ(plain, expected);
}

TEST(PasswordCipher, EncodingTwiceDiffersAndBothDecode) {
    CPasswordCipher cipher(PHRASE);
    const std::string first = cipher.Encode("same password");
    const std::string second = cipher.Encode("same password");
    // The salt is the first block, and through the feedback it alters all that follows, so equal
    // passwords do not show as equal texts.
    EXPECT_NE(first, second);
    EXPECT_EQ(cipher.Decode(first), "same password");
    EXPECT_EQ(cipher.Decode(second), "same password");
}

TEST(PasswordCipher, ShortPasswordsGiveFiftyOneCharacters) {
    // 32 bytes give 43 characters and one "=", 45 with the line break; the checksum line adds 6,
    // which makes 51.
    const std::regex shape("[A-Za-z0-9+/]{43}=\n=[A-Za-z0-9+/]{4}\n");
    CPasswordCipher cipher(PHRASE);
    for (std::size_t length = 0; length <= 23; ++length) {
        std::string password;
        for (std::size_t i = 0; i < length; ++i) {
            // The characters run from '!' to '~' and so are never zero, which would end the
            // password early.
            password += static_cast<char>('!' + (i * 7 + length) % 94);
        }
        const std::string stored = cipher.Encode(password);
        EXPECT_EQ(stored.size(), 51u) << length;
        EXPECT_TRUE(std::regex_match(stored, shape)) << stored;
        EXPECT_EQ(cipher.Decode(stored), password);
    }
}

TEST(PasswordCipher, LongPasswordsUseALargerBlock) {
    CPasswordCipher cipher(PHRASE);
    for (std::size_t length : {24u, 100u, 250u}) {
        const std::string password(length, 'p');
        const std::string stored = cipher.Encode(password);
        // Salt, password and one zero byte, rounded up to a multiple of 8: length 24 gives 33 and
        // so 40, 100 gives 112, 250 gives 264.
        const std::size_t blockSize = (8 + length + 1 + 7) / 8 * 8;
        EXPECT_EQ(Unarmour(stored).size(), blockSize);
        // The + 1 keeps the line break of the last body line, which the pattern needs. Lines
        // before the last must be full at 64 characters.
        const std::string body = stored.substr(0, stored.rfind("\n=") + 1);
        EXPECT_TRUE(
            std::regex_match(body, std::regex("([A-Za-z0-9+/]{64}\n)*[A-Za-z0-9+/=]{4,64}\n")))
            << stored;
        EXPECT_EQ(cipher.Decode(stored), password);
    }
}

TEST(PasswordCipher, SkipsBlanksControlAndHighCharacters) {
    CPasswordCipher cipher(PHRASE);
    const std::string stored = cipher.Encode("pw");
    std::string noisy;
    for (char c : stored) {
        noisy += c;
        // The blanks separate the line break from the "=" of the checksum line, so a decoder that
        // looks for the two side by side in the raw text would miss it.
        noisy += (c == '\n') ? "\r\t " : "\xC3\xA9";
    }
    EXPECT_EQ(cipher.Decode(noisy), "pw");
}

TEST(PasswordCipher, UndecodableTextsGiveTheEmptyPassword) {
    const Bytes key = Md5(PHRASE);
    CPasswordCipher cipher(PHRASE);
    const std::string good = cipher.Encode("pw");
    std::string badChecksum = good;
    // The body line takes positions 0 to 44 and "=" is at 45, so 46 is the first checksum
    // character. The choice between A and B makes sure that it changes.
    badChecksum[46] = badChecksum[46] == 'A' ? 'B' : 'A';
    std::string badCharacter = good;
    badCharacter[10] = '*';
    std::string padInside = good;
    padInside[10] = '=';

    // Well armoured and of a valid size, but with no zero byte to end the password.
    const Bytes noZero = CfbEncrypt(key, Bytes(32, 'x'));
    // Where Armour builds the text the checksum is right, so the refusal must come from the length
    // or the missing zero byte. Position 45 is where the checksum line of a short text starts.
    const struct {
        const char* pszName;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"garbage", "!!!!\n=!!!!\n"},
        {"checksum differs", badChecksum},
        {"character outside radix-64", badCharacter},
        {"fill character inside", padInside},
        {"no checksum line", good.substr(0, 45)},
        {"checksum line only", good.substr(45)},
        {"fewer than 32 bytes", Armour(CfbEncrypt(key, PlainBlock("12345678", "pw", 24)))},
        {"not a multiple of 8", Armour(Bytes(36, 0))},
        {"no zero byte after byte 8", Armour(noZero)},
        {"truncated", good.substr(0, 30)},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(cipher.Decode(testCase.text), "") << testCase.pszName;
    }
}

TEST(PasswordCipher, AnotherKeyPhraseCannotReadTheText) {
    const std::string stored = CPasswordCipher(PHRASE).Encode("a rather long secret");
    // The checksum covers the encrypted bytes, so it still matches under a wrong key. The salt
    // varies from run to run and with it the garbage, so the test asks only for a different text.
    EXPECT_NE(CPasswordCipher("another phrase").Decode(stored), "a rather long secret");
}

TEST(PasswordCipher, TryDecodeTellsTheRightKeyFromOthers) {
    // "old secret" under one phrase, fixed so that the outcome under other keys is too.
    const std::string stored = "OGzDQGTFi2Tg00bIuckxV/+sRpmng0bFJUfQF8Ujvu4=\n=hMZq\n";
    EXPECT_EQ(CPasswordCipher("an old installation's key phrase").TryDecode(stored), "old secret");
    // One of these differs from the right phrase just by a blank at its end, so phrases must not
    // be trimmed. Where TryDecode reports no value, Decode gives an empty text.
    for (const char* pszPhrase : {"", "another phrase", "an old installation's key phrase ",
                                  "\x01\xff\x7f garbage", PHRASE}) {
        EXPECT_EQ(CPasswordCipher(pszPhrase).TryDecode(stored), std::nullopt) << pszPhrase;
        EXPECT_EQ(CPasswordCipher(pszPhrase).Decode(stored), "");
    }
    CPasswordCipher cipher(PHRASE);
    EXPECT_EQ(cipher.TryDecode(cipher.Encode("")), "");
    // A control character in the password must not be taken as a sign of a wrong key.
    EXPECT_EQ(cipher.TryDecode(cipher.Encode("tab\tinside")), "tab\tinside");
    EXPECT_EQ(cipher.TryDecode("no armour at all"), std::nullopt);
}

}  // namespace
