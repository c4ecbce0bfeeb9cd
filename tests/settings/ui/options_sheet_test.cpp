// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/ps_options.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <variant>

#include "mailbox/spawn_command.h"
#include "platform/program_starter.h"
#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/autostart_entry.h"
#include "settings/memory_profile_store.h"
#include "settings/memory_secret_store.h"
#include "settings/scoped_env.h"
#include "settings/settings.h"
#include "settings/ui/control_help.h"
#include "settings/ui/oauth_sign_in_control.h"
#include "settings/ui/option_texts.h"
#include "shell/ui/qt_ui_services.h"
#include "support/oauth_provider_server.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"
#include "support/ui/user_input.h"

namespace {

// Drives the options sheet through its own widgets and checks what reaches the settings object,
// the profile store and the desktop. Open builds and shows a CPSOptions over the fixture's
// settings and scripted UI services; a test then types, clicks tabs and presses OK, Apply or
// Cancel, and reads the result back from the controls, from m_pSettings or through StoredValues.
// The scripted services record message boxes, browse requests and sounds, so an answer has to be
// queued before the click that asks for it. Two tests need no sheet and check the autostart
// helpers directly.
const char* const PHRASE = "b3B0aW9ucyBzaGVldCB0ZXN0cyA0NTY";

// Typed as UINT because a braced list in a range-for must have one element type, and these stand
// in such lists beside the IDC_ values.
constexpr UINT SHEET_OK = IDOK;
constexpr UINT SHEET_CANCEL = IDCANCEL;

// The tabs, in the order the user sees them.
enum ETab { TAB_POP3 = 0, TAB_CHECKING, TAB_NOTIFY, TAB_OTHER, TAB_READER };

// A page of the dial-up binding's kind, for the sheet's sixth place.
class CRemoteTestPage final : public COptionsPage {
public:
    // The counter behind pCommits is borrowed and must outlive the page, so the test declares it
    // before it opens a sheet.
    CRemoteTestPage(IUiServices& ui, int* pCommits)
        : COptionsPage(IDD_OPT_REMOTE_ACCESS, IDS_RAS_CAPTION, 10006, ui), m_pCommits(pCommits) {
        // Called from this body, after the base constructor has ended and m_pCommits is set: from
        // here on virtual calls reach this class's overrides, which they do not do inside the base
        // constructor.
        FinishConstruction();
    }
    // Counts instead of writing settings, so a test can tell that the sheet committed the page,
    // and how many times.
    void Commit() override { ++*m_pCommits; }
    // An empty table: the page has no controls with help of their own.
    std::span<const SControlHelp> ControlHelpTable() const override { return {}; }

protected:
    // The page has no values to move between controls and members, so there is nothing to
    // exchange.
    void DoDataExchange(CDataExchange&) override {}

private:
    int* m_pCommits;
};

// The visible "What's This?" bubble, if any.
QWidget* ShownWhatsThis() {
    // The bubble's class is private to Qt and has no public header, so it is recognised by class
    // name among the top-level widgets. The visibility test keeps a bubble that is already hidden,
    // but not yet deleted, from counting as shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QWhatsThat") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The order of the members matters. m_home comes first because the environment overrides are built
// from its path, and m_pSettings comes last so that it is destroyed before the store and the
// cipher it was constructed with. A test that builds m_pSettings on its own local objects must
// reset it before those locals go.
class OptionsSheetTest : public ::testing::Test {
protected:
    // Widgets need an application object before the first of them is made; the sheets are made in
    // the test bodies, which run after this.
    OptionsSheetTest() { TestApplication(); }
    // A bubble left open by one test would otherwise be found by ShownWhatsThis in the next.
    ~OptionsSheetTest() override { QWhatsThis::hideText(); }

    // The sheet is built on *m_pSettings and *m_pUi as they are at this moment. A test that wants
    // fresh UI services replaces m_pUi before calling this, when the sheet of the round before is
    // already gone.
    std::unique_ptr<CPSOptions> Open(bool bRasAvailable = false,
                                     CPSOptions::PageFactory factory = nullptr) {
        auto sheet = std::make_unique<CPSOptions>(*m_pSettings, *m_pUi, bRasAvailable, nullptr,
                                                  IDS_OPTIONS_CAPTION, 0, std::move(factory));
        // Shown at once, because the tests check visibility and focus and send real mouse clicks
        // to the tab bar.
        sheet->show();
        return sheet;
    }

    // Shows tab `tab` by clicking it, as the user does.
    static void ClickTab(CPSOptions& sheet, int tab) {
        // Finds the bar by its type and clicks the middle of the tab's rectangle. The sheet may
        // refuse the change when the page on display holds an invalid value, so a caller that
        // depends on the new page should check ActivePage.
        auto* bar = sheet.findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // The control must exist below `parent` and have this type, since the pointer is dereferenced
    // without a check. Tests that ask whether a control exists call FindControl themselves.
    static QPushButton& Button(const QWidget& parent, UINT id) {
        return *FindControl<QPushButton>(parent, id);
    }
    static QLineEdit& Edit(const QWidget& page, UINT id) {
        return *FindControl<QLineEdit>(page, id);
    }

    // Every stored value as text, the passwords deciphered.
    std::map<std::string, std::string> StoredValues() const {
        // The keys are section and name joined by a backslash, such as "Settings\POP\Server Name".
        // Numbers become decimal text, so a switch that is off reads "0".
        std::map<std::string, std::string> values;
        for (const std::string& section : m_store.Sections()) {
            for (const auto& [name, value] : m_store.ValuesOf(section)) {
                std::string text = std::holds_alternative<std::string>(value)
                                       ? std::get<std::string>(value)
                                       : std::to_string(std::get<std::int32_t>(value));
                // Matches this exact name only. Other enciphered values, such as the OAuth refresh
                // token, stay as stored, and a test that needs them decodes them itself.
                if (name == "Password") {
                    text = m_cipher.Decode(text);
                }
                values[section + "\\" + name] = text;
            }
        }
        return values;
    }

    // The desktop's folders are the test's own: no installed mail program, no autostart.
    CTempDir m_home;
    // Autostart entries are looked for below this folder, so the entry for profile 0 becomes
    // config/autostart/larkbell.desktop inside m_home.
    CScopedEnv m_configHome{"XDG_CONFIG_HOME", (m_home.Path() / "config").c_str()};
    CScopedEnv m_dataHome{"XDG_DATA_HOME", (m_home.Path() / "data").c_str()};
    // A test installs a mail program by writing a .desktop file to system/applications below
    // m_home.
    CScopedEnv m_dataDirs{"XDG_DATA_DIRS", (m_home.Path() / "system").c_str()};
    // Outlives m_pSettings, so a test can destroy the settings and build new ones from the store
    // to see what was really written.
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{PHRASE};
    // Held by pointer so that a loop can put in a new object for each round and count message
    // boxes from zero.
    std::unique_ptr<CScriptedUiServices> m_pUi = std::make_unique<CScriptedUiServices>();
    // Held by pointer so that a test can destroy it or rebuild it with another key and a keyring.
    std::unique_ptr<CSettings> m_pSettings = std::make_unique<CSettings>(m_store, m_cipher, 0);
};

TEST_F(OptionsSheetTest, FiveTabsInTheirOrderWithoutTheDialUpBinding) {
    int commits = 0;
    // Holds `commits` by reference, so the pages made in every round add to the same counter.
    auto factory = [&commits](CSettings&, IUiServices& ui) {
        return std::make_unique<CRemoteTestPage>(ui, &commits);
    };
    // A factory alone adds no page: the second case has one but no dial-up support and still shows
    // five tabs. The sixth comes when both are given.
    const struct {
        bool ras;
        bool factory;
        int tabs;
    } cases[] = {{false, false, 5}, {false, true, 5}, {true, true, 6}};
    for (const auto& c : cases) {
        // The explicit PageFactory gives both arms of the conditional one type, and copies the
        // lambda so that it can be used again in the next round.
        auto sheet = Open(c.ras, c.factory ? CPSOptions::PageFactory(factory) : nullptr);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Options for Larkbell"));
        ASSERT_EQ(sheet->PageCount(), c.tabs) << c.ras;
        // All six are listed, but only the first c.tabs of them are compared.
        const std::pair<const char*, UINT> expected[] = {
            {"POP3 Server", 126},    {"Checking", 125},     {"Notify", 127},
            {"Other Settings", 128}, {"Mail Reader", 1005}, {"Remote Access", 1008}};
        for (int tab = 0; tab < c.tabs; ++tab) {
            EXPECT_EQ(sheet->PageAt(tab)->Caption().toStdString(), expected[tab].first);
            EXPECT_EQ(sheet->PageAt(tab)->TemplateId(), expected[tab].second);
        }
        EXPECT_EQ(sheet->ActivePage(), &sheet->Pop3Server());
        EXPECT_EQ(sheet->RemoteAccess() != nullptr, c.tabs == 6);
        for (UINT id : {SHEET_OK, SHEET_CANCEL, IDC_SHEET_APPLY, IDC_SHEET_HELP}) {
            EXPECT_NE(FindControl<QPushButton>(*sheet, id), nullptr) << id;
        }
        EXPECT_EQ(Button(*sheet, IDC_SHEET_APPLY).text(), QStringLiteral("&Apply"));
        EXPECT_TRUE(Button(*sheet, IDC_SHEET_HELP).isEnabled());
        // Counts this round alone. The dial-up page is never brought to the front here, so the one
        // commit expected below shows that OK also commits pages the user did not visit.
        commits = 0;
        Button(*sheet, IDOK).click();
        EXPECT_EQ(commits, c.tabs == 6 ? 1 : 0);
    }
}

TEST_F(OptionsSheetTest, TheIntervalShowsAsMinutesAndSeconds) {
    // The interval is split by 60: 3599 is 59 * 60 + 59 and shows as 59 and 59, while 45 is less
    // than a minute and shows as 0 and 45.
    const struct {
        std::uint32_t interval;
        const char* minutes;
        const char* seconds;
    } cases[] = {{60, "1", "0"}, {45, "0", "45"}, {0, "0", "0"}, {3599, "59", "59"}};
    for (const auto& c : cases) {
        m_pSettings->m_dwUpdateInterval = c.interval;
        auto sheet = Open();
        EXPECT_EQ(Edit(sheet->Checking(), IDC_CHK_MINUTES).text().toStdString(), c.minutes);
        EXPECT_EQ(Edit(sheet->Checking(), IDC_CHK_SECONDS).text().toStdString(), c.seconds);
    }
}

TEST_F(OptionsSheetTest, TypedMinutesAndSecondsCommitAsSecondsAndReopenReduced) {
    // The stored value is minutes * 60 + seconds, and the seconds box accepts 60 itself. So 5 and
    // 60 give 5 * 60 + 60 = 360, which reopens as 6 and 0, and 1000 and 60 give 60060, which
    // reopens as 1001 and 0.
    const struct {
        const char* minutes;
        const char* seconds;
        std::uint32_t interval;
        const char* reopenedMinutes;
        const char* reopenedSeconds;
    } cases[] = {
        {"5", "60", 360, "6", "0"},
        {"1000", "60", 60060, "1001", "0"},
        {"0", "0", 0, "0", "0"},
        {" 7 ", "+3", 423, "7", "3"},  // blanks around and a sign are still integers
    };
    for (const auto& c : cases) {
        auto sheet = Open();
        ClickTab(*sheet, TAB_CHECKING);
        ASSERT_EQ(sheet->ActivePage(), &sheet->Checking());
        Type(Edit(sheet->Checking(), IDC_CHK_MINUTES), QString::fromLatin1(c.minutes));
        Type(Edit(sheet->Checking(), IDC_CHK_SECONDS), QString::fromLatin1(c.seconds));
        Button(*sheet, IDOK).click();
        EXPECT_FALSE(sheet->isVisible()) << c.minutes;
        EXPECT_EQ(sheet->result(), IDOK);
        EXPECT_TRUE(m_pUi->MessageBoxes().empty());
        EXPECT_EQ(m_pSettings->m_dwUpdateInterval, c.interval);
        // The store holds seconds too, not the two typed numbers.
        EXPECT_EQ(StoredValues()["Settings\\Checking\\Update Interval"],
                  std::to_string(c.interval));

        // A second sheet on the same settings shows the committed value, while the boxes of the
        // first still hold what was typed.
        auto reopened = Open();
        EXPECT_EQ(Edit(reopened->Checking(), IDC_CHK_MINUTES).text().toStdString(),
                  c.reopenedMinutes);
        EXPECT_EQ(Edit(reopened->Checking(), IDC_CHK_SECONDS).text().toStdString(),
                  c.reopenedSeconds);
    }
}

TEST_F(OptionsSheetTest, AnInvalidIntervalIsRefusedWithNothingCommitted) {
    // Text that is no integer gets the plain message, and an integer out of range gets the one
    // with the limits. The twenty nines do not fit in 64 bits, yet they are still an integer and
    // must be reported as out of range.
    const struct {
        const char* minutes;
        const char* seconds;
        UINT failing;
        const char* message;
    } cases[] = {
        {"1001", "0", IDC_CHK_MINUTES, "Please enter an integer between 0 and 1000."},
        {"-1", "0", IDC_CHK_MINUTES, "Please enter an integer between 0 and 1000."},
        {"99999999999999999999", "0", IDC_CHK_MINUTES,
         "Please enter an integer between 0 and 1000."},
        {"abc", "0", IDC_CHK_MINUTES, "Please enter an integer."},
        {"", "0", IDC_CHK_MINUTES, "Please enter an integer."},
        {"1.5", "0", IDC_CHK_MINUTES, "Please enter an integer."},
        {"5", "61", IDC_CHK_SECONDS, "Please enter an integer between 0 and 60."},
        {"5", "x", IDC_CHK_SECONDS, "Please enter an integer."},
        {"abc", "61", IDC_CHK_MINUTES, "Please enter an integer."},  // minutes come first
    };
    // OK and Apply must refuse in the same way; in particular OK must not close the sheet.
    for (UINT button : {SHEET_OK, IDC_SHEET_APPLY}) {
        for (const auto& c : cases) {
            // A new recorder for each round, so that exactly one message box can be demanded
            // below.
            m_pUi = std::make_unique<CScriptedUiServices>();
            m_pSettings->m_dwUpdateInterval = 60;
            m_pSettings->m_strServerName = "before";
            const int flushes = m_store.FlushCount();
            auto sheet = Open();
            // A valid change on another page. It must not reach the settings either, so the sheet
            // has to validate before it commits any page.
            Type(Edit(sheet->Pop3Server(), IDC_POP_SERVER), QStringLiteral("after"));
            ClickTab(*sheet, TAB_CHECKING);
            Type(Edit(sheet->Checking(), IDC_CHK_MINUTES), QString::fromLatin1(c.minutes));
            Type(Edit(sheet->Checking(), IDC_CHK_SECONDS), QString::fromLatin1(c.seconds));
            Button(*sheet, button).click();

            const auto boxes = m_pUi->MessageBoxes();
            // Only the first bad field is reported: "abc" with "61" gives one box, about the
            // minutes, although the seconds are wrong as well.
            ASSERT_EQ(boxes.size(), 1u) << c.minutes << "/" << c.seconds;
            EXPECT_EQ(boxes[0].strText, c.message);
            EXPECT_EQ(boxes[0].nStyle, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->ActivePage(), &sheet->Checking());
            QLineEdit& failing = Edit(sheet->Checking(), c.failing);
            // Asks the sheet for its focus widget, not the application, so the answer does not
            // depend on the window being the active one.
            EXPECT_EQ(sheet->focusWidget(), &failing);
            // The whole text is selected, so the next key typed replaces the wrong value. For the
            // empty field both sides are empty.
            EXPECT_EQ(failing.selectedText(), failing.text());
            EXPECT_EQ(m_pSettings->m_strServerName, "before");
            EXPECT_EQ(m_pSettings->m_dwUpdateInterval, 60u);
            // A refused commit must not flush the store, not even with unchanged values.
            EXPECT_EQ(m_store.FlushCount(), flushes);
            // The edits are still uncommitted, so Apply has to stay available.
            EXPECT_TRUE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
        }
    }
}

TEST_F(OptionsSheetTest, ALineBreakInTheServerOrUserNameOrThePasswordIsRefused) {
    // A POP3 command ends at a line break, so a name holding one would reach the server as two
    // commands, here with "DELE 1" as the second.
    for (const UINT id : {IDC_POP_LOGIN, IDC_POP_PASSWORD, IDC_POP_SERVER}) {
        m_pUi = std::make_unique<CScriptedUiServices>();
        m_pSettings->m_strServerName = "before";
        m_pSettings->m_strUserName = "before";
        m_pSettings->m_strPassword = "before";
        auto sheet = Open();
        // As a paste would put it there.
        Edit(sheet->Pop3Server(), id).setText(QStringLiteral("alice\r\nDELE 1"));
        Button(*sheet, IDC_SHEET_APPLY).click();

        const auto boxes = m_pUi->MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << id;
        EXPECT_EQ(boxes[0].strText, LoadString(IDS_ERR_LINE_BREAK));
        // Focus goes to the very field that holds the break, so the user can see which of the
        // three was refused.
        EXPECT_EQ(sheet->focusWidget(), &Edit(sheet->Pop3Server(), id));
        EXPECT_EQ(m_pSettings->m_strServerName, "before");
        EXPECT_EQ(m_pSettings->m_strUserName, "before");
        EXPECT_EQ(m_pSettings->m_strPassword, "before");
        // Cancel lets the sheet go although its field is still invalid.
        Button(*sheet, IDCANCEL).click();
    }
}

TEST_F(OptionsSheetTest, APageWithAnInvalidValueCannotBeLeft) {
    auto sheet = Open();
    ClickTab(*sheet, TAB_CHECKING);
    QLineEdit& minutes = Edit(sheet->Checking(), IDC_CHK_MINUTES);
    Type(minutes, QStringLiteral("1001"));

    // Two ways of leaving the page are tried, a click on a tab and a call to SetActivePage. Each
    // is refused with a message box of its own, which is why two boxes are expected below.
    ClickTab(*sheet, TAB_NOTIFY);
    EXPECT_EQ(sheet->ActivePage(), &sheet->Checking());
    EXPECT_FALSE(sheet->SetActivePage(TAB_POP3));
    EXPECT_EQ(sheet->ActivePage(), &sheet->Checking());
    ASSERT_EQ(m_pUi->MessageBoxes().size(), 2u);
    EXPECT_EQ(m_pUi->MessageBoxes()[0].strText, "Please enter an integer between 0 and 1000.");
    EXPECT_EQ(sheet->focusWidget(), &minutes);

    Type(minutes, QStringLiteral("10"));
    ClickTab(*sheet, TAB_NOTIFY);
    EXPECT_EQ(sheet->ActivePage(), &sheet->Notify());
    // Still the two boxes from before: leaving with a valid value says nothing.
    EXPECT_EQ(m_pUi->MessageBoxes().size(), 2u);
    // The value taken when the page was left is what OK commits from another page.
    Button(*sheet, IDOK).click();
    // The 10 typed minutes times 60; the seconds box was left at 0.
    EXPECT_EQ(m_pSettings->m_dwUpdateInterval, 600u);
}

TEST_F(OptionsSheetTest, OkAtOnceWritesEverySettingUnchanged) {
    CSettings& s = *m_pSettings;
    s.m_strServerName = "pop.example.org";
    // A QLineEdit holds 32767 characters unless told otherwise, so a page that kept that limit
    // would cut this name short and OK would store the cut text.
    s.m_strUserName = std::string(40000, 'u');  // longer than a line edit takes by default
    s.m_strPassword = "pa ss";
    s.m_bSavePassword = true;
    s.m_bAskPasswordAtStartup = true;
    s.m_nSecurity = SECURITY_STLS;
    s.m_nPort = 1110;
    s.m_strCaFile = "/etc/ca.pem";
    s.m_dwUpdateInterval = 61;
    s.m_bAutoNotify = true;
    s.m_bStartHidden = true;
    // The lone byte E9 is not valid UTF-8. A plain conversion to QString and back would replace
    // it, so the page has to bring file names through byte for byte.
    s.m_strWaveFilename = "/sounds/caf\xE9.wav";  // Latin-1 bytes, not UTF-8
    s.m_bPlayWave = false;
    s.m_bSpeakerBeep = true;
    s.m_bDesktopNotification = false;
    s.m_strLogFilename = "/tmp/pop.log";
    s.m_bVerbose = true;
    s.m_bMessageBoxOnErrors = false;
    s.m_strExternalMailReader = "mutt -f pop://";
    s.m_strSpawnProgramFilename = "notify-send %n";
    s.m_bSpawnNotOnFirstTransfer = true;
    // This sheet has no dial-up page to show the value, yet OK writes the whole profile, so it
    // must come through untouched as well.
    s.m_strDialUpPassword = "dial";
    // Gives the store a full set of values to compare with; without it everything written by OK
    // would look new.
    s.WriteProfile();
    const auto before = StoredValues();
    const int flushes = m_store.FlushCount();

    auto sheet = Open();
    Button(*sheet, IDOK).click();
    EXPECT_EQ(sheet->result(), IDOK);
    // One OK means one flush, not one for each page.
    EXPECT_EQ(m_store.FlushCount(), flushes + 1);
    // Compares the complete maps, so an added or a lost value fails the test just as a changed one
    // does.
    EXPECT_EQ(StoredValues(), before);
    EXPECT_EQ(s.m_strWaveFilename, "/sounds/caf\xE9.wav");
}

TEST_F(OptionsSheetTest, EveryEditAndEveryClickEnablesApply) {
    // One fresh sheet per control: nothing else has been touched.
    int controls = 0;
    for (int tab = TAB_POP3; tab <= TAB_READER; ++tab) {
        // This sheet only serves to collect the names of the controls on the page. Their pointers
        // would be no use later, because each control is then tried on a sheet of its own.
        auto probe = Open();
        std::vector<QString> names;
        for (QWidget* w : probe->PageAt(tab)->findChildren<QWidget*>()) {
            // Value controls are known by the prefix of their object name. Push buttons carry it
            // too but hold no value, so they are left out.
            if (w->objectName().startsWith(QLatin1String("control_")) &&
                qobject_cast<QPushButton*>(w) == nullptr) {
                names.push_back(w->objectName());
            }
        }
        for (const QString& name : names) {
            auto sheet = Open();
            sheet->SetActivePage(tab);
            QWidget* control = sheet->PageAt(tab)->findChild<QWidget*>(name);
            // Choosing a tab is not a change, so Apply must still be off here. Without this check
            // a sheet that enabled Apply too early would pass.
            EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
            if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                edit->setFocus();
                QTest::keyClicks(edit, QStringLiteral("1"));
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                Click(*check);
            } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                list->setFocus();
                // The key has to move to a neighbouring entry: Down from the first, and Up from
                // any other, which always has one above it. A key that changes nothing would not
                // enable Apply.
                QTest::keyClick(list, list->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
            } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
                spin->setFocus();
                QTest::keyClick(spin, Qt::Key_Up);
            } else {
                // A value control of another kind fails here on purpose: the test does not know
                // how to edit it and needs a branch for it.
                ADD_FAILURE() << name.toStdString();
            }
            EXPECT_TRUE(Button(*sheet, IDC_SHEET_APPLY).isEnabled()) << name.toStdString();
            ++controls;
        }
    }
    // If the name prefix ever changed, the loops would find nothing and pass without testing; this
    // catches that.
    EXPECT_GT(controls, 0);

    // Typing only in "Spawn Program Filename", then Apply: committed, and Apply is off again.
    auto sheet = Open();
    ClickTab(*sheet, TAB_READER);
    QTest::keyClicks(&Edit(sheet->MailReader(), IDC_RDR_PROGRAM), QStringLiteral("beep"));
    EXPECT_TRUE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
    EXPECT_TRUE(sheet->MailReader().IsModified());
    // Apply both commits and clears the page's modified flag, so the button goes off until the
    // next edit.
    Button(*sheet, IDC_SHEET_APPLY).click();
    EXPECT_EQ(m_pSettings->m_strSpawnProgramFilename, "beep");
    EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
    EXPECT_FALSE(sheet->MailReader().IsModified());
}

TEST_F(OptionsSheetTest, ApplyThenCancelKeepsWhatApplyCommitted) {
    auto sheet = Open();
    Type(Edit(sheet->Pop3Server(), IDC_POP_SERVER), QStringLiteral("applied.example.org"));
    Button(*sheet, IDC_SHEET_APPLY).click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(m_pSettings->m_strServerName, "applied.example.org");
    EXPECT_EQ(StoredValues()["Settings\\POP\\Server Name"], "applied.example.org");

    // Taken after Apply, so that the flush Apply made is not charged to Cancel.
    const int flushes = m_store.FlushCount();
    Type(Edit(sheet->Pop3Server(), IDC_POP_LOGIN), QStringLiteral("cancelled"));
    Button(*sheet, IDCANCEL).click();
    EXPECT_EQ(sheet->result(), IDCANCEL);
    EXPECT_EQ(m_pSettings->m_strServerName, "applied.example.org");
    // The name typed after Apply never leaves the box.
    EXPECT_EQ(m_pSettings->m_strUserName, "");
    EXPECT_EQ(m_store.FlushCount(), flushes);
    EXPECT_EQ(StoredValues()["Settings\\POP\\Server Name"], "applied.example.org");
}

TEST_F(OptionsSheetTest, TheSecureConnectionSettingsRoundTripThroughTheStore) {
    {
        auto sheet = Open();
        CPPOpt2& page = sheet->Pop3Server();
        auto& port = *FindControl<QSpinBox>(page, IDC_POP_PORT);
        auto& security = *FindControl<QComboBox>(page, IDC_POP_SECURITY);
        // The port 0 is shown as a word, not as a number.
        EXPECT_EQ(port.text(), QStringLiteral("Default"));  // 0
        EXPECT_EQ(security.currentText(), QStringLiteral("TLS"));
        EXPECT_EQ(security.count(), 3);
        EXPECT_EQ(security.itemText(0), QStringLiteral("None"));

        security.setFocus();
        // The entries are None, STLS and TLS, and TLS is selected at the start, so one step up
        // reaches STLS.
        QTest::keyClick(&security, Qt::Key_Up);  // STLS
        port.setFocus();
        // Selected first so that the digits replace the word "Default" instead of being added to
        // it.
        port.selectAll();
        QTest::keyClicks(&port, QStringLiteral("1995"));  // not yet taken in by the box
        Type(Edit(page, IDC_POP_CA_FILE), QStringLiteral("/etc/ssl/own-ca.pem"));
        ClickTab(*sheet, TAB_NOTIFY);
        auto& desktop = *FindControl<QCheckBox>(sheet->Notify(), IDC_NOT_DESKTOP);
        EXPECT_TRUE(desktop.isChecked());
        Click(desktop);
        ClickTab(*sheet, TAB_CHECKING);
        auto& remember = *FindControl<QCheckBox>(sheet->Checking(), IDC_CHK_REMEMBER);
        EXPECT_TRUE(remember.isChecked());
        Click(remember);
        Button(*sheet, IDOK).click();
    }
    // Destroyed before reading back, so the values below can only have come from the store.
    m_pSettings.reset();
    CSettings reread(m_store, m_cipher, 0);
    EXPECT_EQ(reread.m_nSecurity, SECURITY_STLS);
    EXPECT_EQ(reread.m_nPort, 1995);
    EXPECT_EQ(reread.m_strCaFile, "/etc/ssl/own-ca.pem");
    EXPECT_FALSE(reread.m_bDesktopNotification);
    EXPECT_FALSE(reread.m_bRememberSeenMail);

    // This sheet is never shown, so its controls must already be filled when the constructor
    // returns.
    CPSOptions sheet(reread, *m_pUi, false);
    EXPECT_EQ(FindControl<QComboBox>(sheet.Pop3Server(), IDC_POP_SECURITY)->currentText(),
              QStringLiteral("STLS"));
    EXPECT_EQ(FindControl<QSpinBox>(sheet.Pop3Server(), IDC_POP_PORT)->value(), 1995);
    EXPECT_EQ(Edit(sheet.Pop3Server(), IDC_POP_CA_FILE).text(),
              QStringLiteral("/etc/ssl/own-ca.pem"));
    EXPECT_FALSE(FindControl<QCheckBox>(sheet.Notify(), IDC_NOT_DESKTOP)->isChecked());
    EXPECT_FALSE(FindControl<QCheckBox>(sheet.Checking(), IDC_CHK_REMEMBER)->isChecked());
}

TEST_F(OptionsSheetTest, ThePasswordStoreBoxMovesThePasswordsOnOk) {
    CMemorySecretStore keyring;
    CFixedPasswordKey key(m_cipher);
    // Replaces the fixture's settings with ones that know a keyring. Both local objects would be
    // destroyed before the fixture's member, hence the reset further down.
    m_pSettings = std::make_unique<CSettings>(m_store, key, 0, &keyring);
    m_pSettings->m_strUserName = "alice";
    m_pSettings->m_strServerName = "pop.example.org";
    m_pSettings->m_strPassword = "pop secret";
    m_pSettings->m_strPasswordStore = "file";
    // Puts the password into the settings file first, so that there is something for OK to move
    // out of it.
    ASSERT_TRUE(m_pSettings->WriteProfile());
    {
        auto sheet = Open();
        auto& store = *FindControl<QComboBox>(sheet->Pop3Server(), IDC_POP_PASSWORD_STORE);
        ASSERT_EQ(store.count(), 2);
        EXPECT_EQ(store.currentText(), QStringLiteral("the settings file, enciphered"));
        store.setFocus();
        // The box has two entries and the file is the second, so one step up chooses the keyring.
        QTest::keyClick(&store, Qt::Key_Up);
        EXPECT_EQ(store.currentText(), QStringLiteral("the desktop's keyring"));
        Button(*sheet, IDOK).click();
    }
    m_pSettings.reset();  // before the keyring and the key it uses
    // The item's name is built as user@server:port. The port was left at its default, and 995, the
    // usual port for POP3 over TLS, is filled in.
    EXPECT_EQ(keyring.Items(),
              (std::map<std::string, std::string>{{"alice@pop.example.org:995", "pop secret"}}));
    // Uses at() because operator[] would create a missing entry as an empty string and hide its
    // absence. The entry must exist and be empty.
    EXPECT_EQ(StoredValues().at("Settings\\POP\\Password"), "");
    EXPECT_EQ(StoredValues().at("Settings\\POP\\Password Store"), "keyring");
}

TEST_F(OptionsSheetTest, AKeyringThatRefusesIsReportedOnOk) {
    CMemorySecretStore keyring;
    CFixedPasswordKey key(m_cipher);
    // Written straight to the store before the settings are constructed, so that they start with
    // the keyring chosen.
    m_store.WriteProfileString("Settings\\POP", "Password Store", "keyring");
    m_pSettings = std::make_unique<CSettings>(m_store, key, 0, &keyring);
    // Set after construction, so the refusal is first met by what the sheet does.
    keyring.SetRefuse(true);
    {
        auto sheet = Open();
        Type(Edit(sheet->Pop3Server(), IDC_POP_PASSWORD), QStringLiteral("typed"));
        Button(*sheet, IDOK).click();
    }
    m_pSettings.reset();
    const auto boxes = m_pUi->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Looks for a part of the message only, leaving the words around the keyring's own reason free
    // to change.
    EXPECT_NE(boxes[0].strText.find("the desktop keyring did not answer: refused for the test"),
              std::string::npos)
        << boxes[0].strText;
    // A refused password must not slip into the settings file instead: there is not even an empty
    // entry.
    EXPECT_FALSE(m_store.Find("Settings\\POP", "Password").has_value());
}

TEST_F(OptionsSheetTest, BrowseAsksWithTheButtonsFiltersAndReplacesTheWholeField) {
    // Both command fields start with a program and an option, so an answer that replaced only the
    // program's name would leave "/i" behind and show up.
    m_pSettings->m_strExternalMailReader = "EXCHNG32.EXE /i";
    m_pSettings->m_strSpawnProgramFilename = "EXCHNG32.EXE /i";
    using F = std::vector<std::pair<std::string, std::string>>;
    // The two reader fields hold command lines, so a chosen path with a space comes back in
    // quotes: /opt/My Tools/ping becomes '/opt/My Tools/ping'. The wave, log and certificate
    // fields hold plain paths, and "/var/tmp/new file.log" stays as it is.
    const struct {
        int tab;
        UINT button;
        UINT edit;
        UINT otherEdit;  // typed first; survives the refresh
        const char* title;
        F filters;
        const char* chosen;
        const char* expected;
    } cases[] = {
        {TAB_NOTIFY, IDC_NOT_BROWSE, IDC_NOT_WAVE_FILE, 0, "Choose a new wave file to play",
         F{{"Wave Files", "*.wav"}}, "/s/ding.wav", "/s/ding.wav"},
        {TAB_OTHER, IDC_OTH_BROWSE, IDC_OTH_LOG_FILE, 0, "Choose a file to save Log information",
         F{{"Log Files", "*.log"}}, "/var/tmp/new file.log", "/var/tmp/new file.log"},
        {TAB_READER, IDC_RDR_BROWSE_READER, IDC_RDR_READER, IDC_RDR_PROGRAM,
         "Choose an externel mail reader", F{{"Programs", "*"}}, "/usr/bin/mutt", "/usr/bin/mutt"},
        {TAB_READER, IDC_RDR_BROWSE_PROGRAM, IDC_RDR_PROGRAM, IDC_RDR_READER,
         "Choose a program to spawn on new mail", F{{"Programs", "*"}}, "/opt/My Tools/ping",
         "'/opt/My Tools/ping'"},
        {TAB_POP3, IDC_POP_CA_BROWSE, IDC_POP_CA_FILE, IDC_POP_SERVER,
         "Choose a file of certificate authorities",
         F{{"Certificate Files", "*.pem *.crt"}, {"All files", "*"}}, "/etc/ca.pem", "/etc/ca.pem"},
    };
    for (const auto& c : cases) {
        m_pUi = std::make_unique<CScriptedUiServices>();
        auto sheet = Open();
        sheet->SetActivePage(c.tab);
        COptionsPage& page = *sheet->ActivePage();
        const QString before = Edit(page, c.edit).text();

        m_pUi->QueueBrowseAnswer(std::nullopt);  // cancelled: nothing changes
        Button(page, c.button).click();
        EXPECT_EQ(Edit(page, c.edit).text(), before) << c.title;
        EXPECT_FALSE(page.IsModified());

        if (c.otherEdit != 0) {
            // Text still sitting in a neighbouring box is at risk when the page refills its
            // controls after Browse, unless it has been taken in first.
            QTest::keyClicks(&Edit(page, c.otherEdit), QStringLiteral("-typed"));
        }
        const QString other = c.otherEdit != 0 ? Edit(page, c.otherEdit).text() : QString();
        m_pUi->QueueBrowseAnswer(std::string(c.chosen));
        Button(page, c.button).click();
        EXPECT_EQ(Edit(page, c.edit).text().toStdString(), c.expected) << c.title;
        if (c.otherEdit != 0) {
            EXPECT_EQ(Edit(page, c.otherEdit).text(), other);
        }
        // A chosen file counts as an edit like typing does, whereas the cancelled request above
        // left the page unmodified.
        EXPECT_TRUE(page.IsModified());
        EXPECT_TRUE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());

        const auto requests = m_pUi->BrowseRequests();
        // The first request is the cancelled one, so the answered one is at index 1.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].strTitle, c.title);
        F filters;
        for (const SFileFilter& f : requests[1].filters) {
            filters.emplace_back(f.strName, f.strPattern);
        }
        EXPECT_EQ(filters, c.filters) << c.title;
        // Programs are the files that may be run, whatever their names.
        EXPECT_EQ(requests[1].bExecutablesOnly, c.tab == TAB_READER) << c.title;
        // The dialog gets no starting path, even when the field already holds text.
        EXPECT_EQ(requests[1].strInitialPath, "");
    }
}

