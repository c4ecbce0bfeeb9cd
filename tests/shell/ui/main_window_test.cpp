// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window as the program builds it: the real frame, document, worker and POP3
// session on the Qt window system, talking to the scripted POP3 peer on loopback.
#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialup/ras_link.h"
#include "mailbox/ui/delete_dlg.h"
#include "mailbox/ui/quick_view_dlg.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/qt_window_system.h"
#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "res/translation.h"
#include "settings/scoped_env.h"
#include "settings/settings.h"
#include "settings/ui/ps_options.h"
#include "shell/frame_fixture.h"
#include "shell/signal_watcher.h"
#include "shell/test_settings.h"
#include "shell/ui/command_menu.h"
#include "shell/ui/desktop_app.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/email_view.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/list_font.h"
#include "shell/ui/qt_ui_services.h"
#include "shell/watching_texts.h"
#include "support/recording_program_starter.h"
#include "support/scripted_pop_peer.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"

namespace {

// One item of a menu as the user sees it: where it is, its command, its text.
struct SShownItem {
    std::string strPath;  // the titles of the menus above it, " / "-separated
    UINT nCommand = 0;    // 0: a separator
    std::string strText;

    // Lets a test compare a whole menu with its expected list in one EXPECT_EQ.
    bool operator==(const SShownItem&) const = default;
};

// GoogleTest finds this operator by the argument's type and prints a failed comparison as path,
// command and text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SShownItem& item) {
    return out << item.strPath << " | " << item.nCommand << " | " << item.strText;
}

// Walks the menu in display order, depth first. A submenu adds no item of its own, only its title
// to the path of what it holds, as in "&Help / World-Wide Web Pages". Starting with an empty path,
// as for the tray menu, such paths begin with " / ".
void ListItems(const QMenu& menu, const std::string& path, std::vector<SShownItem>& items) {
    for (QAction* action : menu.actions()) {
        if (auto* submenu = action->menu<QMenu*>()) {
            ListItems(*submenu, path + " / " + submenu->title().toStdString(), items);
        } else if (action->isSeparator()) {
            items.push_back({path, 0, ""});
        } else {
            // An item that carries no command gets 0 here like a separator, and only its text
            // tells the two apart; the tray menu's first item is one.
            items.push_back({path, ActionCommand(*action), action->text().toStdString()});
        }
    }
}

std::vector<SShownItem> MenuBarItems(const QMenuBar& bar) {
    std::vector<SShownItem> items;
    for (QAction* top : bar.actions()) {
        if (auto* menu = top->menu<QMenu*>()) {
            ListItems(*menu, menu->title().toStdString(), items);
        }
    }
    return items;
}

// Takes the addresses that the program asks the desktop to open, in place of a browser.
class CUrlRecorder : public QObject {
    Q_OBJECT

public:
    // Qt calls the slot by its name, so Open must stay a slot taking one QUrl. The handler holds
    // for the whole process, which is why the destructor removes it before the object is gone.
    CUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~CUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    std::vector<QUrl> m_urls;

public slots:
    void Open(const QUrl& url) { m_urls.push_back(url); }
};

class MainWindowTest : public testing::Test {
protected:
    // The settings are in place before Start() builds the frame from them. Automatic checks are
    // off, so the only connections a scripted peer sees are those a test asks for.
    MainWindowTest() {
        TestApplication();
        CSettings& settings = *m_settings;
        UseScriptedPeerSettings(settings, m_dir.Path());
        settings.m_bAutoNotify = false;
        settings.m_bCheckOnStartup = false;
    }

    ~MainWindowTest() override {
        // The worker of a test that failed half-way must not wait on a pause for ever.
        m_pFrontEnd.reset();
    }

    // Builds the program's parts and shows the window at `position`.
    void Start(const std::string& position = "", bool bMinimized = false) {
        // The new front end is built before the assignment destroys an old one. Tests that start
        // twice therefore reset m_pFrontEnd first, or two would be alive at once.
        m_pFrontEnd = std::make_unique<CDesktopFrontEnd>(m_windows, m_ui, m_starter, m_ras);
        m_pFrontEnd->Start(position, bMinimized);
    }

    CMainWindow& Window() { return m_pFrontEnd->Window(); }
    CMainFrame& Frame() { return m_pFrontEnd->Frame(); }

    // The command item of the main menu that carries `command` now; fails the test if none.
    QAction& MenuAction(UINT command) {
        QAction* action = FindCommandAction(*Window().menuBar(), command);
        EXPECT_NE(action, nullptr) << command;
        // Stands in for a missing action, so a failed lookup is reported by the EXPECT above and
        // the test goes on without dereferencing null. Check and Stop are never both in the menu:
        // which of them is found depends on whether a transfer runs.
        static QAction none;
        return action != nullptr ? *action : none;
    }

    // Chooses `command` from the main menu, as a click does.
    void Choose(UINT command) { MenuAction(command).trigger(); }

    // Whether each of `commands` is enabled in the main menu, in order.
    std::vector<bool> MenuEnabled(const std::vector<UINT>& commands) {
        std::vector<bool> enabled;
        for (UINT command : commands) {
            enabled.push_back(MenuAction(command).isEnabled());
        }
        return enabled;
    }

    // Takes only slots that hold a button; ToolBarAction() answers null for a separator.
    std::vector<bool> ButtonsEnabled(const std::vector<int>& buttons) {
        std::vector<bool> enabled;
        for (int slot : buttons) {
            enabled.push_back(Window().ToolBarAction(slot)->isEnabled());
        }
        return enabled;
    }

    // Runs the event loop (the check goes on through it) until the peer waits in its pause.
    static bool PumpUntilPaused(CScriptedPopPeer& peer) {
        // WaitUntilPaused() blocks, while the check only advances if this thread handles events,
        // so the waiting is done on a second thread. -1 means no answer yet, 0 that the peer did
        // not pause, 1 that it did.
        std::atomic<int> paused{-1};
        std::thread waiter([&] { paused.store(peer.WaitUntilPaused() ? 1 : 0); });
        const bool bInTime = PumpEventsUntil([&] { return paused.load() != -1; });
        if (!bInTime) {
            // The waiter uses locals of this function and has to be joined, so after a timeout the
            // peer is let go rather than left in its pause.
            peer.Release();
        }
        waiter.join();
        return paused.load() == 1;
    }

