// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 2047 encoded words in an unfolded header value, decoded to UTF-8. Our own reading, in
// front of GMime's: GMime 3.2.13 (Debian 12) stops at the first B word that ends in "="
// padding when more words follow, drops the last bits of a B word without padding, and
// converts each word's bytes alone, which splits a character that a mail program spread over
// two words (ISO-2022-JP's shifts, a UTF-8 sequence). Here adjacent words of one charset are
// joined as bytes before they are converted, and each word's base64 is read up to its last
// whole byte. Pure functions: the charset conversion is handed in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Converts `bytes` in the charset named `charset` (as the word spells it, RFC 2231 language
// removed) to UTF-8; nothing when the charset is unknown.
using CharsetToUtf8 =
    std::function<std::optional<std::string>(std::string_view charset, std::string_view bytes)>;

// Text that declares no charset: itself when it is valid UTF-8, else read as Latin-1 (which
// takes any byte).
std::string UndeclaredTextToUtf8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The bytes of a B word's text: the base64 alphabet read up to "=" or the end, the bits of
// an incomplete last byte dropped, anything outside the alphabet skipped.
std::string DecodeBWord(std::string_view text);

// The bytes of a Q word's text: "_" is a space, "=XY" the byte of two hex digits; anything
// else, a broken "=" included, as it stands.
std::string DecodeQWord(std::string_view text);

// `text` with every encoded word ("=?charset?B?...?=", "=?charset*lang?Q?...?=", case of B
// and Q free) decoded: the white space between two encoded words dropped, adjacent words of
// the same charset converted together, a word of an unknown charset read as undeclared text,
// and the text outside the words read as undeclared text. Something that only looks like the
// start of a word stays as it is.
std::string DecodeEncodedWords(std::string_view text, const CharsetToUtf8& convert);
