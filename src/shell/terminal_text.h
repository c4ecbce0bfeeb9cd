// SPDX-License-Identifier: GPL-3.0-or-later
// Printing text that came from the mail server, which anyone who can send mail controls, on a
// terminal or into a machine-read format without letting it drive the terminal or break the
// format.
#pragma once

#include <string>
#include <string_view>

// `bytes` made harmless for a terminal, one line, no tabs. Printable UTF-8 passes unchanged;
// a backslash becomes "\\"; tab, line feed and carriage return become "\t", "\n", "\r"; every
// other C0 control and DEL becomes "\xNN" (so an escape sequence loses its ESC); the C1
// controls U+0080 to U+009F become "\u0080" to "\u009f", and so do the bidirectional controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the line and paragraph
// separators (U+2028, U+2029); each byte that is not part of valid
// UTF-8 (stray, truncated, overlong, surrogate or beyond U+10FFFF) becomes "\xNN".
std::string EscapeTerminalText(std::string_view bytes);

// EscapeTerminalText(bytes) appended to `out`.
void AppendTerminalText(std::string& out, std::string_view bytes);

// `bytes` as a JSON string literal, quotes included: '"' and '\' escaped, every C0 control,
// DEL and C1 control as a \u escape (\n, \r, \t, \b, \f in their short forms), the
// bidirectional controls and U+2028, U+2029 as \u escapes as in EscapeTerminalText, and each byte
// that is not part of valid UTF-8 replaced by U+FFFD, so the result is always valid JSON.
std::string JsonString(std::string_view bytes);
