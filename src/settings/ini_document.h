// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file in QSettings' INI format, kept as the text it is. Values read exactly as
// QSettings reads them, so files written by hand, by the earlier program and by this one read
// the same; a change replaces or adds only the line of the value it changes, so comments,
// blank lines, unknown sections and keys, lines that cannot be parsed and values in any
// encoding stay byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A value as QSettings gives it.
struct SIniValue {
    enum class EKind {
        TEXT,   // a text (QString)
        LIST,   // a list of texts (QStringList), from commas outside quotes
        OTHER,  // anything else: a byte array, a rectangle, a variant, an invalid value
    };
    EKind kind = EKind::TEXT;
    std::string text;  // TEXT: the text as UTF-8; LIST: the items joined with commas

    bool operator==(const SIniValue&) const = default;
};

class CIniDocument {
public:
    // Parses `text`; never fails: what cannot be parsed is kept and listed.
    explicit CIniDocument(std::string text = std::string());

    const std::string& Text() const { return m_text; }

    // Every value by its QSettings key ("Settings/POP/Server Name"); where a key appears more
    // than once, the one QSettings takes.
    const std::map<std::string, SIniValue>& Values() const { return m_values; }

    // The numbers (from 1) of the lines that QSettings cannot parse and skips: a line that is
    // neither a section, a key with "=", a comment nor blank. In file order, each once.
    const std::vector<std::size_t>& UnparsedLines() const { return m_unparsed; }

    // Gives `key` the value whose text in the file is `fileText` (see IniTextOf): the value
    // part of its line is replaced when the key is there (the key is written as it stands);
    // otherwise a line is added after the last line of the section that holds the longest
    // part of the key (or right after its header), or in a new section at the end. Every other
    // byte stays. Only a change after which the value reads back and every other value reads
    // as before is kept; false, with nothing changed, when there is none (a quote left open
    // to the end of the file swallows whatever is added).
    bool Set(const std::string& key, const std::string& fileText);

private:
    void Parse();
    // The texts that Set tries, best first.
    std::vector<std::string> Candidates(const std::string& key, const std::string& fileText) const;

    // Where a key's value stands in m_text, and which occurrence QSettings takes.
    struct SPlace {
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
        std::string section;  // as QSettings orders sections
        std::size_t order = 0;
    };
    // Where the lines of a section end: the last occurrence of its header.
    struct SSection {
        std::size_t insertAt = 0;
        bool bEndsLine = true;      // whether m_text has a line end just before insertAt
        std::size_t headerEnd = 0;  // just past the header's line
        bool bHeaderEndsLine = true;
    };

    std::string m_text;
    std::map<std::string, SIniValue> m_values;
    std::map<std::string, SPlace> m_places;
    std::map<std::string, SSection> m_sections;  // by name with its "/" ("" for General)
    std::vector<std::size_t> m_unparsed;
};

// The text of a value in the file, as QSettings writes it: for a text, escaped and quoted
// where needed ("@" doubled in front, a NUL wrapped in @String()); for an integer, decimal.
std::string IniTextOf(const std::string& utf8Text);
std::string IniTextOf(std::int32_t nValue);
