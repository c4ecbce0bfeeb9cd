// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <QStringList>

#include <map>
#include <random>
#include <string>

#include "file_helpers.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

// Compares CIniDocument with QSettings, which serves as the reference for how a file is read.
// Reading tests give the same text to both and compare the resulting maps; writing tests change a
// value with Set, then check the exact text or let QSettings read the result back. CQtReader turns
// what QSettings finds into the same SIniValue map, and Reachable drops the keys that cannot be
// compared. PrintTo stays outside the unnamed namespace so that GoogleTest finds it by argument
// lookup and shows a value's kind and text in failures.
void PrintTo(const SIniValue& value, std::ostream* pOut) {
    // Indexed by the number behind kind, so the names must stand in the order of EKind's values.
    const char* kinds[] = {"TEXT", "LIST", "OTHER"};
    *pOut << kinds[static_cast<int>(value.kind)] << "(" << testing::PrintToString(value.text)
          << ")";
}

namespace {

using SValues = std::map<std::string, SIniValue>;

// QSettings lists keys such as "a//b" or "a/" but cannot look them up (it normalises the name
// asked for): no program reads them, so they are left out of the comparison.
SValues Reachable(SValues values) {
    // Drops "", "/a", "a/" and "a//b". The empty test comes first because front() and back() need
    // at least one character.
    std::erase_if(values, [](const auto& entry) {
        const std::string& key = entry.first;
        return key.empty() || key.front() == '/' || key.back() == '/' ||
               key.find("//") != std::string::npos;
    });
    return values;
}

// What QSettings itself reads from `text`, in the same terms.
class CQtReader {
public:
    SValues Read(const std::string& text) {
        // A new name each time: QSettings caches parsed files by name.
        const auto path = m_dir / ("file" + std::to_string(m_nFiles++) + ".ini");
        WriteWholeFile(path, text);
        QSettings settings(QString::fromStdString(path.string()), QSettings::IniFormat);
        SValues values;
        for (const QString& key : settings.allKeys()) {
            const QVariant value = settings.value(key);
            SIniValue read;
            // This branch sets no kind and relies on a new SIniValue starting as TEXT.
            if (value.typeId() == QMetaType::QString) {
                read.text = value.toString().toStdString();
            } else if (value.typeId() == QMetaType::QStringList) {
                read.kind = SIniValue::EKind::LIST;
                // A list is compared in its joined form, so the entries a and b become "a,b".
                read.text = value.toStringList().join(u',').toStdString();
            } else {
                // The text stays empty: for byte arrays, rectangles and the like, just the kind is
                // compared.
                read.kind = SIniValue::EKind::OTHER;
            }
            values[key.toStdString()] = read;
        }
        return values;
    }

private:
    CTempDir m_dir;
    int m_nFiles = 0;
};

// Files that show each rule of QSettings' reader.
const std::vector<std::string> READ_CASES = {
    ""s,
    "[Settings]\nPOP\\Server%20Name=pop.example.org\nPOP\\Port=110\n"s,
    "; a comment\n[Settings]\n  ; indented comment\nPOP\\Port = 110 ; after the value\n"s,
    "[Settings]\nno equals sign here\nPOP\\Port=1\n[unclosed\nx=2\n"s,
    "[Settings]\nlist=a, b ,c\nquoted=\"a, b\" , c\nempty=\nspaces=   padded   \n"s,
    "[Settings]\nq=\"multi\nline\" tail\nnext=1\n"s,
    "[Settings]\ncont=first\\\nsecond\nafter=2\n"s,
    "[Settings]\nesc=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\ \\q end\n"s,
    "[Settings]\nhex=\\x41\\x4a2 \\x\nocti=\\101\\0\\7777x\n"s,
    "[Settings]\nlatin1=Gr\xfc\xdf\xe9\nsplit=\xc3\"\"\xbc\n"s,
    "[Settings]\nnul=a\0b,c\0\nat=@@home\n"s,
    "[Settings]\nba=@ByteArray(abc)\ninv=@Invalid()\ns=@String(a,b)\nv=@Variant(\\0\\0\\0\\x7f)\n"s
    "r=@Rect(1 2 3 4)\nl=@x,y\nll=@@x,@@y\nodd=@Odd(1)\n"s,
    "\xef\xbb\xbf[General]\ntop=1\n[%General]\nk=2\n[general]\nagain=3\n"s,
    "[Settings]\nPOP\\Port=1\n[Settings\\POP]\nPort=2\n[Settings]\nPOP\\Port=3\n"s,
    "[Settings\\POP]\nPort=2\n[Settings]\nPOP\\Port=1\n"s,
    "[a%20b]\nk%41=1\n%U00e9=2\nx%zz=3\n%=4\nk%4=5\n[%U20AC]\nv=6\n"s,
    "[Settings]\r\nPOP\\Port=110\r\nq=\"x\r\ny\"\r\n\rlone=1\r"s,
    "[Settings]\n# hash\nk=v;w\n=novalue\n  [ spaced ] trailing\nk2 = \"\" \n"s,
    "[Settings]\nk=\"unterminated\nk2=1\n"s,
    "[Settings]\nk=trailing\\"s,
    "[Settings]\nk=a  \\\nk2=\t\"x\"\t\n"s,
    "top=1\n[S]\n[S]\nk=1\n"s,
    "[S]\nk=\\x\nk2=a\\x\nk3=\\0\nk4=\\x110000\n"s,
    "[S]\nk==\nk3=a=b\n\"q=k\"=1\n[S=x]\nk=1\n"s,
};

TEST(IniDocumentReading, ReadsAsQSettingsDoes) {
    CQtReader qt;
    for (const std::string& text : READ_CASES) {
        // Both sides are filtered alike, and EXPECT lets the remaining files run after a mismatch.
        EXPECT_EQ(Reachable(CIniDocument(text).Values()), Reachable(qt.Read(text)))
            << "file: " << text;
    }
}

// Texts made of the characters that matter to the reader, many times over.
std::string RandomText(std::mt19937& random) {
    static const std::string PIECES[] = {
        "[",  "]",    "[S]\n", "[S\\T]\n", "=",        "\n", "\r",  ";",  "\"", "\\",
        ",",  " ",    "\t",    "k",        "v",        "@",  "%",   "%4", "1",  "\\x4",
        "\0", "\xc3", "\xbc",  "\xff",     "@String(", ")",  "\\0", "#",  "%U", "a=b\n"};
    // Both bounds are inclusive, hence the - 1. A length of 0 is allowed too and gives an empty
    // file.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(PIECES) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::string text;
    for (int i = length(random); i > 0; --i) {
        const std::string& chosen = PIECES[piece(random)];
        // The piece written as "\0" became an empty string, because construction from a C string
        // stops at the first zero byte. It is turned back into one zero byte here.
        text += chosen.empty() ? std::string(1, '\0') : chosen;
    }
    return text;
}

TEST(IniDocumentReading, ReadsRandomFilesAsQSettingsDoes) {
    CQtReader qt;
    // A fixed seed gives the same files on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(20250104);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = RandomText(random);
        ASSERT_EQ(Reachable(CIniDocument(text).Values()), Reachable(qt.Read(text)))
            << "file: " << text;
    }
}

