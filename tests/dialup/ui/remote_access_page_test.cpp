// SPDX-License-Identifier: GPL-3.0-or-later
// The "Remote Access" page and its login dialog in the real options sheet, offscreen, over
// the dial-up binding to a NetworkManager stand-in on a private system bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWhatsThis>
#include <cerrno>
#include <memory>

#include "dialup/nm_stand_in.h"
#include "dialup/scripted_ras_link.h"
#include "dialup/ui/login_dlg.h"
#include "dialup/ui/remote_access_page.h"
#include "platform/tick_clock.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/qt_window_system.h"
#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/memory_profile_store.h"
#include "settings/settings.h"
#include "settings/ui/control_help.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/qt_ui_services.h"
#include "support/recording_program_starter.h"
#include "support/scripted_ui_services.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"
#include "support/ui/user_input.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int TAB_REMOTE_ACCESS = 5;

// Keeps the order shown, so a comparison checks the sorting as well as the contents.
QStringList Items(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items.push_back(list.itemText(i));
    }
    return items;
}

class RemoteAccessPageTest : public testing::Test {
protected:
    // Widgets need an application object, so this comes before a test can open a sheet.
    RemoteAccessPageTest() { TestApplication(); }
    // The help popup belongs to the application, not to a sheet, and would otherwise stay open
    // into the next test.
    ~RemoteAccessPageTest() override { QWhatsThis::hideText(); }

    void SetUp() override {
        ASSERT_TRUE(m_nm.Start());
        ASSERT_EQ(m_link.Load(), RASLINK_OK);
        // Neither sorted nor in one letter case, so the page's order (alpha, Beta, Provider, zeta)
        // differs from the service's.
        for (const char* name : {"zeta", "Provider", "alpha", "Beta"}) {
            m_nm.AddProfile(QString::fromLatin1(name), QStringLiteral("gsm"));
        }
        // The interval and the entry list are enabled only with both boxes checked, so tests can
        // use them right after Open.
        m_settings.m_bMonitor = true;
        m_settings.m_bDialIn = true;
        m_settings.m_strServiceName = "Provider";
        m_settings.m_dwDialUpInterval = 5;
    }

    // The sheet, shown on the Remote Access page.
    std::unique_ptr<CPSOptions> Open() {
        auto sheet =
            std::make_unique<CPSOptions>(m_settings, m_ui, true, nullptr, IDS_OPTIONS_CAPTION, 0,
                                         RemoteAccessPageFactory(m_link));
        sheet->show();
        auto* bar = sheet->findChild<QTabBar*>();
        // Switches pages with a real click on the tab. The index counts from 0, so 5 is the sixth
        // tab, which exists only because the sheet is created with the service available.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TAB_REMOTE_ACCESS).center());
        return sheet;
    }

    // Only for a sheet that has the page: the result of the cast is dereferenced without a check.
    static CPPOpt6& Page(const CPSOptions& sheet) {
        return *dynamic_cast<CPPOpt6*>(sheet.RemoteAccess());
    }
    static QPushButton& Button(const QWidget& parent, UINT id) {
        return *FindControl<QPushButton>(parent, id);
    }
    static QCheckBox& Check(const QWidget& page, UINT id) {
        return *FindControl<QCheckBox>(page, id);
    }
    static QComboBox& Entries(const QWidget& page) {
        return *FindControl<QComboBox>(page, IDC_RAS_ENTRIES);
    }

    // The link is built from the bus address and the starter, and the settings from the store and
    // the cipher, so these have to be declared first.
    CNetworkManagerStandIn m_nm;
    CRecordingProgramStarter m_starter;
    CRasLink m_link{m_nm.Address(), m_starter};
    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{"cmIcn7YlAOOfN0QthjQfKDqw"};
    CSettings m_settings{m_store, m_cipher, 0};
    CScriptedUiServices m_ui;
};