TEST_F(OptionsSheetTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
    const std::filesystem::path entry = m_home.Path() / "config/autostart/larkbell.desktop";
    // Makes sure that the path lies inside the test's own folder before the sheet writes there.
    ASSERT_EQ(AutostartEntryPath(0), entry);
    auto sheet = Open();
    sheet->SetActivePage(TAB_OTHER);
    auto& startAtLogin = *FindControl<QCheckBox>(sheet->OtherSettings(), IDC_OTH_AUTOSTART);
    auto& closeToTray = *FindControl<QCheckBox>(sheet->OtherSettings(), IDC_OTH_CLOSE_TO_TRAY);
    EXPECT_FALSE(startAtLogin.isChecked());
    EXPECT_TRUE(closeToTray.isChecked());

    Click(startAtLogin);
    Click(closeToTray);
    // The entry file is created and the tray setting stored by Apply, not by the clicks
    // themselves.
    Button(*sheet, IDC_SHEET_APPLY).click();
    EXPECT_TRUE(IsAutostartOn(entry));
    std::stringstream stored;
    stored << std::ifstream(entry).rdbuf();
    const std::string text = stored.str();
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
    // The line break in the pattern proves that --hidden is the last argument, with no --profile
    // after it for profile 0.
    EXPECT_NE(text.find(" --hidden\n"), std::string::npos) << text;
    EXPECT_FALSE(m_pSettings->m_bCloseToTray);
    EXPECT_EQ(StoredValues()["Settings\\User Interface\\Close To Tray"], "0");

    // The second click clears the box again, and the OK that follows deletes the file instead of
    // leaving a disabled entry.
    Click(startAtLogin);
    Button(*sheet, IDOK).click();
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(AutostartEntryTest, TheEntryRunsLarkbellNotTheWindowProgram) {
    CTempDir tree;
    const std::filesystem::path bin = tree.Path() / "bin";
    const std::filesystem::path libexec = tree.Path() / "libexec";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(libexec);
    for (const std::filesystem::path& program : {bin / "larkbell", libexec / "larkbell-window"}) {
        // Small scripts with run permission stand in for the two programs; the test only looks
        // them up and never starts them.
        std::ofstream(program) << "#!/bin/sh\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    const std::filesystem::path window = libexec / "larkbell-window";
    // Found by its name on PATH: the entry says just that.
    EXPECT_EQ(AutostartCommand(window, "/nonexistent:" + bin.string()), "larkbell");
    // Another "larkbell" first on PATH, or none: this installation's, by its whole path.
    const std::filesystem::path other = tree.Path() / "other";
    std::filesystem::create_directories(other);
    std::ofstream(other / "larkbell") << "#!/bin/sh\n";
    std::filesystem::permissions(other / "larkbell", std::filesystem::perms::owner_all);
    EXPECT_EQ(AutostartCommand(window, other.string() + ":" + bin.string()),
              (bin / "larkbell").string());
    EXPECT_EQ(AutostartCommand(window, ""), (bin / "larkbell").string());
    // The window program of a build folder has the launcher beside it.
    EXPECT_EQ(AutostartCommand(bin / "larkbell-window", ""), (bin / "larkbell").string());
    // The pattern runs from one line break to the next, so it also proves that profile 0 gets no
    // --profile argument.
    EXPECT_NE(AutostartEntryText("larkbell", 0).find("\nExec=larkbell --hidden\n"),
              std::string::npos);
}

TEST(AutostartEntryTest, OtherProfilesHaveTheirOwnEntryAndAQuotedProgramStaysOneWord) {
    CTempDir home;
    // Here the home folder itself is the configuration folder, so "autostart" lies directly below
    // it.
    CScopedEnv config("XDG_CONFIG_HOME", home.Path().c_str());
    EXPECT_EQ(AutostartEntryPath(3), home.Path() / "autostart/larkbell-3.desktop");
    const std::string text = AutostartEntryText("/opt/My Mail/lark$bell", 3);
    // The file holds two backslashes before the dollar sign. Inside quotes the dollar needs one,
    // and that backslash must be doubled again because the value of a desktop entry has its own
    // escapes.
    EXPECT_NE(text.find("Exec=\"/opt/My Mail/lark\\\\$bell\" --hidden --profile 3\n"),
              std::string::npos)
        << text;
    // Switched off by a desktop's settings tool, it counts as off.
    const std::filesystem::path entry = AutostartEntryPath(3);
    ASSERT_TRUE(WriteAutostartEntry(entry, "/usr/bin/larkbell", 3));
    EXPECT_TRUE(IsAutostartOn(entry));
    // Added at the end of the file, so the key falls into the entry's existing group. The file is
    // still there, so its mere existence cannot be what decides whether autostart is on.
    std::ofstream(entry, std::ios::app) << "Hidden=true\n";
    EXPECT_FALSE(IsAutostartOn(entry));
}

TEST_F(OptionsSheetTest, TheReadersBrowseOffersTheInstalledMailProgramsThenOther) {
    const std::filesystem::path apps = m_home.Path() / "system/applications";
    std::filesystem::create_directories(apps);
    // Of the three programs only this one should be offered: it handles mailto links and is not
    // hidden. The editor lacks the mailto type, and the third has it but asks not to be displayed.
    std::ofstream(apps / "post.desktop")
        << "[Desktop Entry]\nType=Application\nName=Post Office\nExec=post --compose %u\n"
           "MimeType=text/plain;x-scheme-handler/mailto;\n";
    std::ofstream(apps / "editor.desktop")
        << "[Desktop Entry]\nName=Editor\nExec=edit %f\nMimeType=text/plain;\n";
    std::ofstream(apps / "quiet.desktop")
        << "[Desktop Entry]\nName=Quiet\nExec=quiet\nNoDisplay=true\n"
           "MimeType=x-scheme-handler/mailto;\n";

    auto sheet = Open();
    sheet->SetActivePage(TAB_READER);
    QStringList offered;
    // Must be called before the click that opens the menu, since the menu holds that click until
    // it is answered. The text is captured by copy because the argument is gone by the time the
    // menu appears.
    auto choose = [&](const QString& text) {
        WhenLoopRuns([&offered, text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                // Reports that there is nothing to answer yet; true is returned once the key has
                // been sent.
                return false;
            }
            // Keeps the entries of the latest menu only.
            offered.clear();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    offered << action->text();
                }
                if (action->text() == text) {
                    menu->setActiveAction(action);
                }
            }
            // Return chooses the entry made active above, as a user at the keyboard would.
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        });
    };
    choose(QStringLiteral("Post Office"));
    Button(sheet->MailReader(), IDC_RDR_BROWSE_READER).click();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Post Office"), QStringLiteral("Other...")}));
    // The %u of the Exec line stands for a link, and there is none when the reader is simply
    // started, so it is dropped.
    EXPECT_EQ(Edit(sheet->MailReader(), IDC_RDR_READER).text(), "post --compose");
    EXPECT_TRUE(sheet->MailReader().IsModified());

    // "Other..." asks for a program file.
    m_pUi->QueueBrowseAnswer(std::string("/usr/bin/mutt"));
    choose(QStringLiteral("Other..."));
    Button(sheet->MailReader(), IDC_RDR_BROWSE_READER).click();
    EXPECT_EQ(Edit(sheet->MailReader(), IDC_RDR_READER).text(), "/usr/bin/mutt");
}

