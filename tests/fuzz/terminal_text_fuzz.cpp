// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the server printed on a terminal and as JSON: the terminal escaping can be undone
// exactly and leaves no control character; the JSON string always parses, to the text itself
// when the text is valid UTF-8.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/terminal_text.h"

namespace {

std::optional<std::uint32_t> HexValue(std::string_view digits) {
    std::uint32_t value = 0;
    for (const char ch : digits) {
        const bool bDigit = ch >= '0' && ch <= '9';
        const bool bLetter = ch >= 'a' && ch <= 'f';
        if (!bDigit && !bLetter) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(bDigit ? ch - '0' : ch - 'a' + 10);
    }
    return value;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
    if (codePoint < 0x80) {
        out += byte(codePoint);
    } else if (codePoint < 0x800) {
        out += byte(0xC0 | (codePoint >> 6));
        out += byte(0x80 | (codePoint & 0x3F));
    } else {
        out += byte(0xE0 | (codePoint >> 12));
        out += byte(0x80 | ((codePoint >> 6) & 0x3F));
        out += byte(0x80 | (codePoint & 0x3F));
    }
}

// The bytes an escaped text stands for: "\\", "\t", "\n", "\r", "\xNN" (a byte) and
// "\uNNNN" (a code point, in UTF-8) undone; nullopt for any other backslash.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (rest.empty()) {
            return std::nullopt;
        }
        const char kind = rest[0];
        const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 0;
        if (digits > 0) {
            const auto value = HexValue(rest.substr(1, digits));
            if (!value || rest.size() < digits + 1) {
                return std::nullopt;
            }
            if (kind == 'x') {
                out += static_cast<char>(*value);
            } else {
                AppendUtf8(out, *value);
            }
            i += digits + 1;
            continue;
        }
        const std::string_view simple = "\\\\t\tn\nr\r";
        const std::size_t at = simple.find(kind);
        if (at == std::string_view::npos || at % 2 != 0) {
            return std::nullopt;
        }
        out += simple[at + 1];
        i += 1;
    }
    return out;
}

// No C0 control or DEL byte, and no C1 control in UTF-8 (C2 80 to C2 9F).
bool HasNoControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        const bool bC1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (bC1) {
            return false;
        }
    }
    return true;
}

void CheckTerminalEscaping(std::string_view bytes) {
    const std::string escaped = EscapeTerminalText(bytes);
    FuzzRequire(HasNoControl(escaped), "the escaped text holds no control character");
    FuzzRequire(QString::fromUtf8(escaped).toStdString() == escaped,
                "the escaped text is valid UTF-8");
    const auto undone = Unescaped(escaped);
    FuzzRequire(undone.has_value() && *undone == bytes, "the escaping is undone exactly");
}

void CheckJson(std::string_view bytes) {
    const std::string literal = JsonString(bytes);
    FuzzRequire(HasNoControl(literal), "the JSON string holds no control character");
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString("[" + literal + "]"), &error);
    FuzzRequire(error.error == QJsonParseError::NoError && document.isArray(),
                "the JSON string parses");
    const QString parsed = document.array().at(0).toString();
    // Valid UTF-8 is exactly the text that a conversion to UTF-16 and back leaves unchanged.
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (text.toStdString() == bytes) {
        FuzzRequire(parsed == text, "the JSON string of valid UTF-8 parses to the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckTerminalEscaping(bytes);
    CheckJson(bytes);
    return 0;
}