TEST_F(RemoteAccessPageTest, TheSheetHasThePageExactlyWhenTheServiceIsBound) {
    const CTempDir dir;
    CRasLink noBus("unix:path=" + (dir / "no-bus").string(), m_starter);
    for (CRasLink* link : {&noBus, &m_link}) {
        // SetUp has already loaded m_link, so its round also shows that a second Load in a row
        // gives RASLINK_OK.
        const bool bAvailable = link->Load() == RASLINK_OK;
        CPSOptions sheet(m_settings, m_ui, bAvailable, nullptr, IDS_OPTIONS_CAPTION, 0,
                         RemoteAccessPageFactory(*link));
        // The page comes last: without it the sheet has five pages, at 0 to 4, and with it six, so
        // it is at 5.
        ASSERT_EQ(sheet.PageCount(), bAvailable ? 6 : 5);
        if (bAvailable) {
            EXPECT_EQ(sheet.PageAt(5)->Caption(), QStringLiteral("Remote Access"));
            EXPECT_EQ(sheet.PageAt(5)->TemplateId(), IDD_OPT_REMOTE_ACCESS);
        }
    }
}

TEST_F(RemoteAccessPageTest, TheWindowsOptionsCommandShowsThePageWhileTheServiceIsBound) {
    const CSettingsRegistration registration(m_settings);
    const CPrivateSessionBus session;
    CQtUiServices ui(session.Connection());
    CQtWindowSystem windows(SystemTickClock());
    for (const int bAvailable : {0, 1}) {
        // Its constructor sets the flag to true and the next line replaces that with the value of
        // this round. It is here for its destructor, which sets the flag back to false however the
        // round ends.
        const CRasAvailable available;
        g_bRasAvailable = bAvailable;
        CDesktopFrontEnd frontEnd(windows, ui, m_starter, m_link);
        frontEnd.Start("", false);
        int pages = 0;
        // Set up before the command, which does not return while the modal sheet is open; reject
        // closes it. If no sheet appears, `pages` stays 0 and the check fails.
        AnswerModal<CPSOptions>([&pages](CPSOptions& sheet) {
            pages = sheet.PageCount();
            sheet.reject();
        });
        frontEnd.Window().RunCommand(ID_MAIL_OPTIONS);
        EXPECT_EQ(pages, bAvailable != 0 ? 6 : 5);
    }
}

TEST_F(RemoteAccessPageTest, ControlsFollowTheCheckBoxesOnTheScreenAndApplyStoresThePage) {
    m_settings.m_bMonitor = false;
    m_settings.m_bDialIn = false;
    m_settings.m_bAskDisconnect = false;
    auto sheet = Open();
    const CPPOpt6& page = Page(*sheet);
    const auto enabled = [&page] {
        std::vector<bool> states;
        // The order of the ids is the order of the values in the ElementsAre lists below.
        for (UINT id : {IDC_RAS_DIAL_IN, IDC_RAS_ASK_DISCONNECT, IDC_RAS_INTERVAL, IDC_RAS_ENTRIES,
                        IDC_RAS_NEW_ENTRY, IDC_RAS_EDIT_ENTRY, IDC_RAS_LOG_ON_AS}) {
            states.push_back(FindControl<QWidget>(page, id)->isEnabled());
        }
        return states;
    };
    // With monitoring off the first four controls are disabled. The three buttons for new entry,
    // edit entry and login do not depend on the check boxes.
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false, true, true, true));
    EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());

    Click(Check(page, IDC_RAS_MONITOR));
    // Monitoring alone enables only the dial-in box; checking that box enables the other three.
    // Nothing has been applied yet, so the controls follow the screen and not the settings.
    EXPECT_THAT(enabled(), ElementsAre(true, false, false, false, true, true, true));
    EXPECT_TRUE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
    Click(Check(page, IDC_RAS_DIAL_IN));
    EXPECT_THAT(enabled(), ElementsAre(true, true, true, true, true, true, true));

    Click(Check(page, IDC_RAS_ASK_DISCONNECT));
    Type(*FindControl<QLineEdit>(page, IDC_RAS_INTERVAL), QStringLiteral("7"));
    Entries(page).setCurrentIndex(Entries(page).findText(QStringLiteral("zeta")));
    // Taken just before Apply, so that a higher count afterwards shows that Apply itself flushed
    // the store.
    const int flushes = m_store.FlushCount();
    Button(*sheet, IDC_SHEET_APPLY).click();
    EXPECT_TRUE(m_settings.m_bMonitor);
    EXPECT_TRUE(m_settings.m_bDialIn);
    EXPECT_TRUE(m_settings.m_bAskDisconnect);
    EXPECT_EQ(m_settings.m_dwDialUpInterval, 7u);
    EXPECT_EQ(m_settings.m_strServiceName, "zeta");
    EXPECT_GT(m_store.FlushCount(), flushes);
    EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());
}