    // Lets the events of the last change run, the window's own updates included.
    static void Settle() {
        // The condition counts its own calls and first holds on the fourth, which gives the event
        // loop a few turns without waiting for anything in particular.
        int turns = 0;
        PumpEventsUntil([&] { return ++turns > 3; });
    }

    // Members are destroyed in reverse order, so what stands further down may use what stands
    // above it. The front end is last because it is built on the window system, the services, the
    // starter and the link.
    CTempDir m_dir;
    CTestSettings m_settings;
    CPrivateSessionBus m_bus;
    // Takes its connection from m_bus, which therefore has to be declared first; notifications go
    // to that private bus and not to the user's desktop.
    CQtUiServices m_ui{m_bus.Connection()};
    CQtWindowSystem m_windows{SystemTickClock()};
    CRecordingProgramStarter m_starter;
    CRasLink m_ras;
    std::unique_ptr<CDesktopFrontEnd> m_pFrontEnd;
};

TEST_F(MainWindowTest, MenusHoldTheItemsOfTheMenuTableWithTheirTexts) {
    Start();
    // The complete menu bar in order, so an item that is added, moved or renamed fails the
    // comparison. The ampersands mark the mnemonic letters and belong to the texts.
    const std::vector<SShownItem> expected{
        {"&File", ID_FILE_CLEAR_MAIL, "&Clear Mail Window"},
        {"&File", 0, ""},
        {"&File", ID_FILE_PRINT, "&Print..."},
        {"&File", ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
        {"&File", 0, ""},
        {"&File", ID_APP_EXIT, "E&xit"},
        {"&Mail", ID_MAIL_OPTIONS, "&Mail Options"},
        {"&Mail", ID_MAIL_NOTIFY, "&Enable Notify"},
        {"&Mail", ID_MAIL_CHECK, "&Check Mail"},
        {"&Mail", 0, ""},
        {"&Mail", ID_MAIL_RUN_READER, "&Run External Reader"},
        {"&Mail", 0, ""},
        {"&Mail", ID_MAIL_DELETE_SELECTED, "&Delete Selected Mail"},
        {"&Mail", ID_MAIL_VIEW_SELECTED, "&View Selected Mail"},
        {"&View", ID_VIEW_HIDE, "&Hide Larkbell"},
        {"&View", 0, ""},
        {"&View", ID_VIEW_TOOLBAR, "&Toolbar"},
        {"&View", ID_VIEW_STATUS_BAR, "&Status Bar"},
        {"&View", 0, ""},
        {"&View", ID_VIEW_LIST_FONT, "&List View Font"},
        {"&Help", ID_HELP_INDEX, "&Help Topics"},
        {"&Help", 0, ""},
        {"&Help / World-Wide Web Pages", ID_HELP_HOME_PAGE, "&Home Page"},
        {"&Help / World-Wide Web Pages", ID_HELP_FAQ, "&Frequently Asked Question"},
        {"&Help / World-Wide Web Pages", ID_HELP_DOWNLOAD_PAGE, "&Download Page"},
        {"&Help", 0, ""},
        {"&Help", ID_APP_ABOUT, "&About Larkbell"},
    };
    EXPECT_EQ(MenuBarItems(*Window().menuBar()), expected);
    EXPECT_EQ(MenuAction(ID_MAIL_CHECK).statusTip(), "Check for new mail on server");
    EXPECT_EQ(Window().windowTitle(), "Larkbell - Mail not checked yet");
    EXPECT_EQ(Window().MessagePane().text(), "Mail not checked yet");
}

// The user's language: the German catalogue, as LANG=de_DE.UTF-8 chooses it, names every
// menu in German. (ctest runs each test in a process of its own, so the language is chosen
// before anything asked for the system's locale.)
TEST_F(MainWindowTest, InGermanTheMenusSpeakGerman) {
    // These three rank above LANG when the language of messages is chosen, so they are cleared for
    // LANG to decide.
    CScopedEnv languages("LANGUAGE", nullptr);
    CScopedEnv all("LC_ALL", nullptr);
    CScopedEnv messages("LC_MESSAGES", nullptr);
    CScopedEnv language("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(LoadTranslation(TranslationFolder())) << TranslationFolder();
    // Has to come before Start(), which builds the menus with their texts.
    QApplication::installTranslator(LoadedTranslation());
    Start();
    const std::vector<SShownItem> items = MenuBarItems(*Window().menuBar());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), (SShownItem{"&Datei", ID_FILE_CLEAR_MAIL, "E-Mail-Fenster &leeren"}));
    std::vector<std::string> titles;
    for (QAction* top : Window().menuBar()->actions()) {
        titles.push_back(top->text().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&Datei", "&E-Mail", "&Ansicht", "&Hilfe"}));
    EXPECT_EQ(MenuAction(ID_MAIL_CHECK).text().toStdString(), "E-Mails &prüfen");
    EXPECT_EQ(MenuAction(ID_MAIL_CHECK).statusTip().toStdString(),
              "Auf dem Server nach neuer E-Mail sehen");
    EXPECT_EQ(Window().windowTitle().toStdString(), "Larkbell - E-Mails noch nicht geprüft");
    // The translator works on the whole application, so it is taken out again once the German
    // texts are checked.
    QApplication::removeTranslator(LoadedTranslation());
}

TEST_F(MainWindowTest, EnabledStatesFollowTheFrameThroughACheck) {
    // The pause in front of the script keeps the transfer going until Release(), so the states in
    // the middle of the check can be looked at without a race.
    CScriptedPopPeer peer(std::vector<SPeerStep>{PauseUntilReleased()} +
                          CheckScript(NumberedMails(2)));
    // The peer chooses its port itself; the check connects to the one in the settings, so it has
    // to be stored before the command runs.
    m_settings->m_nPort = peer.Port();
    Start();
    // The lists of truth values below follow this order. The fifth and sixth are delete and view,
    // which stay off until a row is selected; the first two, clear and options, are off only
    // during the transfer.
    const std::vector<UINT> commands{
        ID_FILE_CLEAR_MAIL,      ID_MAIL_OPTIONS,       ID_MAIL_NOTIFY,    ID_MAIL_RUN_READER,
        ID_MAIL_DELETE_SELECTED, ID_MAIL_VIEW_SELECTED, ID_VIEW_LIST_FONT, ID_APP_EXIT};
    // Buttons: clear, check, stop, delete, view, options, hide, notify, about.
    const std::vector<int> buttons{0, 2, 3, 5, 6, 8, 10, 11, 13};
    // The enabled states are brought up to date from the event loop, so it has to turn before they
    // are read.
    Settle();
    EXPECT_EQ(MenuEnabled(commands),
              (std::vector<bool>{true, true, true, true, false, false, true, true}));
    EXPECT_TRUE(MenuAction(ID_MAIL_CHECK).isEnabled());
    EXPECT_EQ(ButtonsEnabled(buttons),
              (std::vector<bool>{true, true, false, false, false, true, true, true, true}));

    Choose(ID_MAIL_CHECK);
    ASSERT_TRUE(PumpUntilPaused(peer));
    Settle();
    EXPECT_EQ(Frame().GetState(), STATE_TRANSFER);
    // In the menu Check gives way to Stop during a transfer, so looking for Check finds nothing.
    // The tool bar has a button for each, in slots 2 and 3, and swaps which one is enabled.
    EXPECT_EQ(FindCommandAction(*Window().menuBar(), ID_MAIL_CHECK), nullptr);
    EXPECT_EQ(MenuAction(ID_MAIL_STOP).text(), "&Stop Mail Transfer");
    EXPECT_TRUE(MenuAction(ID_MAIL_STOP).isEnabled());
    EXPECT_EQ(MenuEnabled(commands),
              (std::vector<bool>{false, false, true, true, false, false, true, true}));
    EXPECT_EQ(ButtonsEnabled(buttons),
              (std::vector<bool>{false, false, true, false, false, false, true, true, true}));
    QAction* trayStop = FindCommandAction(m_pFrontEnd->Tray().Menu(), ID_MAIL_STOP);
    ASSERT_NE(trayStop, nullptr);
    EXPECT_EQ(trayStop->text(), "&Stop Mail Transfer");

    peer.Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    Settle();
    // An empty list means the peer has nothing to complain of in the conversation.
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    EXPECT_EQ(MenuAction(ID_MAIL_CHECK).text(), "&Check Mail");
    EXPECT_EQ(FindCommandAction(*Window().menuBar(), ID_MAIL_STOP), nullptr);
    // Row 0 is selected after the check, so view and delete may run.
    EXPECT_EQ(MenuEnabled(commands),
              (std::vector<bool>{true, true, true, true, true, true, true, true}));
    EXPECT_EQ(ButtonsEnabled(buttons),
              (std::vector<bool>{true, true, false, true, true, true, true, true, true}));
    EXPECT_EQ(Window().windowTitle(), "Larkbell - 2 Messages in Box");
    EXPECT_EQ(Window().MessagePane().text(), "2 Messages in Box");
    EXPECT_EQ(m_pFrontEnd->Tray().ToolTip(), "Larkbell - 2 Messages in Box");
    // The icon follows the number of messages here: 202 for two, as the tray test sees 200 before
    // a check and 201 with one message.
    EXPECT_EQ(m_pFrontEnd->Tray().IconId(), 202u);
    // The list in the middle of the window shows the rows.
    ASSERT_NE(Window().View(), nullptr);
    EXPECT_EQ(Window().View()->RowTexts(1).strSubject, "Subject 2");
}

TEST_F(MainWindowTest, NewRowsAreBoldAndCountedByTheTrayUntilTheWindowIsLookedAt) {
    // Points the state folder into the temporary directory, so the record of seen mail starts
    // empty and the user's own is left alone.
    const std::string state = (m_dir.Path() / "state").string();
    const CScopedEnv stateHome("XDG_STATE_HOME", state.c_str());
    m_settings->m_bRememberSeenMail = true;
    std::vector<SPeerStep> script = CheckScript(NumberedMails(2));
    // After STAT: the ids, all unknown.
    script.insert(script.begin() + 9,
                  {ClientSends("UIDL"), ServerSays("+OK\r\n1 first\r\n2 second\r\n.\r\n")});
    CScriptedPopPeer peer(script);
    m_settings->m_nPort = peer.Port();
    // Started minimised, so the rows that the check brings can't count as looked at yet.
    Start("", true);

    Choose(ID_MAIL_CHECK);
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    Settle();
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    EXPECT_EQ(Window().windowTitle(), "Larkbell - 2 Messages in Box");
    EXPECT_EQ(m_pFrontEnd->Tray().IconId(), 202u);
    ASSERT_NE(Window().View(), nullptr);
    EXPECT_TRUE(Window().View()->RowTexts(0).bUnseen);
    EXPECT_TRUE(Window().View()->RowTexts(1).bUnseen);

    Window().ShowRestored();
    QApplication::setActiveWindow(&Window());
    // Making the window active counts as looking at it: the rows lose their mark and the tray
    // falls back from 202 to 200. The title still says two messages, because it counts what is in
    // the box and not what is new.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_pFrontEnd->Tray().IconId() == 200u; }));
    EXPECT_FALSE(Window().View()->RowTexts(0).bUnseen);
    EXPECT_FALSE(Window().View()->RowTexts(1).bUnseen);
    EXPECT_EQ(Window().windowTitle(), "Larkbell - 2 Messages in Box");
}

TEST_F(MainWindowTest, OptionsCommandRunsTheOptionsSheetOverTheWindow) {
    Start();
    QString caption;
    QWidget* parent = nullptr;
    // Set up before the command, since Choose() returns only after the sheet has closed. What the
    // test wants to know is copied out while the sheet exists; the parent is compared as a pointer
    // only.
    AnswerModal<CPSOptions>([&](CPSOptions& sheet) {
        caption = sheet.windowTitle();
        parent = sheet.parentWidget();
        sheet.reject();
    });
    Choose(ID_MAIL_OPTIONS);
    EXPECT_EQ(caption, "Options for Larkbell");
    EXPECT_EQ(parent, &Window());
    EXPECT_EQ(Frame().GetState(), STATE_IDLE);
}

TEST_F(MainWindowTest, NotifyCommandSwitchesItsTextsAndTheImageOfSlot11) {
    Start();
    EXPECT_EQ(Window().ToolBarImageOf(NOTIFY_TOOLBAR_SLOT), NOTIFY_IMAGE_OFF);
    QAction* trayNotify = FindCommandAction(m_pFrontEnd->Tray().Menu(), ID_MAIL_NOTIFY);
    ASSERT_NE(trayNotify, nullptr);
    EXPECT_EQ(trayNotify->text(), "&Enable Notify");

    // Switched on from the tool bar and off again from the menu, so either way has to bring the
    // setting, both menus and the image along.
    Window().ToolBarAction(NOTIFY_TOOLBAR_SLOT)->trigger();
    EXPECT_TRUE(m_settings->m_bAutoNotify);
    EXPECT_EQ(MenuAction(ID_MAIL_NOTIFY).text(), "&Disable Notify");
    EXPECT_EQ(trayNotify->text(), "&Disable Notify");
    EXPECT_EQ(Window().ToolBarImageOf(NOTIFY_TOOLBAR_SLOT), NOTIFY_IMAGE_ON);

    Choose(ID_MAIL_NOTIFY);
    EXPECT_FALSE(m_settings->m_bAutoNotify);
    EXPECT_EQ(MenuAction(ID_MAIL_NOTIFY).text(), "&Enable Notify");
    EXPECT_EQ(Window().ToolBarImageOf(NOTIFY_TOOLBAR_SLOT), NOTIFY_IMAGE_OFF);
}

TEST_F(MainWindowTest, ToolBarSlotsCarryCommandsImagesAndPrompts) {
    Start();
    struct SSlot {
        UINT nCommand;
        int nImage;
        const char* pszToolTip;
    };
    // The position in the list is the slot number. A command of 0 with image -1 stands for a
    // separator, and the images don't follow the slots: slot 5 shows image 9.
    const std::vector<SSlot> expected{
        {ID_FILE_CLEAR_MAIL, 0, "Clear Mail Window"},
        {0, -1, nullptr},
        {ID_MAIL_CHECK, 1, "Check Mail"},
        {ID_MAIL_STOP, 2, "Stop current transfer"},
        {0, -1, nullptr},
        {ID_MAIL_DELETE_SELECTED, 9, "Delete Selected Mail"},
        {ID_MAIL_VIEW_SELECTED, 10, "View Selected Mail"},
        {0, -1, nullptr},
        {ID_MAIL_OPTIONS, 3, "Options"},
        {0, -1, nullptr},
        {ID_VIEW_HIDE, 4, "Hide Larkbell Window"},
        {ID_MAIL_NOTIFY, 5, "Toggle Larkbell AutoCheck"},
        {0, -1, nullptr},
        {ID_HELP_INDEX, 7, "Help Index"},
    };
    // Asserted because the loop below uses the slot as an index into the list.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(TOOL_BAR_SLOT_COUNT));
    EXPECT_EQ(Window().ToolBar().actions().size(), TOOL_BAR_SLOT_COUNT);
    for (int slot = 0; slot < TOOL_BAR_SLOT_COUNT; ++slot) {
        const SSlot& want = expected[static_cast<std::size_t>(slot)];
        QAction* action = Window().ToolBarAction(slot);
        EXPECT_EQ(Window().ToolBarImageOf(slot), want.nImage) << slot;
        // A separator is still an action of the tool bar, but it has no command, so
        // ToolBarAction() must give null while actions() holds it at this place.
        if (want.nCommand == 0) {
            EXPECT_EQ(action, nullptr) << slot;
            EXPECT_TRUE(Window().ToolBar().actions().at(slot)->isSeparator()) << slot;
            continue;
        }
        ASSERT_NE(action, nullptr) << slot;
        EXPECT_EQ(ActionCommand(*action), want.nCommand) << slot;
        EXPECT_EQ(action->toolTip(), want.pszToolTip) << slot;
        EXPECT_FALSE(action->icon().isNull()) << slot;
    }
    EXPECT_EQ(Window().ToolBarAction(3)->statusTip(), "Interrupt Mail transfer");
}

TEST_F(MainWindowTest, HidingTheToolBarStoresToolbar0AndTheNextStartHasNone) {
    Start();
    ASSERT_TRUE(MenuAction(ID_VIEW_TOOLBAR).isChecked());
    Choose(ID_VIEW_TOOLBAR);
    Settle();
    EXPECT_TRUE(Window().ToolBar().isHidden());
    EXPECT_FALSE(MenuAction(ID_VIEW_TOOLBAR).isChecked());
    EXPECT_TRUE(MenuAction(ID_VIEW_STATUS_BAR).isChecked());
    EXPECT_FALSE(m_settings->m_bToolbar);

    // Closing writes the profile.
    m_pFrontEnd.reset();
    const auto stored =
        m_settings.Store().Find(m_settings->SectionPath("User Interface"), "Toolbar");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, CMemoryProfileStore::Value{0});

    // Read back from the store, so the second start depends on what was written and not on the
    // value still in memory.
    m_settings->ReadProfile();
    Start();
    EXPECT_TRUE(Window().ToolBar().isHidden());
    EXPECT_FALSE(Window().statusBar()->isHidden());
    Choose(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_FALSE(m_settings->m_bStatusbar);
}

TEST_F(MainWindowTest, WindowPositionIsAppliedAtStartAndWrittenOnEveryMoveAndResize) {
    // The setting holds left, top, right and bottom, not a size: 330 - 10 = 320 wide and 260 - 20
    // = 240 high.
    Start("10,20,330,260");
    EXPECT_EQ(Window().pos(), QPoint(10, 20));
    EXPECT_EQ(Window().size(), QSize(320, 240));
    EXPECT_FALSE(Window().isMinimized());

    Window().move(50, 60);
    ASSERT_TRUE(PumpEventsUntil([&] { return Window().pos() == QPoint(50, 60); }));
    Settle();
    // The size is unchanged, so the far corner moves along: 50 + 320 = 370 and 60 + 240 = 300.
    EXPECT_EQ(m_settings->m_strWindowPosition, "50,60,370,300");

    Window().resize(400, 300);
    ASSERT_TRUE(PumpEventsUntil([&] { return Window().size() == QSize(400, 300); }));
    Settle();
    // Now the corner stays and the new size is added to it: 50 + 400 = 450 and 60 + 300 = 360.
    EXPECT_EQ(m_settings->m_strWindowPosition, "50,60,450,360");
}

TEST_F(MainWindowTest, StartsMinimisedAndHideTogglesBetweenMinimisedAndRestored) {
    Start("", true);
    EXPECT_TRUE(Window().isMinimized());
    EXPECT_FALSE(Window().isActiveWindow());
    // The default rectangle, wide enough for the list's two columns in its font.
    EXPECT_EQ(Window().pos(), QPoint(100, 100));
    EXPECT_EQ(Window().height(), 300);
    // Only a lower bound, since the width grows when the list's font needs more room for its
    // columns.
    EXPECT_GE(Window().width(), 500);
    ASSERT_NE(Window().View(), nullptr);
    EXPECT_GE(Window().width(), Window().View()->sizeHint().width());

    // The same command works in both directions: on a minimised window it restores, on a visible
    // one it minimises.
    Choose(ID_VIEW_HIDE);
    EXPECT_FALSE(Window().isMinimized());
    EXPECT_TRUE(Window().isVisible());
    Choose(ID_VIEW_HIDE);
    EXPECT_TRUE(Window().isMinimized());
}

TEST_F(MainWindowTest, TrayMenuIsTheLarkbellMenuAndForwardsItsCommands) {
    CScriptedPopPeer peer(CheckScript(NumberedMails(1)));
    m_settings->m_nPort = peer.Port();
    Start();
    QMenu& menu = m_pFrontEnd->Tray().Menu();
    EXPECT_EQ(menu.title(), "Larkbell Menu");
    // The menu is never popped up here, so the signal is sent by hand; the tray brings the text of
    // its first item up to date on it.
    emit menu.aboutToShow();
    std::vector<SShownItem> items;
    ListItems(menu, "", items);
    const std::vector<SShownItem> expected{
        // Led by the window's own item, which follows whether the window is in view.
        {"", 0, "&Hide Larkbell"},
        {"", 0, ""},
        {"", ID_HELP_INDEX, "&Help Topics"},
        {" / World-Wide Web Pages", ID_HELP_HOME_PAGE, "&Home Page"},
        {" / World-Wide Web Pages", ID_HELP_FAQ, "&Frequently Asked Question"},
        {" / World-Wide Web Pages", ID_HELP_DOWNLOAD_PAGE, "&Download Page"},
        {"", ID_APP_ABOUT, "&About Larkbell"},
        {"", 0, ""},
        {"", ID_MAIL_OPTIONS, "&Mail Options"},
        // Start-up's SetNotify names the state in both menus alike.
        {"", ID_MAIL_NOTIFY, "&Enable Notify"},
        {"", ID_MAIL_CHECK, "&Check Mail"},
        {"", 0, ""},
        {"", ID_MAIL_RUN_READER, "&Run External Reader"},
        {"", 0, ""},
        {"", ID_APP_EXIT, "&Exit Larkbell"},
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(m_pFrontEnd->Tray().ToolTip(), "Larkbell - Mail not checked yet");
    EXPECT_EQ(m_pFrontEnd->Tray().IconId(), 200u);

    // Minimised, the tray's "Check Mail" checks exactly like the menu command.
    Window().showMinimized();
    emit menu.aboutToShow();
    EXPECT_EQ(m_pFrontEnd->Tray().ShowHideAction().text(), "&Show Larkbell");
    FindCommandAction(menu, ID_MAIL_CHECK)->trigger();
    // The check has left the idle state by the time trigger() returns. Without this the wait below
    // could be satisfied before anything had begun.
    EXPECT_NE(Frame().GetState(), STATE_IDLE);
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    EXPECT_EQ(m_pFrontEnd->Tray().IconId(), 201u);
    EXPECT_EQ(m_pFrontEnd->Tray().ToolTip(), "Larkbell - 1 Message in Box");
}

TEST_F(MainWindowTest, WebPageItemsOpenTheirAddressesFromTheMenuAndTheTray) {
    CUrlRecorder browser;
    Start();
    Choose(ID_HELP_FAQ);
    FindCommandAction(m_pFrontEnd->Tray().Menu(), ID_HELP_HOME_PAGE)->trigger();
    // The order tells the two sources apart: first the page chosen in the main menu, then the one
    // from the tray.
    EXPECT_EQ(browser.m_urls,
              (std::vector<QUrl>{QUrl(QString::fromStdString(LoadString(IDS_URL_FAQ))),
                                 QUrl(QString::fromStdString(LoadString(IDS_URL_HOME)))}));
}

TEST_F(MainWindowTest, TrayClickPutsTheWindowAwayAndBringsItBack) {
    Start();
    Window().ToggleFromTray();
    EXPECT_TRUE(Window().isHidden());
    Window().ToggleFromTray();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
    // A minimised window counts as away, so the next click has to restore it instead of hiding it.
    Window().showMinimized();
    Window().ToggleFromTray();
    EXPECT_FALSE(Window().isMinimized());
}

TEST_F(MainWindowTest, HelpTopicsAndF1OpenTheHelpAtItsContents) {
    Start();
    // The viewer is a window of its own, so it is looked for among the top-level widgets. A hidden
    // one is passed over, and null means that no help is showing.
    auto shownViewer = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* viewer = qobject_cast<CHelpViewer*>(widget);
            if (viewer != nullptr && viewer->isVisible()) {
                return viewer;
            }
        }
        // The cast gives both returns the same type, without which the lambda's return type could
        // not be deduced.
        return static_cast<CHelpViewer*>(nullptr);
    };
    ASSERT_EQ(shownViewer(), nullptr);
    Choose(ID_HELP_INDEX);
    CHelpViewer* viewer = shownViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Browser().source(), HelpTopicUrl(0));

    viewer->hide();
    // F1 is a shortcut of the menu, and Qt runs those only while their window is active.
    Window().activateWindow();
    ASSERT_TRUE(PumpEventsUntil([&] { return Window().isActiveWindow(); }));
    QTest::keyClick(&Window(), Qt::Key_F1);
    // The same object as before: hiding the viewer did not destroy it, and F1 shows it again.
    EXPECT_EQ(shownViewer(), viewer);
}