TEST_F(OptionsSheetTest, BrowsedProgramsReadBackAsOneWord) {
    // Each path after the first has characters that would go wrong unquoted: a space, a single
    // quote, a double quote and a backslash, a tab, shell signs, or percent signs.
    const char* paths[] = {"/usr/bin/mutt", "/opt/My Tools/ping", "/o'brien/run", "/a\"b\\c",
                           "/tab\there",    "/odd$dir/`x`",       "/100%/n%n"};
    for (const char* path : paths) {
        const auto line = SplitCommandLine(CommandLineForPath(path));
        ASSERT_TRUE(line.has_value()) << path;
        EXPECT_EQ(*line, std::vector<std::string>{path});
        // A spawn command is expanded before it is split, so a percent sign in a path needs
        // protection of its own. Without it the "%n" at the end of the last path would turn into
        // the number 3.
        const auto spawned = SplitCommandLine(ExpandSpawnTemplate(CommandTemplateForPath(path), 3));
        ASSERT_TRUE(spawned.has_value()) << path;
        EXPECT_EQ(*spawned, std::vector<std::string>{path});
    }
    // A path that needs no quoting is left bare, which keeps the field easy to read.
    EXPECT_EQ(CommandLineForPath("/usr/bin/mutt"), "/usr/bin/mutt");
}

