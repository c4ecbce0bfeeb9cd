// SPDX-License-Identifier: GPL-3.0-or-later
// The "ListView Font" setting read and written in its classic shape.
#include "shell/ui/list_font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <optional>
#include <string>

#include "support/ui/qt_test_app.h"

namespace {

TEST(ListFontTest, SettingsInTheClassicShapeNameTheirFont) {
    TestApplication();
    struct SCase {
        const char* setting;
        const char* family;
        double points;
        int weight;
        bool italic;
    };
    // The second field is a height in pixels at 96 dpi, negative as in the classic format, and a
    // point is 1/72 inch: 13 * 72 / 96 = 9.75, 16 gives 12 and 12 gives 9. The last case has
    // spaces around its fields, which must not end up in the family name.
    const SCase cases[] = {
        {"Courier New,-13,0,400,0", "Courier New", 9.75, 400, false},
        {"DejaVu Sans,-16,0,700,1", "DejaVu Sans", 12.0, 700, true},
        {" Liberation Serif , -12 , 0 , 300 , 0", "Liberation Serif", 9.0, 300, false},
    };
    for (const SCase& c : cases) {
        const std::optional<QFont> font = ParseListFont(c.setting);
        ASSERT_TRUE(font) << c.setting;
        EXPECT_EQ(font->family(), c.family) << c.setting;
        EXPECT_DOUBLE_EQ(font->pointSizeF(), c.points) << c.setting;
        EXPECT_EQ(font->weight(), c.weight) << c.setting;
        EXPECT_EQ(font->italic(), c.italic) << c.setting;
        // Written back as it was read (spaces aside).
        EXPECT_EQ(ParseListFont(FormatListFont(*font)), font) << c.setting;
    }
    EXPECT_EQ(FormatListFont(*ParseListFont("DejaVu Sans,-16,0,700,1")), "DejaVu Sans,-16,0,700,1");
}

TEST(ListFontTest, TheDefaultAndTextsOfAnotherShapeMeanTheDesktopsFont) {
    TestApplication();
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The first text is well formed and still names no font of its own, being the default. The
    // others lack fields, have a word for the weight, an empty family or a sixth field.
    for (const char* setting : {"Arial,-12,0,400,0", "", "Arial", "Arial,-12,0,400",
                                "Arial,-12,0,bold,0", ",-12,0,400,0", "Arial,-12,0,400,0,9"}) {
        EXPECT_FALSE(ParseListFont(setting)) << setting;
        EXPECT_EQ(ListFont(setting), desktop) << setting;
    }
}

}  // namespace
