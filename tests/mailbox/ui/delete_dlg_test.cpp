// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/ui/delete_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

// Builds the delete dialog with fixed mail data, checks what its controls show, then ends it in
// each of five ways and compares the result of exec(). The fixture's constructor calls
// TestApplication() before each test body, because Qt widgets need an application object before
// the first one is built.
class DeleteDlgTest : public ::testing::Test {
protected:
    DeleteDlgTest() { TestApplication(); }
};

// A control that is not found yields "<missing>", so the comparison fails with readable text
// instead of dereferencing null.
QString LineText(const QWidget& dialog, UINT id) {
    const auto* edit = FindControl<QLineEdit>(dialog, id);
    return edit != nullptr ? edit->text() : QStringLiteral("<missing>");
}

// The dialog is never shown here, so all these values must be in place once the constructor
// returns.
TEST_F(DeleteDlgTest, ShowsTheMessageReadOnly) {
    // The sender arrives in Latin-1; the subject holds markup characters, shown as they are.
    CDeleteDlg dialog(nullptr, "J\xFCrgen <j@example.org>", "Mon, 3 Feb 2025 10:00:00 +0100",
                      "<b>Offer</b> & more", 123456);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Deleting Mail on the POP3 Server"));
    EXPECT_EQ(LineText(dialog, IDC_MAIL_FROM), QStringLiteral(u"J\u00FCrgen <j@example.org>"));
    EXPECT_EQ(LineText(dialog, IDC_MAIL_DATE), QStringLiteral("Mon, 3 Feb 2025 10:00:00 +0100"));
    EXPECT_EQ(LineText(dialog, IDC_MAIL_SUBJECT), QStringLiteral("<b>Offer</b> & more"));
    EXPECT_EQ(LineText(dialog, IDC_MAIL_SIZE), QStringLiteral("123456"));
    for (UINT id : {IDC_MAIL_FROM, IDC_MAIL_DATE, IDC_MAIL_SUBJECT, IDC_MAIL_SIZE}) {
        // ASSERT_NE ends the test on a missing control, before the next line dereferences it.
        ASSERT_NE(FindControl<QLineEdit>(dialog, id), nullptr) << id;
        EXPECT_TRUE(FindControl<QLineEdit>(dialog, id)->isReadOnly()) << id;
    }
    EXPECT_TRUE(FindControl<QLineEdit>(dialog, IDC_MAIL_SIZE)->alignment() & Qt::AlignRight);
    EXPECT_EQ(dialog.m_dwSize, 123456u);
    // The member keeps the raw byte 0xFC, while the edit above shows it decoded as U+00FC.
    EXPECT_EQ(dialog.m_strFrom, "J\xFCrgen <j@example.org>");

    bool warned = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        warned = warned || label->text() == QStringLiteral(
                                                "The following mail will be permanently "
                                                "destroyed. Please confirm.");
    }
    EXPECT_TRUE(warned);

    const auto* confirm = FindControl<QPushButton>(dialog, IDC_DELETE_CONFIRM);
    const auto* cancel = FindControl<QPushButton>(dialog, IDC_DELETE_CANCEL);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("&Delete Mail"));
    EXPECT_FALSE(confirm->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
    // With Cancel as the default button, a stray Enter does not delete mail; the Enter case below
    // expects 7, like a click on Cancel.
    EXPECT_TRUE(cancel->isDefault());
}

// `end` acts on the dialog while exec() is running; `result` is what exec() must then return.
struct SEndCase {
    const char* name;
    std::function<void(CDeleteDlg&)> end;
    int result;
};

TEST_F(DeleteDlgTest, EveryWayOfEndingGivesItsResult) {
    // 6 and 7 serve both as the control ids looked up and as the expected results, whereas Escape
    // and the close box give IDCANCEL.
    const SEndCase cases[] = {
        {"Delete Mail", [](CDeleteDlg& d) { FindControl<QPushButton>(d, 6)->click(); }, 6},
        {"Cancel button", [](CDeleteDlg& d) { FindControl<QPushButton>(d, 7)->click(); }, 7},
        {"Enter: the default, Cancel", [](CDeleteDlg& d) { QTest::keyClick(&d, Qt::Key_Return); },
         7},
        {"Escape", [](CDeleteDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CDeleteDlg& d) { d.close(); }, IDCANCEL},
    };
    for (const SEndCase& c : cases) {
        CDeleteDlg dialog(nullptr, "a@example.org", "today", "hello", 10);
        bool wasActive = false;
        // Set up before exec(), which blocks until the dialog ends. The lambda captures locals by
        // reference, and they outlive that call.
        AnswerActiveModal<CDeleteDlg>([&](CDeleteDlg& shown) {
            // Read before c.end(), since a closed dialog is no longer the active window.
            wasActive = shown.isActiveWindow();
            c.end(shown);
        });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
        // Also fails if the callback never ran, as the flag starts out false.
        EXPECT_TRUE(wasActive) << c.name;
    }
}

}  // namespace