TEST_F(MainWindowTest, ClosingWhileIdleClosesTheFrameWithoutAQuestion) {
    Start();
    bool bClosed = false;
    // Watched besides the result of close(), because a window can disappear without the frame
    // being closed, as happens with a tray.
    QObject::connect(&Window(), &CMainWindow::frameClosed, [&] { bClosed = true; });
    EXPECT_TRUE(Window().close());
    EXPECT_TRUE(bClosed);
    EXPECT_TRUE(Window().IsClosed());
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(MainWindowTest, WithATrayTheCloseBoxPutsTheWindowThereAndExitQuits) {
    // Has to be running before the first close, whose notification it records.
    ASSERT_TRUE(m_bus.StartNotificationServer());
    Start();
    bool bClosed = false;
    QObject::connect(&Window(), &CMainWindow::frameClosed, [&] { bClosed = true; });
    // From here on the close box hides the window instead of quitting. close() then answers false,
    // because the window refuses the close event and puts itself away.
    Window().SetTrayShown(true);
    EXPECT_FALSE(Window().close());
    EXPECT_FALSE(bClosed);
    EXPECT_TRUE(Window().isHidden());
    // Only the first time, a notification says where the window went.
    Window().ShowRestored();
    EXPECT_FALSE(Window().close());
    // Each entry holds the arguments of one Notify call, in the order of the desktop notification
    // specification: at 1 the id of the notification to replace, where 0 means none, and at 4 the
    // body.
    const std::vector<QVariantList> calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    // It says what happens now, and replaces no notification (a new-mail one may be shown).
    EXPECT_EQ(calls[0].at(4).toString(), QString::fromStdString(TrayNoticeText(*m_settings)));
    EXPECT_EQ(calls[0].at(1).toUInt(), 0u);

    // The tray's first item brings it back; Exit quits.
    m_pFrontEnd->Tray().ShowHideAction().trigger();
    // IsInView() is asked rather than isVisible(), since Qt also calls a minimised window visible.
    EXPECT_TRUE(Window().IsInView());
    EXPECT_EQ(MenuAction(ID_APP_EXIT).shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    Choose(ID_APP_EXIT);
    EXPECT_TRUE(bClosed);
}

TEST_F(MainWindowTest, StartedHiddenWithATrayTheWindowStaysInTheTray) {
    Start();
    Window().SetTrayShown(true);
    // Placed a second time because Start() showed the window before it knew of a tray; this call
    // repeats the hidden start with one.
    Window().PlaceAndShow("", true);
    EXPECT_TRUE(Window().isHidden());
    m_pFrontEnd->Tray().ShowHideAction().trigger();
    EXPECT_TRUE(Window().IsInView());

    // With "Close To Tray" off it is minimised, as without a tray.
    m_settings->m_bCloseToTray = false;
    Window().PlaceAndShow("", true);
    EXPECT_TRUE(Window().isMinimized());
}

TEST_F(MainWindowTest, WithoutATrayOrWithCloseToTrayOffTheCloseBoxQuits) {
    for (const bool bTray : {false, true}) {
        // The two rounds are the two reasons to quit: first no tray although the setting allows
        // it, then a tray with the setting off.
        m_settings->m_bCloseToTray = bTray ? false : true;
        Start();
        Window().SetTrayShown(bTray);
        bool bClosed = false;
        QObject::connect(&Window(), &CMainWindow::frameClosed, [&] { bClosed = true; });
        EXPECT_TRUE(Window().close()) << bTray;
        EXPECT_TRUE(bClosed) << bTray;
        // Ends this round's window while bClosed, which the connected lambda refers to, still
        // exists, and leaves nothing running when the next round starts.
        m_pFrontEnd.reset();
    }
}

TEST_F(MainWindowTest, AStoredRectangleOffTheScreenIsMovedAndShrunkIntoIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct SCase {
        QRect stored;
        QRect expected;
    };
    // QRect::right() is the last column inside, so a window 400 wide that ends there starts at
    // right() - 399. On an area from 0 to 799 that is 400, and the window covers 400 to 799. A
    // window too large for the area gets the area itself.
    const std::vector<SCase> cases{
        // Far beyond the right and bottom edges, as after a second monitor went away.
        {QRect(area.right() + 2000, area.bottom() + 900, 400, 300),
         QRect(area.right() - 399, area.bottom() - 299, 400, 300)},
        // Larger than the screen and above its top left corner.
        {QRect(area.left() - 500, area.top() - 500, area.width() * 3, area.height() * 2), area},
        // Inside: where it was.
        {QRect(area.left() + 10, area.top() + 20, 320, 240),
         QRect(area.left() + 10, area.top() + 20, 320, 240)},
    };
    for (const SCase& c : cases) {
        const QRect& r = c.stored;
        // The far corner is written as left + width, one more than QRect::right() gives: a window
        // at 10 that is 320 wide is stored with 330.
        Start(std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
              std::to_string(r.left() + r.width()) + "," + std::to_string(r.top() + r.height()));
        EXPECT_EQ(QRect(Window().pos(), Window().size()), c.expected) << r.x() << "," << r.y();
        m_pFrontEnd.reset();
    }
    // The function by itself: the left edge moves from -50 to 0, while the top of 10 and the size
    // stay, as they fit already.
    EXPECT_EQ(FitIntoArea(QRect(-50, 10, 100, 100), QRect(0, 0, 800, 600)), QRect(0, 10, 100, 100));
}

TEST_F(MainWindowTest, TheHelpViewerOpensCentredOverTheWindowAndInsideTheScreen) {
    // A small window in the corner of the screen: a viewer 600 wide centred over its middle at 150
    // would start at -150, so it has to be moved to be inside.
    Start("0,0,300,200");
    Choose(ID_HELP_INDEX);
    CHelpViewer* viewer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<CHelpViewer*>(widget);
            shown != nullptr && shown->isVisible()) {
            viewer = shown;
        }
    }
    ASSERT_NE(viewer, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(QRect(viewer->pos(), viewer->size()))) << viewer->pos().x();
}

