// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

namespace {

// The characters QSettings' line reader treats apart.
bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}
bool IsSpecial(char ch) {
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

// One logical line as QSettings reads it: it may run over several lines inside quotes or
// after a backslash, and ends before a ";" outside quotes. Comment lines are skipped.
struct SLine {
    std::size_t start = 0;
    std::size_t length = 0;
    std::ptrdiff_t equalsPos = -1;  // in the whole text
};

bool ReadLine(std::string_view data, std::size_t& pos, SLine& line) {
    const std::size_t size = data.size();
    bool bInQuotes = false;
    line.equalsPos = -1;
    line.start = pos;
    while (line.start < size && IsSpace(data[line.start])) {
        ++line.start;
    }
    std::size_t i = line.start;
    while (i < size) {
        char ch = data[i];
        while (!IsSpecial(ch)) {
            if (++i == size) {
                goto done;
            }
            ch = data[i];
        }
        ++i;
        if (ch == '=') {
            if (!bInQuotes && line.equalsPos == -1) {
                line.equalsPos = static_cast<std::ptrdiff_t>(i - 1);
            }
        } else if (ch == '\n' || ch == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!bInQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++i;
                    }
                }
            }
        } else if (ch == '"') {
            bInQuotes = !bInQuotes;
        } else {  // ';'
            if (i == line.start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') {
                    ++i;
                }
                while (i < size && IsSpace(data[i])) {
                    ++i;
                }
                line.start = i;
            } else if (!bInQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

// A key or section name: UTF-8 with "%XX" and "%UXXXX" escapes, "\" for "/".
QString UnescapedKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    qsizetype i = 0;
    while (i < size) {
        char16_t ch = decoded.at(i).unicode();
        if (ch == '\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != '%' || i == size - 1) {
            result += QChar(ch);
            ++i;
            continue;
        }
        qsizetype firstDigit = i + 1;
        qsizetype nDigits = 2;
        if (decoded.at(i + 1) == u'U') {
            ++firstDigit;
            nDigits = 4;
        }
        if (firstDigit + nDigits > size) {
            result += u'%';
            ++i;
            continue;
        }
        bool bOk = false;
        ch = QStringView(decoded).mid(firstDigit, nDigits).toUShort(&bOk, 16);
        if (!bOk) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(ch);
        i = firstDigit + nDigits;
    }
    return result;
}

void ChopTrailingSpaces(QString& text, qsizetype limit) {
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == u' ' || text.at(n) == u'\t')) {
        text.truncate(n--);
    }
}

bool IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