TEST(IniDocumentWriting, AChangeToARandomFileChangesThatValueAlone) {
    CQtReader qt;
    std::mt19937 random(4711);
    int nChanged = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string text = RandomText(random);
        CIniDocument document(text);
        // Taken before the change, so that it still holds what the other keys must read as
        // afterwards.
        SValues expected = document.Values();
        // "S/k" may already be in the file, as the pieces include "[S]\n", "k" and "=", so its
        // value is replaced or added. No pieces spell "Settings", so the other key is a new one.
        const std::string key = i % 2 == 0 ? "S/k" : "Settings/POP/Port";
        // The value has a comma, a space and quotes, so it must be written in a form that keeps it
        // one text: a bare comma would make it a list. On refusal the document must be left byte
        // for byte as it was.
        if (!document.Set(key, IniTextOf("v, \"1\""))) {
            EXPECT_EQ(document.Text(), text);
            continue;
        }
        ++nChanged;
        expected[key] = SIniValue{SIniValue::EKind::TEXT, "v, \"1\""};
        // QSettings does the reading, not the document's own parser, and the whole map is
        // compared, so damage to a neighbouring key shows as well.
        ASSERT_EQ(Reachable(qt.Read(document.Text())), Reachable(expected))
            << "file: " << text << "\nchanged: " << document.Text();
    }
    // Only files with a quote left open refuse.
    EXPECT_GT(nChanged, 1000);
}