TEST_F(MainWindowTest, AFirstRunShowsHowToSetUpAndAnEmptyMailboxSaysNoMessages) {
    // An empty user name is what makes the mailbox count as not set up, and the frame finds it so
    // from the start.
    m_settings->m_strUserName.clear();
    Start();
    Settle();
    EXPECT_TRUE(Window().Placeholder().isVisible());
    EXPECT_EQ(Window().PlaceholderText().text(), "No mailbox is set up yet");
    EXPECT_TRUE(Window().SetUpButton().isVisible());
    // The button and Check both open the options sheet, on its first page.
    int sheets = 0;
    // Shared by both ways to the sheet. The counter shows that each of them opened one, which the
    // page check alone would not, as it never runs without a sheet.
    auto answer = [&](CPSOptions& sheet) {
        EXPECT_EQ(sheet.ActivePage(), sheet.PageAt(0));
        ++sheets;
        sheet.reject();
    };
    AnswerModal<CPSOptions>(answer);
    QTest::mouseClick(&Window().SetUpButton(), Qt::LeftButton);
    // One answer serves one dialog, so the second sheet gets an answer of its own before the
    // command runs.
    AnswerModal<CPSOptions>(answer);
    Choose(ID_MAIL_CHECK);
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(Frame().GetState(), STATE_IDLE);

    // With a name the same command connects instead of opening the sheet. The mailbox is empty, so
    // the placeholder stays, but its text changes and the button goes.
    m_settings->m_strUserName = TEST_USER;
    CScriptedPopPeer peer(OpeningScript(0) + QuitScript());  // an empty list stays empty
    m_settings->m_nPort = peer.Port();
    Choose(ID_MAIL_CHECK);
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
    Settle();
    EXPECT_TRUE(Window().Placeholder().isVisible());
    EXPECT_EQ(Window().PlaceholderText().text(), "No messages");
    EXPECT_FALSE(Window().SetUpButton().isVisible());
}

