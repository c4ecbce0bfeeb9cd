// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled-in pictures: every one is there, draws something at the tray's and the tool
// bar's sizes, and the counts can be told apart.
#include "shell/ui/icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <set>
#include <vector>

#include "res/command_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

// Thirteen ids: 1, 123, 124 and the ten from 200 to 209. None may appear twice, because the test
// of distinct pictures compares their number with the length of this list.
std::vector<UINT> AllStateIcons() {
    std::vector<UINT> ids{1, 123, 124};
    for (UINT id = 200; id <= 209; ++id) {
        ids.push_back(id);
    }
    return ids;
}

// How many pixels of the picture are not fully transparent.
int DrawnPixels(const QIcon& icon, int size) {
    // The loops go by the image's own size, as QIcon may hand out a smaller pixmap than the one
    // asked for.
    const QImage image = icon.pixmap(size, size).toImage();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return drawn;
}

class IconsTest : public testing::Test {
protected:
    IconsTest() { TestApplication(); }
};

TEST_F(IconsTest, EveryStateIconAndToolBarImageDrawsAt16And32Pixels) {
    std::vector<QIcon> icons;
    for (UINT id : AllStateIcons()) {
        // A missing file is reported here by its id. Further down only the index in the joint list
        // is known, where 0 to 12 are the state icons and 13 is tool bar image 0.
        EXPECT_TRUE(QFile::exists(StateIconPath(id))) << id;
        icons.push_back(StateIcon(id));
    }
    for (int image = 0; image < TOOL_BAR_IMAGE_COUNT; ++image) {
        EXPECT_TRUE(QFile::exists(ToolBarImagePath(image))) << image;
        icons.push_back(ToolBarImage(image));
    }
    for (std::size_t index = 0; index < icons.size(); ++index) {
        ASSERT_FALSE(icons[index].isNull()) << index;
        for (int size : {16, 32}) {
            // Something drawn, and not a square filled to the edges.
            const int drawn = DrawnPixels(icons[index], size);
            // In whole numbers, a 16 pixel picture needs more than 51 and fewer than 256 drawn
            // pixels, a 32 pixel one more than 204 and fewer than 1024.
            EXPECT_GT(drawn, size * size / 5) << index << " at " << size;
            EXPECT_LT(drawn, size * size) << index << " at " << size;
        }
    }
}

TEST_F(IconsTest, EveryCountLooksDifferentEvenAt16Pixels) {
    std::set<QByteArray> pictures;
    for (UINT id : AllStateIcons()) {
        const QImage image = StateIcon(id).pixmap(16, 16).toImage();
        // Equal pictures have equal bytes and fall together in the set, which then ends up smaller
        // than the list of ids. QByteArray copies the bytes, so they outlive the image.
        pictures.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), AllStateIcons().size());
}

TEST_F(IconsTest, UnknownIdsGiveNoPicture) {
    // One past the last id, and below one step outside either end of the tool bar images.
    EXPECT_TRUE(StateIcon(210).isNull());
    EXPECT_TRUE(StateIcon(0).isNull());
    EXPECT_TRUE(ToolBarImage(-1).isNull());
    EXPECT_TRUE(ToolBarImage(TOOL_BAR_IMAGE_COUNT).isNull());
    EXPECT_TRUE(ApplicationIcon().pixmap(32, 32).toImage() ==
                StateIcon(1).pixmap(32, 32).toImage());
}

// Pixels that are drawn and pale: what stands out on a dark background.
int PalePixels(const QIcon& icon) {
    const QImage image = icon.pixmap(32, 32).toImage();
    int pale = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            pale += color.alpha() > 128 && color.lightness() > 180 ? 1 : 0;
        }
    }
    return pale;
}

TEST_F(IconsTest, OnADarkPaletteThePicturesGetAPaleRim) {
    const QPalette light = QApplication::palette();
    std::vector<int> onLight;
    for (int image = 0; image < TOOL_BAR_IMAGE_COUNT; ++image) {
        // Some pictures may have pale parts of their own, so each is measured on the light palette
        // first and has to gain more than 16 pixels over its own count.
        onLight.push_back(PalePixels(ToolBarImage(image)));
    }
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    for (int image = 0; image < TOOL_BAR_IMAGE_COUNT; ++image) {
        EXPECT_GT(PalePixels(ToolBarImage(image)), onLight[static_cast<std::size_t>(image)] + 16)
            << image;
    }
    EXPECT_GT(PalePixels(StateIcon(123)), 16);
    // The palette belongs to the whole application, so it is put back for later tests. The checks
    // above are EXPECTs, which don't leave the test early, so this line is reached even when one
    // fails.
    QApplication::setPalette(light);
}

TEST_F(IconsTest, ThemeNamesOnlyWhereAStandardPictureFits) {
    EXPECT_EQ(ThemeIconName(ID_MAIL_CHECK), "mail-receive");
    EXPECT_EQ(ThemeIconName(ID_MAIL_DELETE_SELECTED), "edit-delete");
    EXPECT_EQ(ThemeIconName(ID_MAIL_OPTIONS), "preferences-system");
    EXPECT_EQ(ThemeIconName(ID_HELP_INDEX), "help-contents");
    EXPECT_EQ(ThemeIconName(ID_MAIL_STOP), "process-stop");
    EXPECT_EQ(ThemeIconName(ID_APP_ABOUT), "help-about");
    EXPECT_TRUE(ThemeIconName(ID_MAIL_NOTIFY).isEmpty());
}

}  // namespace
