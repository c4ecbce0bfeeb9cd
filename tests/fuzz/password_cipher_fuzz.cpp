// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of passwords: any password decodes to what was encoded, and any stored
// text, however damaged, decodes to a password that survives being stored again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "settings/password_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const CPasswordCipher cipher(input.ConsumeRandomLengthString(40));
    const std::string text = input.ConsumeRemainingBytesAsString();

    // Passwords hold no control character but TAB (nor DEL): that is how a wrong key is told
    // from the right one. Every other text is one.
    std::string password;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 0x20 && byte != 0x7f) || ch == '\t') {
            password += ch;
        }
    }
    const std::string stored = cipher.Encode(password);
    FuzzRequire(!stored.empty(), "encoding gives a stored text");
    FuzzRequire(cipher.Decode(stored) == password, "a stored password decodes to itself");

    const std::string decoded = cipher.Decode(text);
    FuzzRequire(decoded.find('\0') == std::string::npos, "a decoded password holds no NUL");
    FuzzRequire(cipher.Decode(cipher.Encode(decoded)) == decoded,
                "a decoded password survives being stored again");
    return 0;
}