TEST_F(MainWindowTest, TermSignalClosesTheFrameAndWritesTheProfile) {
    Start("30,40,530,340");
    // The watcher is held in a variable because dropping the returned pointer would destroy it at
    // once.
    const std::unique_ptr<CSignalWatcher> watcher = CloseOnSignals(*m_pFrontEnd);
    // Asserted before the signal is raised: with nothing to catch it, SIGTERM would end the whole
    // test process.
    ASSERT_NE(watcher, nullptr);
    bool bClosed = false;
    QObject::connect(&Window(), &CMainWindow::frameClosed, [&] { bClosed = true; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The frame is closed from the event loop and not inside the signal handler, so the test has
    // to let the loop run.
    ASSERT_TRUE(PumpEventsUntil([&] { return bClosed; }));
    const auto stored =
        m_settings.Store().Find(m_settings->SectionPath("User Interface"), "Window Position");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, CMemoryProfileStore::Value{std::string("30,40,530,340")});
}

TEST_F(MainWindowTest, IndicatorPanesShowTheLockKeysThatAreOn) {
    Start();
    // The flags stand for caps, num and scroll lock in this order. A key that is off leaves its
    // pane empty, not hidden.
    Window().ShowLockKeys({true, false, true});
    EXPECT_EQ(Window().IndicatorPane(EIndicator::Caps).text(), "CAP");
    EXPECT_EQ(Window().IndicatorPane(EIndicator::Num).text(), "");
    EXPECT_EQ(Window().IndicatorPane(EIndicator::Scroll).text(), "SCRL");
    Window().ShowLockKeys({false, true, false});
    EXPECT_EQ(Window().IndicatorPane(EIndicator::Caps).text(), "");
    EXPECT_EQ(Window().IndicatorPane(EIndicator::Num).text(), "NUM");
}

// The message steps of a view of message `number` (of `count`), the one `mail` is.
std::vector<SPeerStep> ViewScript(std::size_t count, int number, const STestMail& mail,
                                  const std::string& body) {
    // Ends with the empty line that separates header and body, so either answer to TOP can use it
    // as it is.
    const std::string header = "From: " + mail.strFrom + "\r\nSubject: " + mail.strSubject +
                               "\r\nDate: " + mail.strDate + "\r\n\r\n";
    const std::string n = std::to_string(number);
    // The client asks twice, with 5 and then with 200 lines, and only the second answer carries
    // the body. `body` has to end with a line break, because the closing dot must stand on a line
    // of its own.
    return OpeningScript(count) + std::vector{ClientSends("TOP " + n + " 5"),
                                              ServerSays("+OK\r\n" + header + ".\r\n"),
                                              ClientSends("TOP " + n + " 200"),
                                              ServerSays("+OK\r\n" + header + body + ".\r\n"),
                                              ClientSends("QUIT"),
                                              ClientCloses()};
}

TEST_F(MainWindowTest, EnterADoubleClickAndDeleteReachTheQuickViewAndTheConfirmation) {
    const std::vector<STestMail> mails = NumberedMails(2);
    // Each view opens a connection of its own, so the check and the two views have a peer each,
    // and the port in the settings is changed before each of them.
    CScriptedPopPeer check(CheckScript(mails));
    m_settings->m_nPort = check.Port();
    Start();
    Choose(ID_MAIL_CHECK);
    ASSERT_TRUE(
        PumpEventsUntil([&] { return Window().MessagePane().text() == "2 Messages in Box"; }));
    EXPECT_EQ(check.Finish(), std::vector<std::string>{});
    CEmailView& view = *Window().View();
    // Five pixels below the top edge of the row, in the coordinates of the viewport, which is
    // where the mouse event is sent.
    const auto rowPoint = [&](int row) { return QPoint(10, row * view.RowHeight() + 5); };

    // Enter: the quick view of the selected message.
    std::string body;
    // Waits for one quick view, keeps its body and closes it. It is called before the key or click
    // that opens the view.
    const auto answerView = [&] {
        AnswerModal<CQuickViewDlg>([&](CQuickViewDlg& dialog) {
            body = dialog.m_strBody;
            dialog.accept();
        });
    };
    CScriptedPopPeer second(ViewScript(2, 2, mails[1], "body two\r\n"));
    m_settings->m_nPort = second.Port();
    // Row 0 is selected after the check, so one step down reaches row 1. That is message 2, the
    // one the script above expects.
    QTest::keyClick(&view, Qt::Key_Down);
    answerView();
    QTest::keyClick(&view, Qt::Key_Return);
    // The frame may still be idle right after the key, so being idle alone would not show that the
    // view is over; the body shows that the dialog was there.
    ASSERT_TRUE(PumpEventsUntil([&] { return !body.empty() && Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(second.Finish(), std::vector<std::string>{});
    EXPECT_EQ(body, "body two\r\n");

    // A double click: the quick view of the message under the pointer.
    body.clear();
    CScriptedPopPeer first(ViewScript(2, 1, mails[0], "body one\r\n"));
    m_settings->m_nPort = first.Port();
    answerView();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowPoint(0));
    ASSERT_TRUE(PumpEventsUntil([&] { return !body.empty() && Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(first.Finish(), std::vector<std::string>{});
    EXPECT_EQ(body, "body one\r\n");

    // Delete: the confirmation, whose Enter is Cancel; nothing is sent.
    bool bCancelIsDefault = false;
    // The flag is read before Return is pressed, since that key triggers the default button and
    // closes the dialog.
    AnswerModal<CDeleteDlg>([&](CDeleteDlg& dialog) {
        const auto* cancel = dialog.findChild<QPushButton*>(ControlName(IDC_DELETE_CANCEL));
        bCancelIsDefault = cancel != nullptr && cancel->isDefault();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_TRUE(
        PumpEventsUntil([&] { return bCancelIsDefault && Frame().GetState() == STATE_IDLE; }));
    Settle();
    // Both messages are still there, so Return did cancel.
    EXPECT_EQ(m_pFrontEnd->Document().GetMailCount(), 2);
}

TEST_F(MainWindowTest, MenusShowTheirKeysAndF5ChecksWhileCtrlQQuits) {
    Start();
    struct SKey {
        UINT nCommand;
        QKeySequence key;
    };
    const SKey keys[] = {
        {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_FILE_PRINT_PREVIEW, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {ID_APP_EXIT, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {ID_MAIL_CHECK, QKeySequence(Qt::Key_F5)},
        {ID_MAIL_VIEW_SELECTED, QKeySequence(Qt::Key_Return)},
        {ID_MAIL_DELETE_SELECTED, QKeySequence(Qt::Key_Delete)},
        {ID_HELP_INDEX, QKeySequence(Qt::Key_F1)},
    };
    // Looked up in the idle state, where the menu holds Check and not Stop.
    for (const SKey& key : keys) {
        EXPECT_EQ(MenuAction(key.nCommand).shortcut(), key.key) << key.nCommand;
    }

    // Held in the pause so that the menu can be looked at while it offers Stop.
    CScriptedPopPeer peer(std::vector<SPeerStep>{PauseUntilReleased()} +
                          CheckScript(NumberedMails(1)));
    m_settings->m_nPort = peer.Port();
    Window().activateWindow();
    ASSERT_TRUE(PumpEventsUntil([&] { return Window().isActiveWindow(); }));
    QTest::keyClick(&Window(), Qt::Key_F5);
    ASSERT_TRUE(PumpUntilPaused(peer));
    EXPECT_TRUE(MenuAction(ID_MAIL_STOP).shortcut().isEmpty()) << "F5 never stops a check";
    peer.Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().GetState() == STATE_IDLE; }));
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{});

    QTest::keyClick(&Window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Window().IsClosed());
}

TEST_F(MainWindowTest, ListViewFontChoosesTheListsFontAndKeepsItInTheSetting) {
    // Set before Start(), where the list gets its font: 16 pixels are 12 points, and weight 700 is
    // bold.
    m_settings->m_strListViewFont = "DejaVu Sans,-16,0,700,0";
    Start();
    CEmailView& view = *Window().View();
    EXPECT_EQ(view.font().family(), "DejaVu Sans");
    EXPECT_EQ(view.font().weight(), QFont::Bold);
    ASSERT_TRUE(MenuAction(ID_VIEW_LIST_FONT).isEnabled());

    // Family, size, weight and slant all differ from the present font, so the list can't pass by
    // keeping what it had.
    QFont chosen = view.font();
    chosen.setFamily(QStringLiteral("Liberation Mono"));
    chosen.setPointSizeF(15.0);
    chosen.setWeight(QFont::Normal);
    chosen.setItalic(true);
    // What the dialog makes of the choice depends on the machine's fonts; the list takes
    // whatever it answers.
    QFont answered;
    // The answer is taken from the dialog before it is accepted, as it no longer exists when
    // Choose() returns.
    AnswerModal<QFontDialog>([&](QFontDialog& dialog) {
        dialog.setCurrentFont(chosen);
        answered = dialog.currentFont();
        dialog.accept();
    });
    Choose(ID_VIEW_LIST_FONT);
    EXPECT_EQ(view.font().family(), answered.family());
    EXPECT_EQ(view.font().pointSizeF(), answered.pointSizeF());
    EXPECT_TRUE(view.font().italic());
    EXPECT_EQ(m_settings->m_strListViewFont, FormatListFont(answered));
    // The row height has to follow the new font, or the rows would be drawn and hit at the old
    // spacing.
    EXPECT_EQ(view.RowHeight(), ListRowHeight(QFontMetricsF(view.font(), view.viewport())));

    // Cancel leaves font and setting.
    const std::string before = m_settings->m_strListViewFont;
    // The second round has an italic font in place, so a cancelled dialog that reset the font or
    // the setting would show in the checks below.
    AnswerModal<QFontDialog>([](QFontDialog& dialog) { dialog.reject(); });
    Choose(ID_VIEW_LIST_FONT);
    EXPECT_EQ(m_settings->m_strListViewFont, before);
    EXPECT_TRUE(view.font().italic());
}

}  // namespace

#include "main_window_test.moc"