int HexValue(char ch) {
    return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

// The escapes QSettings knows after a backslash, besides x, octal digits and line ends.
char SimpleEscape(char ch) {
    static constexpr char ESCAPES[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    for (const auto& escape : ESCAPES) {
        if (ch == escape[0]) {
            return escape[1];
        }
    }
    return 0;
}

// A value's text: unquoted and unescaped; a comma outside quotes makes it a list.
struct SUnescaped {
    bool bList = false;
    QString text;
    QStringList list;
};

// Reads the escape after a backslash at `i` (just past the backslash) into `result`.
void ReadEscape(QByteArrayView str, qsizetype& i, QString& result) {
    const qsizetype size = str.size();
    const char ch = str[i++];
    if (const char simple = SimpleEscape(ch); simple != 0) {
        result += QLatin1Char(simple);
        return;
    }
    if (ch == 'x') {
        if (i >= size || !IsHexDigit(str[i])) {
            return;
        }
        char32_t value = 0;
        while (i < size && IsHexDigit(str[i])) {
            value = (value << 4) + static_cast<char32_t>(HexValue(str[i++]));
        }
        result += QChar(static_cast<char16_t>(value));
        return;
    }
    if (ch >= '0' && ch <= '7') {
        char32_t value = static_cast<char32_t>(ch - '0');
        while (i < size && str[i] >= '0' && str[i] <= '7') {
            value = (value << 3) + static_cast<char32_t>(str[i++] - '0');
        }
        result += QChar(static_cast<char16_t>(value));
        return;
    }
    if ((ch == '\n' || ch == '\r') && i < size) {
        const char next = str[i];
        if ((next == '\n' || next == '\r') && next != ch) {
            ++i;
        }
    }
    // Any other character after a backslash is dropped with it.
}

SUnescaped UnescapedValue(QByteArrayView str) {
    SUnescaped value;
    QString& text = value.text;
    bool bInQuotes = false;
    bool bQuoted = false;
    qsizetype i = 0;
    const qsizetype size = str.size();
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    auto skipSpaces = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t')) {
            ++i;
        }
    };
    skipSpaces();
    qsizetype chopLimit = 0;
    while (i < size) {
        const char ch = str[i];
        if (ch == '\\') {
            ++i;
            if (i >= size) {
                // A backslash at the very end: QSettings stops here, spaces and all.
                bQuoted = true;
                break;
            }
            ReadEscape(str, i, text);
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            bQuoted = true;
            bInQuotes = !bInQuotes;
            if (!bInQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !bInQuotes) {
            if (!bQuoted) {
                ChopTrailingSpaces(text, chopLimit);
            }
            value.bList = true;
            value.list.append(text);
            text.clear();
            bQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',') {
                ++j;
            }
            text += fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!bQuoted) {
        ChopTrailingSpaces(text, chopLimit);
    }
    if (value.bList) {
        value.list.append(text);
    }
    return value;
}

// What QSettings makes of one unescaped text: "@" forms other than "@@" are not texts.
bool IsPlainText(const QString& text) {
    if (!text.startsWith(u'@')) {
        return true;
    }
    if (text.endsWith(u')')) {
        for (const char* pszForm :
             {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (text.startsWith(QLatin1String(pszForm))) {
                return false;
            }
        }
        if (text == QLatin1String("@Invalid()")) {
            return false;
        }
    }
    return true;
}

QString TextOf(const QString& text) {
    if (text.startsWith(QLatin1String("@String(")) && text.endsWith(u')')) {
        return text.sliced(8).chopped(1);
    }
    return text.startsWith(QLatin1String("@@")) ? text.sliced(1) : text;
}

SIniValue ValueOf(QByteArrayView fileText) {
    const SUnescaped unescaped = UnescapedValue(fileText);
    SIniValue value;
    if (!unescaped.bList) {
        value.kind = IsPlainText(unescaped.text) ? SIniValue::EKind::TEXT : SIniValue::EKind::OTHER;
        if (value.kind == SIniValue::EKind::TEXT) {
            value.text = TextOf(unescaped.text).toStdString();
        }
        return value;
    }
    // A list with an item in an "@" form other than "@@" is a list of variants.
    QStringList items = unescaped.list;
    for (QString& item : items) {
        if (item.startsWith(u'@')) {
            if (item.size() < 2 || item.at(1) != u'@') {
                value.kind = SIniValue::EKind::OTHER;
                return value;
            }
            item.remove(0, 1);
        }
    }
    value.kind = SIniValue::EKind::LIST;
    value.text = items.join(u',').toStdString();
    return value;
}

// The section a header names: "Settings/" for "[Settings]", "" for "[General]".
QString SectionOf(QByteArrayView header) {
    qsizetype end = header.indexOf(']');
    if (end < 0) {
        end = header.size();
    }
    const QByteArrayView name = header.first(end).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
        return QString();
    }
    if (name.compare("%general", Qt::CaseInsensitive) == 0) {
        return QString::fromLatin1(name.sliced(1)) + u'/';
    }
    return UnescapedKey(name) + u'/';
}

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// A key or section name as QSettings writes it.
std::string EscapedKey(const QString& key) {
    std::string result;
    for (const QChar qch : key) {
        unsigned ch = qch.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.') {
            result += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += HEX_DIGITS[ch / 16];
            result += HEX_DIGITS[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                result += HEX_DIGITS[(ch >> shift) & 0xF];
            }
        }
    }
    return result;
}