TEST_F(OptionsSheetTest, PlayPlaysTheTypedFileAndWaits) {
    m_pSettings->m_bPlayWave = false;  // Play works whatever "Play Wave" says
    auto sheet = Open();
    ClickTab(*sheet, TAB_NOTIFY);
    Type(Edit(sheet->Notify(), IDC_NOT_WAVE_FILE), QStringLiteral("/s/typed.wav"));
    // Typing set the flag; it is cleared so that the check at the end shows whether Play sets it.
    sheet->Notify().SetModified(false);

    // The first sound succeeds and the second fails, so the single message box expected below
    // belongs to the failure.
    for (bool played : {true, false}) {
        m_pUi->SetPlayWaveResult(played);
        Button(sheet->Notify(), IDC_NOT_PLAY).click();
    }
    // Both records say "sync": the page waits for the sound, which is how it can learn of a
    // failure and report it.
    EXPECT_EQ(m_pUi->Waves(),
              (std::vector<std::string>{"/s/typed.wav (sync)", "/s/typed.wav (sync)"}));
    const auto boxes = m_pUi->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strText, "Sound could not be played succesfully");
    EXPECT_EQ(boxes[0].nStyle, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(sheet->Notify().IsModified());
    // Play used the text in the box, while the settings keep the old name because nothing was
    // committed.
    EXPECT_EQ(m_pSettings->m_strWaveFilename, "newmail.wav");
}