TEST_F(RemoteAccessPageTest, EntriesAreSortedAndTheStoredNameSelectsInAnyLetterCase) {
    // `selected` is the index in the sorted list: "PROVIDER" finds "Provider" at 2, and OK then
    // stores the list's spelling. "Prov" shows that a beginning is not enough. Without a match the
    // index is -1 and OK stores an empty name.
    const struct {
        const char* stored;
        int selected;
        const char* applied;
    } cases[] = {{"PROVIDER", 2, "Provider"},
                 {"beta", 1, "Beta"},
                 {"Gone", -1, ""},
                 {"Prov", -1, ""},
                 {"", -1, ""}};
    for (const auto& c : cases) {
        m_settings.m_strServiceName = c.stored;
        auto sheet = Open();
        const QComboBox& entries = Entries(Page(*sheet));
        EXPECT_EQ(Items(entries), (QStringList{"alpha", "Beta", "Provider", "zeta"}));
        EXPECT_EQ(entries.currentIndex(), c.selected) << c.stored;
        // Selecting the stored entry while the page is filled must not count as a change, even
        // where the spelling differs or nothing matches.
        EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled()) << c.stored;
        Button(*sheet, IDOK).click();
        EXPECT_EQ(m_settings.m_strServiceName, c.applied);
    }
}

TEST_F(RemoteAccessPageTest, TheIntervalIsAnyUnsignedNumberOfMinutes) {
    // The range is that of 32 bits: 4294967295 is stored, 4294967296 is refused. Spaces around the
    // number are allowed, but a sign, a fraction, letters or an empty box are not. Refused input
    // leaves the 5 that was set before.
    const struct {
        const char* typed;
        bool accepted;
        std::uint32_t stored;
    } cases[] = {{"0", true, 0},           {" 12 ", true, 12}, {"4294967295", true, 4294967295u},
                 {"4294967296", false, 5}, {"-1", false, 5},   {"abc", false, 5},
                 {"", false, 5},           {"1.5", false, 5}};
    for (const auto& c : cases) {
        m_settings.m_dwDialUpInterval = 5;
        // New for each case, so that exactly one message box is expected for each refused input.
        CScriptedUiServices ui;
        CPSOptions sheet(m_settings, ui, true, nullptr, IDS_OPTIONS_CAPTION, TAB_REMOTE_ACCESS,
                         RemoteAccessPageFactory(m_link));
        sheet.show();
        QLineEdit& interval = *FindControl<QLineEdit>(Page(sheet), IDC_RAS_INTERVAL);
        EXPECT_EQ(interval.text(), QStringLiteral("5"));
        Type(interval, QString::fromLatin1(c.typed));
        Button(sheet, IDOK).click();
        EXPECT_EQ(m_settings.m_dwDialUpInterval, c.stored) << c.typed;
        // A refused value keeps the sheet open with the focus on the interval box, so the input
        // can be corrected.
        EXPECT_EQ(sheet.isVisible(), !c.accepted) << c.typed;
        if (!c.accepted) {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].strText, "Please enter a positive integer.");
            EXPECT_EQ(sheet.focusWidget(), &interval);
        }
    }
}

TEST_F(RemoteAccessPageTest, NewEntryStartsTheEditorAndReadsTheListAgain) {
    auto sheet = Open();
    CPPOpt6& page = Page(*sheet);
    QComboBox& entries = Entries(page);
    // Moves the selection off the stored "Provider"; otherwise its return after the reload could
    // not be seen.
    entries.setCurrentIndex(entries.findText(QStringLiteral("alpha")));
    // Added behind the page's back, so it can appear in the list only if the click reads the
    // service again.
    m_nm.AddProfile(QStringLiteral("Made now"), QStringLiteral("vpn"));
    Button(page, IDC_RAS_NEW_ENTRY).click();
    EXPECT_THAT(m_starter.CommandLines(), ElementsAre("nm-connection-editor --create"));
    EXPECT_EQ(Items(entries), (QStringList{"alpha", "Beta", "Made now", "Provider", "zeta"}));
    // The selection goes back to the entry of the settings.
    EXPECT_EQ(entries.currentText(), QStringLiteral("Provider"));

    // The editor runs beside the sheet: coming back to the sheet reads the list again, once.
    QWidget editor;
    editor.show();
    // Stands for the user going to the editor's window and back. Becoming active again is what
    // makes the sheet read the list.
    QApplication::setActiveWindow(&editor);
    m_nm.AddProfile(QStringLiteral("Made in the editor"), QStringLiteral("gsm"));
    QApplication::setActiveWindow(sheet.get());
    EXPECT_TRUE(Items(entries).contains(QStringLiteral("Made in the editor")));
    // The click on New Entry pays for one reading on return, and that has been used. This profile
    // therefore stays out of the list when the sheet becomes active a second time.
    m_nm.AddProfile(QStringLiteral("Not looked for"), QStringLiteral("gsm"));
    QApplication::setActiveWindow(&editor);
    QApplication::setActiveWindow(sheet.get());
    EXPECT_FALSE(Items(entries).contains(QStringLiteral("Not looked for")));
    EXPECT_THAT(m_ui.MessageBoxes(), IsEmpty());
}

