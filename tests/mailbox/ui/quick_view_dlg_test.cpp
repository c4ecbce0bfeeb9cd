// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/ui/quick_view_dlg.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "support/ui/qt_test_app.h"

namespace {

// Builds the quick view dialog from one fixed set of fields and reads its controls back by their
// ids. The fields carry the message twice, as source (strHeader, strBody) and as readable text
// (strReaderHeader, strReaderText), so a test can tell which pair the two boxes show: the readable
// one at first, the source after a click on the source button, and the readable one again after a
// second click. Each dialog test makes its own dialog, so no state passes between them. The
// conversion from bytes to box text is also checked alone, without a dialog.
class QuickViewDlgTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is built, so this has to run before a
    // test body creates its dialog.
    QuickViewDlgTest() { TestApplication(); }

    static SQuickViewFields Fields() {
        SQuickViewFields fields;
        fields.strFrom = "ann@example.org";
        fields.strDate = "Tue, 4 Feb 2025 08:00:00 +0000";
        fields.strSubject = "Caf\xE9 <menu>";
        fields.dwSize = 2048;
        // The encoded forms differ from the reader texts below (=C3=A9 against \xE9, =26 against
        // &), so a box showing the wrong pair fails the comparison. The tags would vanish from a
        // box that took its text as markup.
        fields.strHeader = "Subject: =?utf-8?q?<i>Caf=C3=A9</i>?=\r\n\r\n";
        fields.strBody = "Line one =26 two\r\n<html>not markup</html>\r\n";
        fields.strReaderHeader = "Subject: <i>Caf\xE9</i>\r\n";
        fields.strReaderText = "Line one & two\r\n<html>not markup</html>\r\n";
        return fields;
    }
};

TEST_F(QuickViewDlgTest, ShowsHeaderAndBodyAsPlainTextInFixedWidthBoxes) {
    CQuickViewDlg dialog(nullptr, Fields());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mail Quick View"));
    EXPECT_EQ(FindControl<QLineEdit>(dialog, IDC_MAIL_FROM)->text(),
              QStringLiteral("ann@example.org"));
    EXPECT_EQ(FindControl<QLineEdit>(dialog, IDC_MAIL_SUBJECT)->text(),
              QStringLiteral(u"Caf\u00E9 <menu>"));
    EXPECT_EQ(FindControl<QLineEdit>(dialog, IDC_MAIL_SIZE)->text(), QStringLiteral("2048"));
    // The members keep the source bytes with their CRLF ends, although the boxes start with the
    // reader texts.
    EXPECT_EQ(dialog.m_strHeader, Fields().strHeader);
    EXPECT_EQ(dialog.m_strBody, Fields().strBody);

    auto* header = FindControl<QPlainTextEdit>(dialog, IDC_QUICK_HEADER);
    auto* body = FindControl<QPlainTextEdit>(dialog, IDC_QUICK_BODY);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(header->toPlainText(), QStringLiteral(u"Subject: <i>Caf\u00E9</i>\n"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Line one & two\n<html>not markup</html>\n"));
    for (QPlainTextEdit* box : {header, body}) {
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // What the dialog asks for; whether the machine's font file says it is fixed-pitch is
        // not the dialog's doing.
        EXPECT_EQ(box->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

    dialog.show();
    ASSERT_TRUE(PumpEventsUntil([&] { return dialog.isVisible(); }));
    // Positions and heights are compared only once the dialog is visible, because the layout
    // settles them when it is shown.
    EXPECT_LT(header->y(), body->y());
    EXPECT_LT(header->height(), body->height());
    dialog.close();
}

TEST_F(QuickViewDlgTest, OkCloses) {
    CQuickViewDlg dialog(nullptr, Fields());
    // exec() blocks until the dialog closes, so the answer must be arranged before it; the click
    // then happens inside the modal loop.
    AnswerModal<CQuickViewDlg>([](CQuickViewDlg& shown) {
        auto* ok = FindControl<QPushButton>(shown, IDOK);
        EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
        EXPECT_TRUE(ok->isDefault());
        ok->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(QuickViewDlgTest, ShowSourceSwitchesBothBoxesToTheSourceAndBack) {
    CQuickViewDlg dialog(nullptr, Fields());
    auto* source = FindControl<QPushButton>(dialog, IDC_QUICK_SOURCE);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), QStringLiteral("Show &Source"));
    EXPECT_FALSE(source->isDefault());
    auto* header = FindControl<QPlainTextEdit>(dialog, IDC_QUICK_HEADER);
    auto* body = FindControl<QPlainTextEdit>(dialog, IDC_QUICK_BODY);
    // The box pointers were fetched before this click and are read after it, so switching has to
    // replace the text in the same widgets.
    source->click();
    EXPECT_TRUE(dialog.IsShowingSource());
    EXPECT_EQ(header->toPlainText(), QStringLiteral("Subject: =?utf-8?q?<i>Caf=C3=A9</i>?=\n\n"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Line one =26 two\n<html>not markup</html>\n"));
    source->click();
    EXPECT_FALSE(dialog.IsShowingSource());
    EXPECT_EQ(header->toPlainText(), QStringLiteral(u"Subject: <i>Caf\u00E9</i>\n"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Line one & two\n<html>not markup</html>\n"));
}

TEST_F(QuickViewDlgTest, AnEmptyHeaderLeavesItsBoxEmpty) {
    SQuickViewFields fields = Fields();
    // Only the reader header is emptied. The source header still has text, so an empty box shows
    // that the dialog does not fall back to it.
    fields.strReaderHeader.clear();
    fields.strReaderText = "+OK\r\n";
    CQuickViewDlg dialog(nullptr, fields);
    EXPECT_TRUE(FindControl<QPlainTextEdit>(dialog, IDC_QUICK_HEADER)->toPlainText().isEmpty());
    EXPECT_EQ(FindControl<QPlainTextEdit>(dialog, IDC_QUICK_BODY)->toPlainText(),
              QStringLiteral("+OK\n"));
}

// A CRLF pair becomes one line feed, while a lone CR stays. The byte F6 alone is not valid UTF-8
// and is read as Latin-1, so it gives the same text as the UTF-8 pair C3 B6.
TEST(QuickViewBoxTextTest, LineEndsAndBytes) {
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"", QString()},
        {"a\r\nb\r\n", QStringLiteral("a\nb\n")},
        {"lone\rcarriage", QStringLiteral("lone\rcarriage")},
        {"\r\n\r\n", QStringLiteral("\n\n")},
        {"K\xF6ln\r\n", QStringLiteral(u"K\u00F6ln\n")},
        {"K\xC3\xB6ln", QStringLiteral(u"K\u00F6ln")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuickViewBoxText(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