TEST_F(OptionsSheetTest, ResetLogEmptiesTheTypedFileOrSaysItCannot) {
    CTempDir folder;
    const std::filesystem::path log = folder / "typed.log";
    // Some content to begin with, so that a size of 0 afterwards proves the file was emptied.
    std::ofstream(log) << "01/01/24 10:00:00 : USER ann\n";
    const struct {
        std::string name;
        bool opened;
    } cases[] = {
        {log.string(), true},
        {"", false},
        {(folder / "missing" / "x.log").string(), false},
    };
    for (const auto& c : cases) {
        m_pUi = std::make_unique<CScriptedUiServices>();
        auto sheet = Open();
        ClickTab(*sheet, TAB_OTHER);
        Type(Edit(sheet->OtherSettings(), IDC_OTH_LOG_FILE), QString::fromStdString(c.name));
        // Clears the flag set by typing, so that the check below concerns the Reset button alone.
        sheet->OtherSettings().SetModified(false);
        Button(sheet->OtherSettings(), IDC_OTH_RESET_LOG).click();

        if (c.opened) {
            EXPECT_TRUE(m_pUi->MessageBoxes().empty());
            EXPECT_EQ(std::filesystem::file_size(log), 0u);
        } else {
            ASSERT_EQ(m_pUi->MessageBoxes().size(), 1u) << c.name;
            EXPECT_EQ(m_pUi->MessageBoxes()[0].strText, "Error: could not open logfile");
        }
        EXPECT_FALSE(sheet->OtherSettings().IsModified());
        EXPECT_EQ(m_pSettings->m_strLogFilename, "request.log");  // typed, not committed
    }
}

