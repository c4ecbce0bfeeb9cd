// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/password_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

// Exercises a modal password prompt through its real Qt widgets, looked up by control ID. Tests of
// static content inspect a dialog that is never run. The others hand AnswerModal a callback first
// and then call exec(), which blocks until that callback has closed the dialog. Results are read
// after exec() returns, from its return code, Password() and SavePassword().
class PasswordDlgTest : public ::testing::Test {
protected:
    // Runs before each test body, because Qt needs an application object before the first widget
    // is constructed.
    PasswordDlgTest() { TestApplication(); }
};

TEST_F(PasswordDlgTest, AnEmptyMaskedLineUnderTheApplicationName) {
    CPasswordDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Larkbell"));
    auto* edit = FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD);
    // Stops the test here, since the next lines dereference edit.
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->text().isEmpty());  // never shows the present password
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 250);
    EXPECT_EQ(FindControl<QLabel>(dialog, IDC_PWD_INTRO)->text(),
              QStringLiteral("Please enter the Password which will be used to connect to your "
                             "Mail server"));
    EXPECT_EQ(FindControl<QPushButton>(dialog, IDOK)->text(), QStringLiteral("OK"));
    // The default button is what Return triggers from the line edit; the 250-character test relies
    // on this to accept.
    EXPECT_TRUE(FindControl<QPushButton>(dialog, IDOK)->isDefault());
    EXPECT_EQ(FindControl<QPushButton>(dialog, IDCANCEL)->text(), QStringLiteral("Cancel"));
}

TEST_F(PasswordDlgTest, TheLabelNamesTheAccount) {
    const auto label = [](const CPasswordDlg& dialog) {
        auto* edit = FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD);
        auto* form = dialog.findChild<QFormLayout*>();
        auto* shown = qobject_cast<QLabel*>(form->labelForField(edit));
        // A missing label gives an empty string, so the comparison fails instead of dereferencing
        // null.
        return shown != nullptr ? shown->text() : QString();
    };
    EXPECT_EQ(label(CPasswordDlg(nullptr, "alice@pop.example.org")),
              QStringLiteral("Password for alice@pop.example.org:"));
    EXPECT_EQ(label(CPasswordDlg()), QStringLiteral("Password:"));
}

TEST_F(PasswordDlgTest, TheSavePasswordBoxOnlyWhereAskedFor) {
    CPasswordDlg plain;
    // The dialog has not been shown, so isVisible() would be false for every child. isVisibleTo()
    // asks whether the box would appear along with its dialog.
    EXPECT_FALSE(FindControl<QCheckBox>(plain, IDC_POP_SAVE_PASSWORD)->isVisibleTo(&plain));
    EXPECT_FALSE(plain.SavePassword());

    CPasswordDlg dialog(nullptr, "alice@pop.example.org");
    dialog.ShowSavePassword(true);
    auto* save = FindControl<QCheckBox>(dialog, IDC_POP_SAVE_PASSWORD);
    EXPECT_TRUE(save->isVisibleTo(&dialog));
    EXPECT_EQ(save->text(), TableText(IDS_POP_SAVE_PASSWORD));
    AnswerModal<CPasswordDlg>([](CPasswordDlg& shown) {
        FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD)->insert(QStringLiteral("pw"));
        // A click toggles the box, and SavePassword() is expected to be false afterwards, so the
        // box must start out ticked.
        FindControl<QCheckBox>(shown, IDC_POP_SAVE_PASSWORD)->click();
        FindControl<QPushButton>(shown, IDOK)->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), "pw");
    EXPECT_FALSE(dialog.SavePassword());
}

TEST_F(PasswordDlgTest, TheBoxStopsAcceptingInputAt250Characters) {
    CPasswordDlg dialog;
    std::string typed;
    AnswerModal<CPasswordDlg>([&](CPasswordDlg& shown) {
        auto* edit = FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD);
        // The focus widget, not hasFocus(): window activation is asynchronous under load.
        EXPECT_EQ(shown.focusWidget(), edit);
        // Sends 262 keys: 250 fill the box, then ten more x and the final yz are dropped. The
        // distinct ending would show up in the password if late keys replaced earlier ones.
        QTest::keyClicks(edit, QString(260, QLatin1Char('x')) + QStringLiteral("yz"));
        EXPECT_EQ(edit->text().size(), 250);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), std::string(250, 'x'));
}

TEST_F(PasswordDlgTest, OkGivesWhatWasTypedAndEmptiesTheBox) {
    CPasswordDlg dialog;
    AnswerModal<CPasswordDlg>([](CPasswordDlg& shown) {
        // Typed as the input method would deliver it (key clicks are ASCII only).
        FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD)
            ->insert(QString::fromUtf8("s3cret \xC3\xA9"));
        FindControl<QPushButton>(shown, IDOK)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Password() returns UTF-8 bytes: the eight characters typed come back as nine, the last one
    // taking two.
    EXPECT_EQ(dialog.Password(), "s3cret \xC3\xA9");
    // The accepted text outlives the widget's copy, so Password() must not read from the line edit
    // after closing.
    EXPECT_TRUE(FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD)->text().isEmpty());
}

TEST_F(PasswordDlgTest, EscapeAndTheCloseBoxCountAsCancel) {
    for (bool escape : {true, false}) {
        // A fresh dialog for each pass keeps the Escape result from carrying over to the close
        // case.
        CPasswordDlg dialog;
        AnswerModal<CPasswordDlg>([&](CPasswordDlg& shown) {
            QTest::keyClicks(FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD), "typed");
            if (escape) {
                QTest::keyClick(&shown, Qt::Key_Escape);
            } else {
                shown.close();
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // The text typed before cancelling must not be reported.
        EXPECT_EQ(dialog.Password(), "");
        EXPECT_TRUE(FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD)->text().isEmpty());
    }
}

TEST_F(PasswordDlgTest, OkOnAnEmptyBoxIsNotRefused) {
    CPasswordDlg dialog;
    // Calls accept() directly, without going through the OK button.
    AnswerModal<CPasswordDlg>([](CPasswordDlg& shown) { shown.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), "");
}

}  // namespace