// The number of the line at a position, for positions that only grow.
class CLineCounter {
public:
    explicit CLineCounter(const std::string& text) : m_text(text) {}
    std::size_t At(std::size_t pos) {
        m_nLine += static_cast<std::size_t>(
            std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_nPos),
                       m_text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
        m_nPos = pos;
        return m_nLine;
    }

private:
    const std::string& m_text;
    std::size_t m_nPos = 0;
    std::size_t m_nLine = 1;
};

// The position just past the end of the line holding `pos`.
std::size_t PastLineEnd(const std::string& text, std::size_t pos) {
    const std::size_t end = text.find('\n', pos);
    return end == std::string::npos ? text.size() : end + 1;
}

}  // namespace

CIniDocument::CIniDocument(std::string text) : m_text(std::move(text)) {
    Parse();
}

void CIniDocument::Parse() {
    m_values.clear();
    m_places.clear();
    m_sections.clear();
    m_unparsed.clear();
    const QByteArrayView data(m_text.data(), static_cast<qsizetype>(m_text.size()));
    std::size_t pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QString section;
    m_sections[std::string()] = SSection{pos, true, pos, true};
    std::size_t order = 0;
    SLine line;
    CLineCounter lines(m_text);
    auto noteUnparsed = [&](std::size_t at) {
        const std::size_t number = lines.At(at);
        if (m_unparsed.empty() || m_unparsed.back() != number) {
            m_unparsed.push_back(number);
        }
    };
    while (ReadLine(m_text, pos, line)) {
        const QByteArrayView text =
            data.sliced(static_cast<qsizetype>(line.start), static_cast<qsizetype>(line.length));
        const std::size_t lineEnd = line.start + line.length;
        if (text.startsWith('[')) {
            if (text.indexOf(']') < 0) {
                noteUnparsed(line.start);
            }
            section = SectionOf(text);
            const std::size_t after = PastLineEnd(m_text, lineEnd);
            const bool bEndsLine = after > 0 && m_text[after - 1] == '\n';
            m_sections[section.toStdString()] = SSection{after, bEndsLine, after, bEndsLine};
            continue;
        }
        SSection& current = m_sections[section.toStdString()];
        current.insertAt = PastLineEnd(m_text, lineEnd);
        current.bEndsLine = m_text[current.insertAt - 1] == '\n';
        if (line.equalsPos < 0) {
            if (!text.startsWith(';')) {
                noteUnparsed(line.start);
            }
            continue;
        }
        const std::size_t equals = static_cast<std::size_t>(line.equalsPos);
        const QByteArrayView keyText = data.sliced(static_cast<qsizetype>(line.start),
                                                   static_cast<qsizetype>(equals - line.start))
                                           .trimmed();
        const std::string key = (section + UnescapedKey(keyText)).toStdString();
        SPlace place{equals + 1, lineEnd, section.toStdString(), order++};
        const auto it = m_places.find(key);
        // QSettings reads the sections in the order of their names, a section's lines in
        // the order of the file, and the last value read wins.
        const QString placeSection = QString::fromStdString(place.section);
        if (it != m_places.end() &&
            std::make_tuple(placeSection, place.order) <
                std::make_tuple(QString::fromStdString(it->second.section), it->second.order)) {
            continue;
        }
        m_values[key] = ValueOf(data.sliced(static_cast<qsizetype>(equals + 1),
                                            static_cast<qsizetype>(lineEnd - equals - 1)));
        m_places[key] = std::move(place);
    }
}

bool CIniDocument::Set(const std::string& key, const std::string& fileText) {
    std::map<std::string, SIniValue> expected = m_values;
    expected[key] =
        ValueOf(QByteArrayView(fileText.data(), static_cast<qsizetype>(fileText.size())));
    const std::string original = m_text;
    // The first place where the value reads back and every other value stays as it was: a
    // line of the file that is not what it seems (an open quote running to the end, a lone
    // CR as line end) must not swallow the new line or be changed by it.
    for (std::string& candidate : Candidates(key, fileText)) {
        m_text = std::move(candidate);
        Parse();
        if (m_values == expected) {
            return true;
        }
    }
    m_text = original;
    Parse();
    return false;
}