TEST_F(OptionsSheetTest, TheHelpButtonOpensTheTopicOfThePageOnDisplay) {
    auto sheet = Open();
    for (int tab = TAB_POP3; tab <= TAB_READER; ++tab) {
        ClickTab(*sheet, tab);
        Button(*sheet, IDC_SHEET_HELP).click();
    }
    // The topics pile up in one list, so its order shows that each click used the page then on
    // display.
    EXPECT_EQ(m_pUi->HelpTopics(), (std::vector<unsigned>{10001, 10002, 10003, 10004, 10005}));
}

TEST_F(OptionsSheetTest, EveryControlOfTheHelpTablesHasItsTopicsText) {
    auto sheet = Open();
    const struct {
        int tab;  // -1: the sheet's buttons
        UINT control;
        unsigned topic;  // 0: no control help
    } cases[] = {
        {-1, IDOK, 502},
        {-1, IDCANCEL, 500},
        {-1, IDC_SHEET_APPLY, 503},
        {-1, IDC_SHEET_HELP, 501},
        {TAB_POP3, 10003, 1001},
        {TAB_POP3, 10002, 1002},
        {TAB_POP3, 10001, 1003},
        {TAB_POP3, 10020, 1006},
        {TAB_POP3, 10019, 1004},
        {TAB_POP3, 10018, 1005},
        {TAB_POP3, IDC_POP_SECURITY, 1007},
        {TAB_POP3, IDC_POP_PORT, 1008},
        {TAB_POP3, IDC_POP_CA_FILE, 1009},
        {TAB_POP3, IDC_POP_CA_BROWSE, 504},
        {TAB_CHECKING, 10011, 2001},
        {TAB_CHECKING, 10043, 2002},
        {TAB_CHECKING, 10006, 2003},
        {TAB_CHECKING, 10004, 2004},
        {TAB_CHECKING, 10005, 2004},
        {TAB_NOTIFY, 10009, 3002},
        {TAB_NOTIFY, 10007, 3004},
        {TAB_NOTIFY, 10008, 3001},
        {TAB_NOTIFY, 10012, 3005},
        {TAB_NOTIFY, 10010, 504},
        {TAB_NOTIFY, IDC_NOT_DESKTOP, 3006},
        {TAB_NOTIFY, 10029, 0},  // Play
        {TAB_OTHER, 10015, 504},
        {TAB_OTHER, 10014, 4002},
        {TAB_OTHER, 10013, 4001},
        {TAB_OTHER, 10012, 4005},
        {TAB_OTHER, 10030, 0},  // Verbose
        {TAB_OTHER, 10031, 0},  // Reset log
        {TAB_READER, 10019, 5001},
        {TAB_READER, 10018, 504},
        {TAB_READER, 10021, 504},
        {TAB_READER, 10022, 5002},
        {TAB_READER, 10023, 5003},
        {TAB_READER, 10020, 0},  // the program's command
    };
    for (const auto& c : cases) {
        // The same number can occur on several pages, as 10019 does on the POP3 and the reader
        // page, so a control is looked up within its own page. The cast gives both arms of the
        // conditional a common type.
        const QWidget& where = c.tab < 0 ? static_cast<QWidget&>(*sheet) : *sheet->PageAt(c.tab);
        const QWidget* control = FindControl<QWidget>(where, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        if (c.topic == 0) {
            EXPECT_TRUE(control->whatsThis().isEmpty()) << c.control;
        } else {
            // Checked first because the comparison below would otherwise build a string from a
            // null pointer.
            ASSERT_NE(ControlHelpText(c.topic), nullptr) << c.topic;
            EXPECT_EQ(control->whatsThis().toStdString(), ControlHelpText(c.topic)) << c.control;
        }
    }
}

TEST_F(OptionsSheetTest, F1ShowsTheHelpOfTheFocusedControlOnly) {
    auto sheet = Open();
    ClickTab(*sheet, TAB_NOTIFY);
    QWidget& beep = *FindControl<QCheckBox>(sheet->Notify(), IDC_NOT_BEEP);
    beep.setFocus();
    QTest::keyClick(&beep, Qt::Key_F1);
    // The bubble need not be up when the key event returns, so events are processed until it is.
    ASSERT_TRUE(PumpEventsUntil([] { return ShownWhatsThis() != nullptr; }));
    QWhatsThis::hideText();
    // Waits until it has really gone, or the check on the Play button could find this one.
    ASSERT_TRUE(PumpEventsUntil([] { return ShownWhatsThis() == nullptr; }));

    // Play has no help text, so F1 must show nothing there and must not fall back to the help of
    // the page either.
    QWidget& play = Button(sheet->Notify(), IDC_NOT_PLAY);
    play.setFocus();
    QTest::keyClick(&play, Qt::Key_F1);
    // Gives a wrongly opened bubble the chance to appear before it is ruled out.
    QApplication::processEvents();
    EXPECT_EQ(ShownWhatsThis(), nullptr);
    EXPECT_TRUE(m_pUi->HelpTopics().empty());  // control help is not the page's topic
}

TEST_F(OptionsSheetTest, RightClickOffersTheControlHelp) {
    auto sheet = Open();
    // One control without a context menu of its own and one with it, since the help entry has to
    // be added in both cases.
    for (UINT id : {IDC_POP_SAVE_PASSWORD, IDC_POP_SERVER}) {
        QWidget& control = *FindControl<QWidget>(sheet->Pop3Server(), id);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3),
                                control.mapToGlobal(QPoint(3, 3)));
        // The event is delivered directly, and the test goes on while the menu is open, so the
        // menu must not hold the handler in a loop of its own.
        QApplication::sendEvent(&control, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << id;
        // The help entry is the last one, below whatever the control offers itself.
        QAction* help = menu->actions().constLast();
        EXPECT_EQ(help->text(), QStringLiteral("&What's This?"));
        // The edit box keeps its own entries (undo, copy, paste ...) above it.
        EXPECT_EQ(menu->actions().size() > 1, id == IDC_POP_SERVER);
        menu->close();
        help->trigger();
        ASSERT_TRUE(PumpEventsUntil([] { return ShownWhatsThis() != nullptr; })) << id;
        QWhatsThis::hideText();
    }
}

