// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace {

// Checks how a window rectangle is read from and written to its settings text, and which show
// command a start uses. The numbers are left, top, right and bottom, not a width and height. The
// table drives the reader alone; the plain tests below add the sizes and the round trip.
struct SPlacementCase {
    const char* name;
    const char* text;
    SWindowRect rect;
};

class WindowPositionTest : public testing::TestWithParam<SPlacementCase> {};

TEST_P(WindowPositionTest, ReadsTheRectangleWithItsDefaults) {
    EXPECT_EQ(ParseWindowPosition(GetParam().text), GetParam().rect) << GetParam().text;
}

// Right and bottom count only as a pair: "10,20,30" keeps 600 and 400. A field that is there but
// has no digits reads as 0, not as its default, and a number too large stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPositionTest,
    testing::Values(SPlacementCase{"Empty", "", {100, 100, 600, 400}},
                    SPlacementCase{"FourNumbers", "10,20,30,40", {10, 20, 30, 40}},
                    SPlacementCase{"TwoNumbers", "10,20", {10, 20, 600, 400}},
                    SPlacementCase{"ThreeNumbers", "10,20,30", {10, 20, 600, 400}},
                    SPlacementCase{"OneNumber", "10", {10, 100, 600, 400}},
                    SPlacementCase{"Negative", "-5,-3,800,600", {-5, -3, 800, 600}},
                    SPlacementCase{"Letters", "a,b,c,d", {0, 0, 0, 0}},
                    SPlacementCase{"TrailingLetters", "12px,7,9x,4y", {12, 7, 9, 4}},
                    SPlacementCase{"OnlyCommas", ",,,", {0, 0, 0, 0}},
                    SPlacementCase{"FiveNumbers", "1,2,3,4,5", {1, 2, 3, 4}},
                    SPlacementCase{"Overflow", "99999999999,0,0,0", {2147483647, 0, 0, 0}}),
    CaseName());

// 600 - 100 gives 500 and 400 - 100 gives 300.
TEST(WindowPlacementTest, DefaultsGiveAFiveHundredByThreeHundredWindow) {
    const SWindowRect rect = ParseWindowPosition("");
    EXPECT_EQ(rect.Width(), 500);
    EXPECT_EQ(rect.Height(), 300);
    EXPECT_EQ(ParseWindowPosition("10,20,30,40").Width(), 20);
}

TEST(WindowPlacementTest, WrittenTextReadsBack) {
    const SWindowRect rect{-8, 3, 1280, 1024};
    EXPECT_EQ(FormatWindowPosition(rect), "-8,3,1280,1024");
    EXPECT_EQ(ParseWindowPosition(FormatWindowPosition(rect)), rect);
}

// Either flag alone is enough to start minimised.
TEST(WindowPlacementTest, StartsMinimisedWhenAskedOrHidden) {
    EXPECT_EQ(StartupShowCommand(false, false), SW_RESTORE);
    EXPECT_EQ(StartupShowCommand(true, false), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(StartupShowCommand(false, true), SW_SHOWMINNOACTIVE);
}

}  // namespace
