// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/about_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_table.h"
#include "shell/version_text.h"
#include "support/ui/qt_test_app.h"

namespace {

// Checks the about dialog's program line twice, first as built from a given version and then as
// the label shows it with the program's own version. It ends by running the dialog modally and
// closing it with OK.
TEST(AboutDlgTest, TheProgramLineNamesLinuxAndTheVersion) {
    TestApplication();
    EXPECT_EQ(AboutProgramLine("1.20"), "Larkbell for Linux v1.20");
    // Made of the string table's texts, as every text the user sees.
    EXPECT_EQ(LoadString(IDS_ABOUT_PROGRAM_MIDDLE), " for Linux v");

    CAboutDlg dialog(GetVersionText());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Larkbell"));
    const auto* program = FindControl<QLabel>(dialog, IDC_ABOUT_PROGRAM);
    ASSERT_NE(program, nullptr);
    // The version is written out here, so a new program version has to be entered in this test
    // too.
    EXPECT_EQ(program->text(), QStringLiteral("Larkbell for Linux v1.20"));

    // Arranged before exec(), which does not return until the dialog is closed.
    AnswerModal<CAboutDlg>(
        [](CAboutDlg& shown) { FindControl<QPushButton>(shown, IDOK)->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

}  // namespace