TEST_F(OptionsSheetTest, RunOptionsSheetGivesTheButtonThatEndedIt) {
    for (UINT button : {SHEET_OK, SHEET_CANCEL}) {
        // Prepared before RunOptionsSheet is called, because that call does not return until the
        // sheet has been ended from within.
        AnswerModal<CPSOptions>([button](CPSOptions& sheet) {
            EXPECT_EQ(sheet.ActivePage(), &sheet.Pop3Server());
            EXPECT_EQ(sheet.PageCount(), 5);
            Button(sheet, button).click();
        });
        EXPECT_EQ(RunOptionsSheet(*m_pSettings, *m_pUi, false, nullptr), static_cast<int>(button));
    }
}

TEST_F(OptionsSheetTest, OnTheDesktopTheMessageAndTheFileDialogOpenOverTheSheet) {
    CPrivateSessionBus bus;
    CQtUiServices services(bus.Connection());
    // An old command in the field, so that the chosen program has something to replace.
    m_pSettings->m_strExternalMailReader = "EXCHNG32.EXE /i";
    QString message;
    QString chosen;
    // The inner answers are prepared inside this one, each just before the click that opens its
    // dialog, because every such click waits until its dialog is closed.
    AnswerModal<CPSOptions>([&](CPSOptions& sheet) {
        sheet.SetActivePage(TAB_CHECKING);
        Type(Edit(sheet.Checking(), IDC_CHK_MINUTES), QStringLiteral("1001"));
        AnswerModal<QMessageBox>([&](QMessageBox& box) {
            message = box.text();
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Larkbell"));
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            box.button(QMessageBox::Ok)->click();
        });
        Button(sheet, IDOK).click();  // returns once the box is answered
        // The refused OK leaves the sheet open; going on with a closed one would make the
        // remaining steps meaningless.
        ASSERT_TRUE(sheet.isVisible());
        Type(Edit(sheet.Checking(), IDC_CHK_MINUTES), QStringLiteral("2"));

        ASSERT_TRUE(sheet.SetActivePage(TAB_READER));
        AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &sheet);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose an externel mail reader"));
            dialog.selectFile(QStringLiteral("/usr/bin/true"));
            // QFileDialog declares accept as protected while QDialog has it public. The call
            // through the base is allowed and, being virtual, still runs the file dialog's own
            // version.
            static_cast<QDialog&>(dialog).accept();
        });
        Button(sheet.MailReader(), IDC_RDR_BROWSE_READER).click();
        chosen = Edit(sheet.MailReader(), IDC_RDR_READER).text();
        Button(sheet, IDOK).click();
    });
    EXPECT_EQ(RunOptionsSheet(*m_pSettings, services, false, nullptr), IDOK);
    EXPECT_EQ(message, QStringLiteral("Please enter an integer between 0 and 1000."));
    EXPECT_EQ(chosen, QStringLiteral("/usr/bin/true"));
    // 2 minutes times 60, from the value typed after the refusal.
    EXPECT_EQ(m_pSettings->m_dwUpdateInterval, 120u);
    EXPECT_EQ(m_pSettings->m_strExternalMailReader, "/usr/bin/true");
}

}  // namespace

