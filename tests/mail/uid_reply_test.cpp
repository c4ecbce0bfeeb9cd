// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/uid_reply.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct SListingCase {
    const char* name;
    std::string listing;
    int count;
    std::optional<std::vector<std::string>> expected;
};

using Ids = std::vector<std::string>;

const SListingCase LISTING_CASES[] = {
    {"InServerOrder", "+OK\r\n1 aa\r\n2 bb\r\n3 cc\r\n.\r\n", 3, Ids{"aa", "bb", "cc"}},
    {"OutOfOrder", "+OK 3 messages\r\n3 cc\r\n1 aa\r\n2 bb\r\n.\r\n", 3, Ids{"aa", "bb", "cc"}},
    {"Empty", "+OK\r\n.\r\n", 0, Ids{}},
    {"BareLineFeeds", "+OK\n1 aa\n2 bb\n.\n", 2, Ids{"aa", "bb"}},
    {"ExtraSpaces", "+OK\r\n1   aa  \r\n.\r\n", 1, Ids{"aa"}},
    {"AfterTheEndIsIgnored", "+OK\r\n1 aa\r\n.\r\n2 bb\r\n", 1, Ids{"aa"}},
    {"OneIdTwice", "+OK\r\n1 same\r\n2 same\r\n.\r\n", 2, std::nullopt},
    {"OneNumberTwice", "+OK\r\n1 aa\r\n1 bb\r\n.\r\n", 2, std::nullopt},
    {"AMessageMissing", "+OK\r\n1 aa\r\n.\r\n", 2, std::nullopt},
    {"ANumberBeyondTheBox", "+OK\r\n1 aa\r\n3 cc\r\n.\r\n", 2, std::nullopt},
    {"NumberZero", "+OK\r\n0 aa\r\n.\r\n", 1, std::nullopt},
    {"NoId", "+OK\r\n1\r\n.\r\n", 1, std::nullopt},
    {"TextAfterTheId", "+OK\r\n1 aa bb\r\n.\r\n", 1, std::nullopt},
    {"ControlCharacterInTheId", "+OK\r\n1 a\x01z\r\n.\r\n", 1, std::nullopt},
    {"IdOf71Characters", "+OK\r\n1 " + std::string(71, 'x') + "\r\n.\r\n", 1, std::nullopt},
    {"IdOf70Characters", "+OK\r\n1 " + std::string(70, 'x') + "\r\n.\r\n", 1,
     Ids{std::string(70, 'x')}},
    {"NoEndLine", "+OK\r\n1 aa\r\n", 1, std::nullopt},
    {"NegativeCount", "+OK\r\n.\r\n", -1, std::nullopt},
    // A count is a claim: nothing is made ready for messages that never arrive.
    {"TheLargestCountForOneMessage", "+OK\r\n1 aa\r\n.\r\n", std::numeric_limits<int>::max(),
     std::nullopt},
    {"MoreLinesThanTheCount", "+OK\r\n1 aa\r\n2 bb\r\n.\r\n", 1, std::nullopt},
};

class UidListingTest : public testing::TestWithParam<SListingCase> {};

TEST_P(UidListingTest, ReadsTheSameWholeOrInTwoPartsSplitAnywhere) {
    const SListingCase& c = GetParam();
    // Split 0: the whole listing at once.
    for (std::size_t split = 0; split <= c.listing.size(); ++split) {
        CUidListingReader reader(c.count);
        reader.ReadArrived(std::string_view(c.listing).substr(0, split));
        EXPECT_EQ(reader.Finish(c.listing), c.expected) << "split after " << split << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, UidListingTest, testing::ValuesIn(LISTING_CASES),
                         [](const testing::TestParamInfo<SListingCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(UidListingTest, ReadsALongListingFedAByteAtATime) {
    std::string listing = "+OK\r\n";
    Ids expected;
    for (int i = 1; i <= 300; ++i) {
        expected.push_back("id-" + std::to_string(i));
        listing += std::to_string(i) + " " + expected.back() + "\r\n";
    }
    listing += ".\r\n";
    CUidListingReader reader(300);
    for (std::size_t length = 1; length <= listing.size(); ++length) {
        reader.ReadArrived(std::string_view(listing).substr(0, length));
    }
    EXPECT_EQ(reader.Finish(listing), expected);
}

}  // namespace