std::vector<std::string> CIniDocument::Candidates(const std::string& key,
                                                  const std::string& fileText) const {
    std::vector<std::string> candidates;
    if (const auto it = m_places.find(key); it != m_places.end()) {
        // Spaces around the value, as a hand-written line may have them, stay.
        std::size_t begin = it->second.valueBegin;
        std::size_t end = it->second.valueEnd;
        while (begin < end && (m_text[begin] == ' ' || m_text[begin] == '\t')) {
            ++begin;
        }
        while (end > begin && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) {
            --end;
        }
        candidates.push_back(m_text);
        candidates.back().replace(begin, end - begin, fileText);
        return candidates;
    }
    const std::string lineEnd = m_text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // The section that holds the longest part of the key, "" (before every section) only for
    // a key without one.
    std::string section;
    for (const auto& [name, place] : m_sections) {
        const bool bFits = !name.empty() && name.size() < key.size() && key.starts_with(name);
        if (bFits && name.size() > section.size()) {
            section = name;
        }
    }
    const bool bTopLevel = key.find('/') == std::string::npos;
    if (!section.empty() || bTopLevel) {
        const SSection& place = m_sections.at(section);
        const std::string line = EscapedKey(QString::fromStdString(key.substr(section.size()))) +
                                 "=" + fileText + lineEnd;
        // After the section's last line, else right after its header.
        for (const auto& [at, bEndsLine] : {std::pair{place.insertAt, place.bEndsLine},
                                            std::pair{place.headerEnd, place.bHeaderEndsLine}}) {
            candidates.push_back(m_text);
            candidates.back().insert(at, (bEndsLine ? "" : lineEnd) + line);
        }
    }
    if (!bTopLevel) {
        const QString qKey = QString::fromStdString(key);
        const qsizetype slash = qKey.indexOf(u'/');
        std::string added;
        if (!m_text.empty() && m_text.back() != '\n') {
            added += lineEnd;
        }
        if (!m_text.empty()) {
            added += lineEnd;
        }
        added += "[" + EscapedKey(qKey.first(slash)) + "]" + lineEnd +
                 EscapedKey(qKey.sliced(slash + 1)) + "=" + fileText + lineEnd;
        candidates.push_back(m_text + added);
    }
    return candidates;
}

std::string IniTextOf(std::int32_t nValue) {
    return std::to_string(nValue);
}

std::string IniTextOf(const std::string& utf8Text) {
    QString text = QString::fromStdString(utf8Text);
    if (text.contains(QChar::Null)) {
        text = QLatin1String("@String(") + text + u')';
    } else if (text.startsWith(u'@')) {
        text.prepend(u'@');
    }
    std::string result;
    bool bNeedsQuotes = false;
    bool bEscapeNextIfDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qch : text) {
        const unsigned ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=') {
            bNeedsQuotes = true;
        }
        if (bEscapeNextIfDigit && ch < 0x80 && IsHexDigit(static_cast<char>(ch))) {
            result += "\\x" + QByteArray::number(ch, 16).toStdString();
            continue;
        }
        bEscapeNextIfDigit = false;
        switch (ch) {
            case '\0':
                result += "\\0";
                bEscapeNextIfDigit = true;
                break;
            case '\a':
                result += "\\a";
                break;
            case '\b':
                result += "\\b";
                break;
            case '\f':
                result += "\\f";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '\t':
                result += "\\t";
                break;
            case '\v':
                result += "\\v";
                break;
            case '"':
            case '\\':
                result += '\\';
                result += static_cast<char>(ch);
                break;
            default:
                if (ch <= 0x1F) {
                    result += "\\x" + QByteArray::number(ch, 16).toStdString();
                    bEscapeNextIfDigit = true;
                } else {
                    result += QByteArray(toUtf8(QStringView(&qch, 1))).toStdString();
                }
        }
    }
    if (bNeedsQuotes || (!result.empty() && (result.front() == ' ' || result.back() == ' '))) {
        result = "\"" + result + "\"";
    }
    return result;
}