TEST(IniDocumentWriting, AQuoteLeftOpenToTheEndRefusesWhatWouldBeSwallowed) {
    // The open quote makes the rest of the file one value: a new key goes before it.
    CIniDocument before("[Settings]\nPOP\\Login=\"open\nstill open\n");
    EXPECT_TRUE(before.Set("Settings/POP/Port", IniTextOf(110)));
    EXPECT_EQ(before.Text(), "[Settings]\nPOP\\Port=110\nPOP\\Login=\"open\nstill open\n");
    // Left open in the header, it swallows whatever is added anywhere.
    const std::string text = "[Settings] \"open\nPOP\\Login=1\n";
    CIniDocument document(text);
    EXPECT_FALSE(document.Set("Settings/POP/Port", IniTextOf(110)));
    EXPECT_EQ(document.Text(), text);
}

TEST(IniDocumentReading, NamesTheLinesThatCannotBeParsed) {
    const CIniDocument document(
        "; fine\n[Settings]\nno equals\nk=1\n[unclosed\n\n\"quoted\nstill\"\nok=2\n");
    EXPECT_EQ(document.UnparsedLines(), (std::vector<std::size_t>{3, 5, 7}));
    EXPECT_TRUE(CIniDocument("[S]\n;c\n\nk=v\n").UnparsedLines().empty());
}

// A hand-written file with everything a parser might lose.
const std::string HAND_WRITTEN =
    "; Larkbell settings, edited by hand\n"
    "\n"
    "[Settings]\n"
    "POP\\Server%20Name = pop.example.org   ; the ISP\n"
    "this line has no equals sign\n"
    "POP\\CA%20File=/home/j\xf6rg/ca.pem\n"
    "POP\\Login=a,b\0c\n"
    "\n"
    "[Somebody Else]\n"
    "colour=\"blue, green\"\n"s;

TEST(IniDocumentWriting, AChangedValueChangesOnlyItsPlaceInItsLine) {
    CIniDocument document(HAND_WRITTEN);
    document.Set("Settings/POP/Server Name", IniTextOf("mail.example.net"));
    std::string expected = HAND_WRITTEN;
    // 15 is the length of "pop.example.org". The spaces round the equals sign and the comment
    // after the value stay as they were.
    expected.replace(expected.find("pop.example.org"), 15, "mail.example.net");
    EXPECT_EQ(document.Text(), expected);
    document.Set("Settings/POP/Login", IniTextOf("x"));
    // The s suffix keeps the zero byte in the search text; the value is five bytes long with it.
    expected.replace(expected.find("a,b\0c"s), 5, "x");
    EXPECT_EQ(document.Text(), expected);
}