TEST_F(RemoteAccessPageTest, WithoutTheEditorNewEntrySaysSo) {
    auto sheet = Open();
    // ENOENT means that the program is missing, so the message names it; another error such as
    // EACCES gives the general text below.
    m_starter.SetResult(ENOENT);
    Button(Page(*sheet), IDC_RAS_NEW_ENTRY).click();
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_THAT(m_ui.MessageBoxes()[0].strText, testing::HasSubstr("nm-connection-editor"));
    EXPECT_EQ(m_ui.MessageBoxes()[0].nStyle, MB_OK | MB_ICONEXCLAMATION);
    m_starter.SetResult(EACCES);
    // Needs a selected entry to get as far as starting the editor: the settings name "Provider",
    // which Open has selected.
    Button(Page(*sheet), IDC_RAS_EDIT_ENTRY).click();
    ASSERT_EQ(m_ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_ui.MessageBoxes()[1].strText, "The connection editor could not be started.");
}

TEST_F(RemoteAccessPageTest, EditEntryEditsTheSelectedEntryWithoutReadingTheListAgain) {
    // Matches no profile, so the page opens without a selection and the first click on Edit has
    // nothing to start the editor with.
    m_settings.m_strServiceName = "Gone";
    auto sheet = Open();
    CPPOpt6& page = Page(*sheet);
    Button(page, IDC_RAS_EDIT_ENTRY).click();
    EXPECT_THAT(m_starter.CommandLines(), IsEmpty());

    QComboBox& entries = Entries(page);
    entries.setCurrentIndex(entries.findText(QStringLiteral("Beta")));
    // A fifth profile that the page has not read: the count of 4 after the click shows that Edit
    // leaves the list and the selection alone.
    m_nm.AddProfile(QStringLiteral("Later"), QStringLiteral("gsm"));
    Button(page, IDC_RAS_EDIT_ENTRY).click();
    ASSERT_EQ(m_starter.CommandLines().size(), 1u);
    EXPECT_THAT(m_starter.CommandLines()[0],
                testing::MatchesRegex("nm-connection-editor --edit '[-0-9a-f]{36}'"));
    EXPECT_EQ(entries.count(), 4);
    EXPECT_EQ(entries.currentText(), QStringLiteral("Beta"));
}