namespace {

TEST_F(OptionsSheetTest, TheSignInBoxOffersEveryMechanismAndStoresTheOneChosen) {
    m_pSettings->m_strAuthentication = "cram-md5";
    {
        auto sheet = Open();
        auto& box = *FindControl<QComboBox>(sheet->Pop3Server(), IDC_POP_AUTHENTICATION);
        // Nine mechanisms and the automatic choice, which stands first.
        ASSERT_EQ(box.count(), 10);
        EXPECT_EQ(box.itemText(0), QStringLiteral("Automatic (the strongest the server offers)"));
        EXPECT_EQ(box.itemText(1), QStringLiteral("USER/PASS"));
        EXPECT_EQ(box.currentText(), QStringLiteral("CRAM-MD5"));
        box.setFocus();
        // One step down from CRAM-MD5. What is stored below is the lower-case name "scram-sha-1",
        // not the label shown in the box.
        QTest::keyClick(&box, Qt::Key_Down);
        EXPECT_EQ(box.currentText(), QStringLiteral("SCRAM-SHA-1"));
        Button(*sheet, IDOK).click();
    }
    EXPECT_EQ(m_pSettings->m_strAuthentication, "scram-sha-1");
    EXPECT_EQ(StoredValues().at("Settings\\POP\\Authentication"), "scram-sha-1");
}

}  // namespace

namespace {

TEST_F(OptionsSheetTest, SignInAsksForTheClientIdAndKeepsTheSignInAtOnce) {
    COAuthProviderServer::SOptions options;
    options.strUser = "alice@example.net";
    COAuthProviderServer provider(options);
    std::string error;
    ASSERT_TRUE(provider.Start(error)) << error;
    // Opening the sign-in page runs this command in place of a real browser, so the test goes
    // through without a person.
    const CScopedEnv browser("BROWSER", COAuthProviderServer::BrowserCommand().c_str());
    m_pSettings->m_strOAuthAuthorizationUrl = provider.AuthorizationUrl();
    m_pSettings->m_strOAuthTokenUrl = provider.TokenUrl();
    m_pSettings->m_strOAuthScope = "pop";
    auto sheet = Open();
    auto* state = sheet->Pop3Server().findChild<QLabel*>(QStringLiteral("signInState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), QStringLiteral("Not signed in with OAuth 2.0"));

    // The names as typed, not yet applied.
    QTest::keyClicks(&Edit(sheet->Pop3Server(), IDC_POP_LOGIN),
                     QStringLiteral("alice@example.net"));
    QTest::keyClicks(&Edit(sheet->Pop3Server(), IDC_POP_SERVER), QStringLiteral("pop.example.net"));
    // The client id is asked for, in a box of its own.
    bool bAsked = false;
    // Must be started before the click, since the input box holds that click until it is closed.
    // The timer fires inside the box's own event loop; if another kind of window is up, bAsked
    // stays false and the test fails.
    QTimer::singleShot(0, [&bAsked, &options] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            bAsked = true;
            box->setTextValue(QString::fromStdString(options.strClientId));
            box->accept();
        }
    });
    // Returns when the sign-in is over, so the state label and the provider's counts can be read
    // straight away.
    Button(sheet->Pop3Server(), IDC_POP_SIGN_IN).click();
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(m_pUi->MessageBoxes().empty());
    EXPECT_EQ(state->text(), QStringLiteral("Signed in with OAuth 2.0"));
    // Exactly one code was exchanged, and the hint the provider got is the user name from the box,
    // though it was never applied.
    EXPECT_EQ(provider.Stats().value("code_grants").toInt(), 1);
    EXPECT_EQ(provider.Stats().value("login_hints").toArray().at(0).toString(),
              QStringLiteral("alice@example.net"));
    // Kept at once, enciphered, with the client id.
    EXPECT_EQ(m_pSettings->m_strOAuthClientId, options.strClientId);
    // Neither OK nor Apply has been pressed: a completed sign-in writes its token by itself.
    const auto stored = m_store.Find("Settings\\OAuth", "Refresh Token");
    ASSERT_TRUE(stored.has_value());
    // A search from the end limited to position 0 tests whether the deciphered text starts with
    // "rt-".
    EXPECT_EQ(m_cipher.Decode(std::get<std::string>(*stored)).rfind("rt-", 0), 0u);
}

TEST_F(OptionsSheetTest, SignInWithoutNamesSaysWhatIsMissing) {
    auto sheet = Open();
    // Both names are empty in fresh settings, so the button must stop at the message without
    // asking for a client id.
    Button(sheet->Pop3Server(), IDC_POP_SIGN_IN).click();
    ASSERT_EQ(m_pUi->MessageBoxes().size(), 1u);
    EXPECT_EQ(m_pUi->MessageBoxes()[0].strText,
              "Fill in the user name and the server name before signing in.");
}

}  // namespace

namespace {

// The access key of a text with "&" marks ("&&" is a plain "&"); 0 when it has none.
QChar AccessKey(const QString& text) {
    // Stops one short of the end, so a lone "&" as the last character marks nothing and text[at +
    // 1] is always valid. "&Apply" gives 'a', and "Save && &Quit" gives 'q'.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != QLatin1Char('&')) {
            continue;
        }
        if (text[at + 1] == QLatin1Char('&')) {
            // Steps over the second sign of the pair as well; otherwise "&&Q" would be read as a
            // plain character followed by a marked Q.
            ++at;
            continue;
        }
        // Lower case, because Alt with a letter works the same for "&A" and "&a", and the two must
        // count as a clash.
        return text[at + 1].toLower();
    }
    return {};
}

// Every access key that works while `page` is shown, with the controls that carry it: the
// page's buttons, boxes, group titles and labels that lead to a control, and the sheet's own
// buttons.
std::map<QChar, QStringList> AccessKeys(const CPSOptions& sheet, const QWidget& page) {
    std::map<QChar, QStringList> keys;
    // Texts without an access key are dropped here, so the map holds only keys that are in use.
    const auto add = [&keys](const QString& text) {
        if (const QChar key = AccessKey(text); !key.isNull()) {
            keys[key].push_back(text);
        }
    };
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        add(button->text());
    }
    for (const QGroupBox* group : page.findChildren<QGroupBox*>()) {
        add(group->title());
    }
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        // A label passes its key on to its buddy; without one the mark leads nowhere and cannot
        // clash.
        if (label->buddy() != nullptr) {
            add(label->text());
        }
    }
    // The search goes through all levels and so finds the buttons of every page too. Those of the
    // shown page are already in the map and would count twice, and those of the other pages do not
    // work while hidden, so only buttons outside all pages are added.
    for (const QPushButton* button : sheet.findChildren<QPushButton*>()) {
        bool bOnAPage = false;
        for (int tab = 0; tab < sheet.PageCount(); ++tab) {
            bOnAPage = bOnAPage || sheet.PageAt(tab)->isAncestorOf(button);
        }
        if (!bOnAPage) {
            add(button->text());
        }
    }
    return keys;
}

}  // namespace

TEST_F(OptionsSheetTest, NoAccessKeyIsGivenTwiceOnAPage) {
    auto sheet = Open();
    for (int tab = 0; tab < sheet->PageCount(); ++tab) {
        const COptionsPage& page = *sheet->PageAt(tab);
        // The sheet's own buttons are in the map for every page, so a key may be used again on two
        // different pages but not on a page and on the sheet.
        for (const auto& [key, texts] : AccessKeys(*sheet, page)) {
            EXPECT_EQ(texts.size(), 1)
                << page.Caption().toStdString() << ": Alt+" << QString(key).toStdString() << " in "
                << texts.join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(OptionsSheetTest, TheCheckingPageSaysPlainlyWhileAutomaticCheckingIsOff) {
    for (const bool bOn : {true, false}) {
        m_pSettings->m_bAutoNotify = bOn;
        auto sheet = Open();
        // The page must be on display first: isVisible is false for anything on a hidden page,
        // whatever the note's own state.
        sheet->SetActivePage(1);
        CPPOpt1& page = sheet->Checking();
        EXPECT_EQ(page.AutoOffNote().isVisible(), !bOn) << bOn;
        EXPECT_EQ(page.AutoOffNote().text().toStdString(),
                  "Automatic checking is off: mail is checked only when you choose Check Mail.");
        // Switching the box turns the note over at once, with no Apply in between, so it follows
        // the control and not the stored setting.
        FindControl<QCheckBox>(page, IDC_CHK_AUTO)->click();
        EXPECT_EQ(page.AutoOffNote().isVisible(), bOn) << bOn;
    }
}
