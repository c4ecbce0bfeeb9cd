// SPDX-License-Identifier: GPL-3.0-or-later
// The sender's parts and the date's moment, as the list and the terminal show them; the field
// values read without GMime exactly as with it.
#include "mail/header_fields.h"

#include "mail/mime_header_decoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SSenderCase {
    const char* from;
    const char* name;
    const char* address;
    const char* shown;
};

TEST(HeaderFieldsTest, SenderParts) {
    const SSenderCase cases[] = {
        {"Ann Example <ann@example.org>", "Ann Example", "ann@example.org", "Ann Example"},
        {"\"Doe, John\" <jd@example.org>", "Doe, John", "jd@example.org", "Doe, John"},
        {"J\xC3\xB6rg <j@example.org>", "J\xC3\xB6rg", "j@example.org", "J\xC3\xB6rg"},
        {"ann@example.org", "", "ann@example.org", "ann@example.org"},
        {"<ann@example.org>", "", "ann@example.org", "ann@example.org"},
        {"ann@example.org (Ann)", "Ann", "ann@example.org", "Ann"},
        {"No Author", "", "", "No Author"},
        {"", "", "", ""},
    };
    for (const SSenderCase& c : cases) {
        const SSenderParts parts = ParseSender(c.from);
        if (std::string(c.address).empty()) {
            // Without an address, whatever name the library reads is shown as such.
            EXPECT_EQ(SenderDisplayName(c.from), c.shown) << c.from;
            continue;
        }
        EXPECT_EQ(parts.strName, c.name) << c.from;
        EXPECT_EQ(parts.strAddress, c.address) << c.from;
        EXPECT_EQ(SenderDisplayName(c.from), c.shown) << c.from;
    }
}

struct SDateCase {
    const char* date;
    std::optional<std::string> iso;
};

TEST(HeaderFieldsTest, DatesReadAndWrittenInRfc3339) {
    const SDateCase cases[] = {
        {"Sun, 29 Sep 2024 21:13:14 +0530 (local)", "2024-09-29T21:13:14+05:30"},
        {"Mon, 1 Jan 2024 10:00:00 +0000", "2024-01-01T10:00:00Z"},
        {"Tue, 2 Jan 2024 08:05:09 -0800", "2024-01-02T08:05:09-08:00"},
        {"2 Jan 2024 08:05 GMT", "2024-01-02T08:05:00Z"},
        {"Fri, 31 Dec 1999 23:59:59 -0330", "1999-12-31T23:59:59-03:30"},
        {"No Date", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const SDateCase& c : cases) {
        const std::optional<SMailDate> date = ParseMailDate(c.date);
        ASSERT_EQ(date.has_value(), c.iso.has_value()) << c.date;
        if (date) {
            EXPECT_EQ(FormatRfc3339(*date), *c.iso) << c.date;
        }
    }
    const std::optional<SMailDate> moment = ParseMailDate("Sun, 29 Sep 2024 21:13:14 +0530");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->nUnixSeconds, 1727624594);
    EXPECT_EQ(moment->nOffsetMinutes, 330);
}

// The worker reads headers while the window reads dates: the library is made ready once,
// whichever thread comes first. Each test runs in a process of its own, so here the threads
// meet the library unprepared.
TEST(HeaderFieldsTest, ThreadsMayReadAtOnceFromTheStart) {
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&right, i] {
            const SHeaderFields fields =
                ParseHeaderFields("Subject: =?UTF-8?Q?n=C2=B0" + std::to_string(i) + "?=\r\n");
            const bool dated = ParseMailDate("Mon, 1 Jan 2024 10:00:00 +0000").has_value();
            if (fields.strSubject == "n\xC2\xB0" + std::to_string(i) && dated) {
                right.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(right.load(), 8);
}

// A value read without the module is the one GMime gives; what it cannot be sure of goes to
// GMime.
TEST(HeaderFieldsTest, PlainValuesReadAsTheLibraryReadsThem) {
    const struct {
        std::string raw;
        bool bPlain;
    } cases[] = {
        {" Hello world\r\n", true},
        {"\tTabbed\tinside \t\r\n", true},
        {"a  b   c\r\n", true},
        {"trailing   \n", true},
        {"no line end", true},
        {"", true},
        {" \r\n", true},
        {" \"Doe, John\" <jd@example.org> (work)\r\n", true},
        {" ends in ?= and = ?\r\n", true},
        {" =?UTF-8?Q?n=C2=B0?=\r\n", false},
        {" x=?y\r\n", false},
        {" folded\r\n more\r\n", false},
        {" folded\n\tmore\n", false},
        {" J\xC3\xB6rg\r\n", false},
        {" Latin \xE9\r\n", false},
        {" control\x01\r\n", false},
        {" delete\x7F\r\n", false},
        {" bare\rCR\r\n", false},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> plain = PlainFieldValue(c.raw);
        EXPECT_EQ(plain.has_value(), c.bPlain) << c.raw;
        if (plain) {
            EXPECT_EQ(*plain, MimeDecodeFieldValue(c.raw)) << c.raw;
        }
    }
}

// Every short value of the characters that matter to the library's reading (blanks, the
// parts of an encoded word, quotes, comments) with either line end: where it is read without
// the module, it is read the same.
TEST(HeaderFieldsTest, EveryShortPlainValueReadsAsWithTheLibrary) {
    const std::string alphabet = " \ta=?\"(\\";
    std::vector<std::string> values{""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& value : values) {
            if (value.size() + 1 == static_cast<std::size_t>(length)) {
                for (const char c : alphabet) {
                    longer.push_back(value + c);
                }
            }
        }
        values.insert(values.end(), longer.begin(), longer.end());
    }
    int nPlain = 0;
    for (const std::string& value : values) {
        for (const char* end : {"", "\n", "\r\n"}) {
            const std::string raw = value + end;
            if (const std::optional<std::string> plain = PlainFieldValue(raw)) {
                ++nPlain;
                ASSERT_EQ(*plain, MimeDecodeFieldValue(raw)) << "[" << raw << "]";
            }
        }
    }
    EXPECT_GT(nPlain, 1000);
}

}  // namespace