TEST_F(RemoteAccessPageTest, LogOnAsKeepsTheLoginAtOnceWhateverBecomesOfTheSheet) {
    m_settings.m_strLogin = "old user";
    m_settings.m_strDialUpPassword = "old secret";
    auto sheet = Open();
    // The handler is installed before the click below, which does not return until the login
    // dialog is closed.
    AnswerModal<CLoginDlg>([](CLoginDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login Information"));
        QLineEdit& user = *FindControl<QLineEdit>(dialog, IDC_LOGIN_USER);
        QLineEdit& password = *FindControl<QLineEdit>(dialog, IDC_LOGIN_PASSWORD);
        EXPECT_EQ(user.text(), QStringLiteral("old user"));
        EXPECT_EQ(password.text(), QStringLiteral("old secret"));
        EXPECT_EQ(password.echoMode(), QLineEdit::Password);
        Type(user, QStringLiteral("joe"));
        // Long enough to show that neither the box nor the settings cut a long password.
        Type(password, QString(300, QLatin1Char('p')));
        Button(dialog, IDOK).click();
    });
    Button(Page(*sheet), IDC_RAS_LOG_ON_AS).click();
    EXPECT_EQ(m_settings.m_strLogin, "joe");
    EXPECT_EQ(m_settings.m_strDialUpPassword, std::string(300, 'p'));
    // The login goes to the settings without passing through the page, so there is nothing for
    // Apply to store.
    EXPECT_FALSE(Button(*sheet, IDC_SHEET_APPLY).isEnabled());

    // Cancel in the dialog drops what was typed, and the earlier "joe" stays.
    AnswerModal<CLoginDlg>([](CLoginDlg& dialog) {
        Type(*FindControl<QLineEdit>(dialog, IDC_LOGIN_USER), QStringLiteral("not kept"));
        Button(dialog, IDCANCEL).click();
    });
    Button(Page(*sheet), IDC_RAS_LOG_ON_AS).click();
    EXPECT_EQ(m_settings.m_strLogin, "joe");

    // Cancelling the whole sheet does not take back a login that its dialog has already stored.
    Button(*sheet, IDCANCEL).click();
    EXPECT_EQ(m_settings.m_strLogin, "joe");
    EXPECT_EQ(m_settings.m_strDialUpPassword, std::string(300, 'p'));
}

TEST_F(RemoteAccessPageTest, ADialUpPasswordWithALineBreakIsRefused) {
    m_settings.m_strDialUpPassword = "old secret";
    auto sheet = Open();
    AnswerModal<CLoginDlg>([](CLoginDlg& dialog) {
        // setText puts the break into the box directly; a Return key press in a line edit would
        // not enter one.
        FindControl<QLineEdit>(dialog, IDC_LOGIN_PASSWORD)->setText(QStringLiteral("a\nb"));
        Button(dialog, IDOK).click();
    });
    Button(Page(*sheet), IDC_RAS_LOG_ON_AS).click();
    // The refusal leaves the old password as it was and shows one message.
    EXPECT_EQ(m_settings.m_strDialUpPassword, "old secret");
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].strText, LoadString(IDS_ERR_LINE_BREAK));
    Button(*sheet, IDCANCEL).click();
}

TEST_F(RemoteAccessPageTest, EveryControlHasItsHelpTopicsText) {
    auto sheet = Open();
    const CPPOpt6& page = Page(*sheet);
    const std::pair<UINT, unsigned> pageHelp[] = {
        {IDC_RAS_MONITOR, 6001},    {IDC_RAS_DIAL_IN, 6002},  {IDC_RAS_ASK_DISCONNECT, 6003},
        {IDC_RAS_INTERVAL, 6004},   {IDC_RAS_ENTRIES, 6005},  {IDC_RAS_NEW_ENTRY, 6006},
        {IDC_RAS_EDIT_ENTRY, 6007}, {IDC_RAS_LOG_ON_AS, 6008}};
    for (const auto& [id, topic] : pageHelp) {
        // Checked first, because comparing a std::string with a null pointer is undefined.
        ASSERT_NE(ControlHelpText(topic), nullptr) << topic;
        EXPECT_EQ(FindControl<QWidget>(page, id)->whatsThis().toStdString(), ControlHelpText(topic))
            << id;
    }
    CLoginDlg dialog(nullptr, "", "");
    for (const auto& [id, topic] :
         {std::pair{IDC_LOGIN_USER, 7001u}, {IDC_LOGIN_PASSWORD, 7002u}}) {
        ASSERT_NE(ControlHelpText(topic), nullptr) << topic;
        EXPECT_EQ(FindControl<QWidget>(dialog, id)->whatsThis().toStdString(),
                  ControlHelpText(topic));
    }
    // F1 in the dialog shows the help of the focused box.
    dialog.show();
    QLineEdit& user = *FindControl<QLineEdit>(dialog, IDC_LOGIN_USER);
    // The key goes to this box, and the focus makes it the one whose help is shown.
    user.setFocus();
    QTest::keyClick(&user, Qt::Key_F1);
    EXPECT_TRUE(PumpEventsUntil([] {
        // Qt has no public access to its help popup, so it is looked up by class name among the
        // top-level widgets. Events are pumped meanwhile, as the popup need not be visible right
        // after the key press.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QWhatsThat") && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }));
}

}  // namespace