TEST(IniDocumentWriting, ANewValueIsALineOfItsOwn) {
    CIniDocument document(HAND_WRITTEN);
    document.Set("Settings/POP/Port", IniTextOf(995));
    std::string expected = HAND_WRITTEN;
    // The + 1 steps past the newline that ends the Login line, so the new line comes after the
    // section's last entry and before the blank line.
    expected.insert(expected.find("\n\n[Somebody") + 1, "POP\\Port=995\n");
    EXPECT_EQ(document.Text(), expected);
    document.Set("Settings_7/Checking/Auto Notify", IniTextOf(1));
    // No section fits this key, so one is added at the end after a blank line. The first part of
    // the key names the section, the later slash becomes a backslash and the space becomes %20.
    expected += "\n[Settings_7]\nChecking\\Auto%20Notify=1\n";
    EXPECT_EQ(document.Text(), expected);
    // The value of the longest section that holds part of its key.
    CIniDocument sections("[Settings]\na=1\n[Settings\\POP]\nb=2\n[Other]\n");
    sections.Set("Settings/POP/Port", IniTextOf(110));
    EXPECT_EQ(sections.Text(), "[Settings]\na=1\n[Settings\\POP]\nb=2\nPort=110\n[Other]\n");
    CIniDocument unterminated("[Settings]\na=1");
    unterminated.Set("Settings/b", IniTextOf(2));
    // The last line had no line break, so it gets one before the new line follows.
    EXPECT_EQ(unterminated.Text(), "[Settings]\na=1\nb=2\n");
    CIniDocument crlf("[Settings]\r\na=1\r\n");
    crlf.Set("Settings/b", IniTextOf(2));
    // The added line takes over the file's own \r\n ending.
    EXPECT_EQ(crlf.Text(), "[Settings]\r\na=1\r\nb=2\r\n");
}

TEST(IniDocumentWriting, TheValueQSettingsReadsIsTheOneChanged) {
    // The first occurrence is shadowed: QSettings reads the later section.
    CIniDocument document("[Settings\\POP]\nPort=2\n[Settings]\nPOP\\Port=1\n");
    document.Set("Settings/POP/Port", IniTextOf(3));
    EXPECT_EQ(document.Text(), "[Settings\\POP]\nPort=3\n[Settings]\nPOP\\Port=1\n");
}

TEST(IniDocumentWriting, EveryTextReadsBackAsWritten) {
    CQtReader qt;
    // Texts that could be mistaken for something else: lists, "@" forms, comments, quotes and
    // escapes. Literals are split where the next character would join an escape, as "\0" followed
    // by "1" would otherwise be read as the single byte \01.
    std::vector<std::string> texts = {"",
                                      "plain",
                                      " leading and trailing ",
                                      "a,b",
                                      "a;b=c",
                                      "@home",
                                      "@@twice",
                                      "@ByteArray(x)",
                                      "@Invalid()",
                                      "nul\0after,comma"s,
                                      "\0"
                                      "1"s,
                                      "tab\there\nnewline\r\x01\x1f"
                                      "f",
                                      "quote\" and back\\slash",
                                      "J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x93\xa7",
                                      "116,77,205,81",
                                      "\"quoted\"",
                                      "trailing backslash\\"};
    std::mt19937 random(7);
    // Staying below 128 keeps each random text valid UTF-8, so the trip through QString cannot
    // alter it.
    std::uniform_int_distribution<int> byte(0, 127);
    for (int i = 0; i < 300; ++i) {
        std::string text;
        // Lengths run from 0 to 11, and 300 rounds give 25 texts of each length.
        for (int n = i % 12; n > 0; --n) {
            text += static_cast<char>(byte(random));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        CIniDocument document(HAND_WRITTEN);
        // Login is already in the file and New is not, so each text goes through both replacing a
        // value and adding a line.
        document.Set("Settings/POP/Login", IniTextOf(text));
        document.Set("Settings/POP/New", IniTextOf(text));
        const SValues values = qt.Read(document.Text());
        // The kind must be TEXT even for "116,77,205,81" or "@Invalid()", which would read as a
        // list or another type if written bare.
        const SIniValue expected{SIniValue::EKind::TEXT, text};
        EXPECT_EQ(values.at("Settings/POP/Login"), expected) << document.Text();
        EXPECT_EQ(values.at("Settings/POP/New"), expected) << document.Text();
        // The document's own parser must also agree with QSettings on the whole file just written,
        // untouched entries included.
        EXPECT_EQ(CIniDocument(document.Text()).Values(), values);
    }
}

}  // namespace
