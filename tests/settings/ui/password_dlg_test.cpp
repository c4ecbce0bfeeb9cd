#include "settings/ui/password_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <variant>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "settings/memory_profile_store.h"
#include "settings/settings.h"
#include "support/ui/qt_test_app.h"

namespace {

const char* const PHRASE = "cGFzc3dvcmQgcHJvbXB0IHRlc3RzIDEyMw";

class PasswordDlgTest : public ::testing::Test {
protected:
    PasswordDlgTest() { TestApplication(); }

    // The POP3 password as the store now holds it, deciphered; "<none>" when not stored.
    std::string StoredPassword() const {
        const auto value = m_store.Find(m_settings.SectionPath("POP"), "Password");
        if (!value || !std::holds_alternative<std::string>(*value)) {
            return "<none>";
        }
        return m_cipher.Decode(std::get<std::string>(*value));
    }

    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{PHRASE};
    CSettings m_settings{m_store, m_cipher, 0};
};

TEST_F(PasswordDlgTest, AnEmptyMaskedLineUnderTheApplicationName) {
    m_settings.m_strPassword = "present password";
    CPasswordDlg dialog(m_settings);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Larkbell"));
    auto* edit = FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->text().isEmpty());  // never shows the present password
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 250);
    EXPECT_EQ(FindControl<QLabel>(dialog, IDC_PWD_INTRO)->text(),
              QStringLiteral("Please enter the Password which will be used to connect to your "
                             "Mail server"));
    EXPECT_EQ(FindControl<QPushButton>(dialog, IDOK)->text(), QStringLiteral("OK"));
    EXPECT_TRUE(FindControl<QPushButton>(dialog, IDOK)->isDefault());
    EXPECT_EQ(FindControl<QPushButton>(dialog, IDCANCEL)->text(), QStringLiteral("Cancel"));
}

TEST_F(PasswordDlgTest, TheBoxStopsAcceptingInputAt250Characters) {
    CPasswordDlg dialog(m_settings);
    std::string typed;
    AnswerModal<CPasswordDlg>([&](CPasswordDlg& shown) {
        auto* edit = FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD);
        // The focus widget, not hasFocus(): window activation is asynchronous under load.
        EXPECT_EQ(shown.focusWidget(), edit);
        QTest::keyClicks(edit, QString(260, QLatin1Char('x')) + QStringLiteral("yz"));
        EXPECT_EQ(edit->text().size(), 250);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), std::string(250, 'x'));
    EXPECT_EQ(m_settings.m_strPassword, std::string(250, 'x'));
}

struct SAnswerCase {
    const char* name;
    bool savePassword;
    bool ok;
    const char* memory;  // POP3 password in the record afterwards
    const char* stored;  // the stored password, deciphered
};

TEST_F(PasswordDlgTest, BothAnswersSetThePasswordAndWriteTheProfile) {
    const SAnswerCase cases[] = {
        {"not saved, OK", false, true, "s3cret \xC3\xA9", ""},
        {"not saved, Cancel", false, false, "", ""},
        {"saved, OK", true, true, "s3cret \xC3\xA9", "s3cret \xC3\xA9"},
        {"saved, Cancel: the saved one is gone", true, false, "", ""},
    };
    for (const SAnswerCase& c : cases) {
        m_settings.m_bSavePassword = c.savePassword;
        m_settings.m_strPassword = "earlier";
        m_settings.WriteProfile();
        const int flushes = m_store.FlushCount();

        CPasswordDlg dialog(m_settings);
        AnswerModal<CPasswordDlg>([&](CPasswordDlg& shown) {
            // Typed as the input method would deliver it (key clicks are ASCII only).
            FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD)
                ->insert(QString::fromUtf8("s3cret \xC3\xA9"));
            FindControl<QPushButton>(shown, c.ok ? IDOK : IDCANCEL)->click();
        });
        EXPECT_EQ(dialog.exec(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.name;
        EXPECT_EQ(m_settings.m_strPassword, c.memory) << c.name;
        EXPECT_EQ(StoredPassword(), c.stored) << c.name;
        EXPECT_EQ(m_store.FlushCount(), flushes + 1) << c.name;  // the whole profile, once
        EXPECT_EQ(dialog.Password(), c.ok ? c.memory : "") << c.name;
    }
}

TEST_F(PasswordDlgTest, EscapeAndTheCloseBoxCountAsCancel) {
    for (bool escape : {true, false}) {
        m_settings.m_strPassword = "earlier";
        CPasswordDlg dialog(m_settings);
        AnswerModal<CPasswordDlg>([&](CPasswordDlg& shown) {
            QTest::keyClicks(FindControl<QLineEdit>(shown, IDC_PWD_PASSWORD), "typed");
            if (escape) {
                QTest::keyClick(&shown, Qt::Key_Escape);
            } else {
                shown.close();
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(m_settings.m_strPassword, "") << escape;
        EXPECT_EQ(dialog.Password(), "");
        EXPECT_TRUE(FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD)->text().isEmpty());
    }
}

TEST_F(PasswordDlgTest, OkOnAnEmptyBoxIsNotRefused) {
    m_settings.m_strPassword = "earlier";
    CPasswordDlg dialog(m_settings);
    AnswerModal<CPasswordDlg>([](CPasswordDlg& shown) { shown.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(m_settings.m_strPassword, "");
}

}  // namespace
