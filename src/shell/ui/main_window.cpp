// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "dialup/ras_link.h"
#include "mailbox/email_doc.h"
#include "platform/ui/about_dlg.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "platform/ui_services.h"
#include "res/command_ids.h"
#include "res/menu_ids.h"
#include "res/menu_table.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"
#include "settings/ui/ps_options.h"
#include "shell/error_detail.h"
#include "shell/main_frame.h"
#include "shell/ui/command_menu.h"
#include "shell/ui/email_view.h"
#include "shell/ui/icons.h"
#include "shell/ui/list_font.h"
#include "shell/version_text.h"
#include "shell/watching_texts.h"
#include "shell/window_placement.h"

namespace {

// The tool bar's slots: command and image, 0 for a separator. Slot 11's image follows the
// state of automatic checking.
struct SSlotLayout {
    UINT nCommand;
    int nImage;
};
constexpr std::array<SSlotLayout, TOOL_BAR_SLOT_COUNT> TOOL_BAR_LAYOUT{{
    {ID_FILE_CLEAR_MAIL, 0},
    {0, -1},
    {ID_MAIL_CHECK, 1},
    {ID_MAIL_STOP, 2},
    {0, -1},
    {ID_MAIL_DELETE_SELECTED, 9},
    {ID_MAIL_VIEW_SELECTED, 10},
    {0, -1},
    {ID_MAIL_OPTIONS, 3},
    {0, -1},
    {ID_VIEW_HIDE, 4},
    {ID_MAIL_NOTIFY, NOTIFY_IMAGE_OFF},
    {0, -1},
    {ID_HELP_INDEX, 7},
}};

// In the order of the panes in m_arIndicators; ShowLockKeys lists its states in this order too.
constexpr std::array<UINT, 3> INDICATOR_TEXTS{IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM,
                                              IDS_INDICATOR_SCROLL};

// The picture of a button: the desktop theme's where it has one for the command, ours else.
QIcon ButtonIcon(UINT command, int image) {
    const QString themeName = ThemeIconName(command);
    if (themeName.isEmpty()) {
        return ToolBarImage(image);
    }
    // Our own image is the fallback where the theme lacks a picture of that name.
    return QIcon::fromTheme(themeName, ToolBarImage(image));
}

// The picture of a menu item: the theme's, else the button's of the same command, else none.
QIcon MenuIcon(UINT command) {
    for (const SSlotLayout& slot : TOOL_BAR_LAYOUT) {
        // The notify command is left out because its button's picture changes with the state of
        // checking; it has no theme name either, so its menu item gets no picture.
        if (slot.nCommand == command && command != ID_MAIL_NOTIFY) {
            return ButtonIcon(command, slot.nImage);
        }
    }
    const QString themeName = ThemeIconName(command);
    return themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
}

// The command's key, shown in the menu; it works from anywhere in the window unless the list
// or the help key handles it.
void SetMenuShortcut(QAction& action, UINT command) {
    action.setShortcut(CommandShortcut(command));
    // With the widget context the key is still written beside the item, but the window does not
    // act on it, which leaves it to the list or the help key.
    action.setShortcutContext(IsShortcutShownOnly(command) ? Qt::WidgetShortcut
                                                           : Qt::WindowShortcut);
}

}  // namespace

CMainWindow::CMainWindow(IUiServices& ui) : m_ui(ui) {
    setWindowIcon(ApplicationIcon());
    setWindowTitle(TableText(IDS_APP_NAME));
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    const CSettings& settings = GetSettings();
    m_pToolBar->setVisible(settings.m_bToolbar);
    statusBar()->setVisible(settings.m_bStatusbar);
    // The error area above the list, which comes when a document is attached; until then a
    // plain area of the window's colour.
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildErrorArea(*container);
    // This stretch must be the last item of the layout: Attach takes the last item out to make
    // room for the list.
    layout->addStretch();
    setCentralWidget(container);
    // Made after the central widget and laid over it, as a child of the window and not part of any
    // layout.
    BuildPlaceholder();
    resize(500, 300);
    // On the application, not the window, so that lock keys pressed in dialogs are noticed too.
    qApp->installEventFilter(this);
    RefreshLockKeys();
    m_pSeenTimer = new QTimer(this);
    // Runs once per start; WatchForLooking decides when to start, restart or stop it.
    m_pSeenTimer->setSingleShot(true);
    m_pSeenTimer->setInterval(SEEN_AFTER_MS);
    connect(m_pSeenTimer, &QTimer::timeout, this, &CMainWindow::OnLooked);
}

CMainWindow::~CMainWindow() {
    // The filter and the view both call back into this window, so they go before its members do.
    qApp->removeEventFilter(this);
    Detach();
}

void CMainWindow::Attach(CMainFrame& frame, CEmailDoc& doc) {
    // Attaching again is allowed: the former view and document are let go first.
    Detach();
    m_pFrame = &frame;
    m_pDoc = &doc;
    doc.AddView(*this);
    // The callbacks hold a bare pointer to this window. That works because Detach, which the
    // destructor calls, deletes the view before the window is gone.
    SEmailViewHost host;
    host.fnIsIdle = [this] { return m_pFrame != nullptr && m_pFrame->GetState() == STATE_IDLE; };
    host.fnRunCommand = [this](UINT command) { RunCommand(command); };
    host.fnRowChosen = [this](int row) { OnRowChosen(row); };
    // Other rows have come into sight, so the waiting time starts afresh for them.
    host.fnShownRowsChanged = [this] { WatchForLooking(true); };
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    // In place of the stretch that holds the room while no list is there.
    delete layout->takeAt(layout->count() - 1);
    m_pView = new CEmailView(doc, std::move(host));
    m_pView->setFont(ListFont(GetSettings().m_strListViewFont));
    layout->addWidget(m_pView, 1);
    m_pView->setFocus();
    ScheduleCommandUpdate();
}

void CMainWindow::Detach() {
    // The view goes first, while the document and the frame it refers to are still set.
    if (m_pView != nullptr) {
        // The view leaves the document's list of views as it goes.
        auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
        layout->removeWidget(m_pView);
        delete m_pView;
        m_pView = nullptr;
        // Puts back the stretch that Attach expects to find as the last item.
        layout->addStretch();
    }
    if (m_pDoc != nullptr) {
        m_pDoc->RemoveView(*this);
    }
    m_pDoc = nullptr;
    m_pFrame = nullptr;
}

// ---- Building ----

void CMainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    FillMenuBar(*bar, MainMenuItems());
    for (QAction* action : CommandActions(*bar)) {
        const UINT command = ActionCommand(*action);
        // These two are the commands for which IsCommandChecked has an answer, so they alone get a
        // check mark.
        if (command == ID_VIEW_TOOLBAR || command == ID_VIEW_STATUS_BAR) {
            action->setCheckable(true);
        }
        SetMenuShortcut(*action, command);
        action->setIcon(MenuIcon(command));
    }
    // The menu bar reports the items of all its menus, so one connection is enough.
    connect(bar, &QMenuBar::triggered, this,
            [this](QAction* action) { RunCommand(ActionCommand(*action)); });
    for (QAction* top : bar->actions()) {
        if (QMenu* menu = top->menu<QMenu*>()) {
            // Brings the items up to date just before they are seen, even if a scheduled update
            // has not run yet.
            connect(menu, &QMenu::aboutToShow, this, &CMainWindow::UpdateCommandStates);
        }
    }

    // F1 opens the help like "Help Topics", as its own command.
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(QKeySequence(Qt::Key_F1));
    helpKey->setShortcutContext(Qt::WindowShortcut);
    SetActionCommand(*helpKey, ID_HELP_KEY);
    connect(helpKey, &QAction::triggered, this, [this] { RunCommand(ID_HELP_KEY); });
    // A shortcut works only once its action belongs to a widget; this one appears in no menu.
    addAction(helpKey);
}

void CMainWindow::BuildToolBar() {
    m_pToolBar = addToolBar(QString());
    m_pToolBar->setObjectName(QStringLiteral("toolBar"));
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    // Takes the bar out of the main window's own context menu. Showing and hiding it is left to
    // the menu command, which also keeps the setting in step.
    m_pToolBar->toggleViewAction()->setVisible(false);
    for (std::size_t index = 0; index < TOOL_BAR_LAYOUT.size(); ++index) {
        const SSlotLayout& layout = TOOL_BAR_LAYOUT[index];
        // Slots and layout share their index, separators included, so a slot number means the same
        // place in both.
        SToolBarSlot& slot = m_arSlots[index];
        slot.nCommand = layout.nCommand;
        if (layout.nCommand == 0) {
            m_pToolBar->addSeparator();
            // A separator's slot gets no action, which is why the other methods test pAction
            // before using it.
            continue;
        }
        slot.pAction = m_pToolBar->addAction(QString());
        SetActionCommand(*slot.pAction, layout.nCommand);
        if (const auto prompt = CommandPrompt(layout.nCommand)) {
            slot.pAction->setText(prompt->strToolTip);
            slot.pAction->setToolTip(prompt->strToolTip);
            slot.pAction->setStatusTip(prompt->strStatus);
        }
        SetToolBarSlotImage(slot, layout.nImage);
        const UINT command = layout.nCommand;
        connect(slot.pAction, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
}

void CMainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    m_pMessagePane = new QLabel;
    // Plain text, so that angle brackets in a message are shown as they are and not read as
    // markup.
    m_pMessagePane->setTextFormat(Qt::PlainText);
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    // An ordinary widget, so passing messages such as a menu item's status tip cover it for a
    // while; the permanent panes below stay visible.
    bar->addWidget(m_pMessagePane, 1);
    for (std::size_t index = 0; index < m_arIndicators.size(); ++index) {
        auto* pane = new QLabel;
        pane->setTextFormat(Qt::PlainText);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::StyledPanel);
        pane->setFrameShadow(QFrame::Sunken);
        // As wide as its text, lit or not, so the panes never shift.
        const QString text = TableText(INDICATOR_TEXTS[index]);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
        bar->addPermanentWidget(pane);
        m_arIndicators[index] = pane;
    }
}

void CMainWindow::SetToolBarSlotImage(SToolBarSlot& slot, int image) {
    // Remembered because an icon cannot be asked for its number; ToolBarImageOf reads it.
    slot.nImage = image;
    // The notify button's picture carries the state of automatic checking, so it is ours.
    slot.pAction->setIcon(slot.nCommand == ID_MAIL_NOTIFY ? ToolBarImage(image)
                                                          : ButtonIcon(slot.nCommand, image));
}

// ---- Commands ----

void CMainWindow::RunCommand(UINT id) {
    // Tested again here because menus and buttons are updated with a delay, so an action may still
    // look enabled when its command no longer is. Zero means an action that carries no command.
    if (id == 0 || !IsCommandEnabled(id)) {
        return;
    }
    switch (id) {
        case ID_VIEW_HIDE:
            ToggleMinimised();
            break;
        case ID_HELP_INDEX:
        case ID_HELP_KEY:
            m_ui.ShowHelp(0);
            break;
        case ID_VIEW_TOOLBAR:
            // The setting is passed by reference, and ToggleBar writes the new state into it.
            ToggleBar(*m_pToolBar, GetSettings().m_bToolbar);
            break;
        case ID_VIEW_STATUS_BAR:
            ToggleBar(*statusBar(), GetSettings().m_bStatusbar);
            break;
        case ID_APP_ABOUT:
            ShowAbout();
            break;
        case ID_FILE_PRINT:
            if (m_pView != nullptr) {
                m_pView->Print();
            }
            break;
        case ID_FILE_PRINT_PREVIEW:
            if (m_pView != nullptr) {
                m_pView->PrintPreview();
            }
            break;
        case ID_VIEW_LIST_FONT:
            ChooseListFont();
            break;
        default:
            // Whatever the window does not handle itself belongs to the frame.
            if (m_pFrame != nullptr) {
                m_pFrame->OnCommand(id);
            }
            break;
    }
    // The command may have changed what is enabled or checked.
    ScheduleCommandUpdate();
}

void CMainWindow::AddCommandMenu(QMenu& menu) {
    // Kept as a guarded pointer: a pop-up destroyed by its owner turns null, and CommandMenus
    // skips it.
    m_arAddedMenus.emplace_back(&menu);
    // The keys are the window's; a pop-up only shows them.
    for (QAction* action : CommandActions(menu)) {
        action->setShortcut(CommandShortcut(ActionCommand(*action)));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setIcon(MenuIcon(ActionCommand(*action)));
    }
    connect(&menu, &QMenu::triggered, this,
            [this](QAction* action) { RunCommand(ActionCommand(*action)); });
    connect(&menu, &QMenu::aboutToShow, this, &CMainWindow::UpdateCommandStates);
    UpdateCommandStates();
}

std::vector<QWidget*> CMainWindow::CommandMenus() const {
    std::vector<QWidget*> menus{menuBar()};
    for (const QPointer<QMenu>& menu : m_arAddedMenus) {
        if (!menu.isNull()) {
            menus.push_back(menu.data());
        }
    }
    return menus;
}

bool CMainWindow::IsCommandEnabled(UINT id) const {
    if (m_pFrame == nullptr) {
        // Before the frame is attached only the window's own commands work.
        return id == ID_VIEW_HIDE || id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR ||
               id == ID_HELP_INDEX || id == ID_HELP_KEY || id == ID_APP_ABOUT;
    }
    // With a frame attached, it decides for the window's own commands as well.
    return m_pFrame->IsCommandEnabled(id);
}

bool CMainWindow::IsCommandChecked(UINT id, bool& bChecked) const {
    if (id == ID_VIEW_TOOLBAR) {
        // isHidden tells whether the bar itself was switched off; isVisible would also be false
        // whenever the whole window is hidden in the tray.
        bChecked = !m_pToolBar->isHidden();
        return true;
    }
    if (id == ID_VIEW_STATUS_BAR) {
        bChecked = !statusBar()->isHidden();
        return true;
    }
    // False means that the command has no check mark, and bChecked is left as it was.
    return false;
}

void CMainWindow::UpdateCommandStates() {
    // Cleared first, so that a change made during the update can schedule another one.
    m_bUpdatePending = false;
    UpdatePlaceholder();
    auto update = [this](QAction& action) {
        const UINT id = ActionCommand(action);
        action.setEnabled(IsCommandEnabled(id));
        bool bChecked = false;
        // Commands without a check mark keep theirs untouched.
        if (IsCommandChecked(id, bChecked)) {
            action.setChecked(bChecked);
        }
    };
    for (QWidget* menu : CommandMenus()) {
        for (QAction* action : CommandActions(*menu)) {
            update(*action);
        }
    }
    for (SToolBarSlot& slot : m_arSlots) {
        if (slot.pAction != nullptr) {
            update(*slot.pAction);
        }
    }
}

void CMainWindow::ScheduleCommandUpdate() {
    // Many changes in a row lead to a single update, run when control is back in the event loop.
    if (m_bUpdatePending) {
        return;
    }
    m_bUpdatePending = true;
    // With the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, &CMainWindow::UpdateCommandStates);
}

void CMainWindow::ToggleBar(QWidget& bar, bool& bSetting) {
    // Judged by the bar's own state for the reason given in IsCommandChecked, so the setting
    // follows what is on screen.
    const bool bShow = bar.isHidden();
    bSetting = bShow;
    bar.setVisible(bShow);
}

void CMainWindow::ToggleMinimised() {
    // A window hidden in the tray counts as minimised: it comes back.
    if (isMinimized() || isHidden()) {
        ShowRestored();
    } else {
        showMinimized();
    }
}

void CMainWindow::ShowRestored() {
    // Takes away just the minimised flag, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    BringNewMailIntoView();
}

void CMainWindow::BringNewMailIntoView() {
    if (m_pView == nullptr || m_pDoc == nullptr) {
        return;
    }
    const int row = m_pView->FirstUnseenRow();
    if (row < 0) {
        return;
    }
    // The document counts its selection from 1, so a number of 0 gives -1 here and means that
    // nothing is selected. A valid selection is left alone; the list is then merely scrolled.
    const int selected = m_pDoc->GetSelectedNumber() - 1;
    if (selected < 0 || selected >= m_pDoc->GetMailCount()) {
        // The program's choice, not the user's: the row stays unseen until looked at.
        m_pDoc->SetSelection(row);
    }
    m_pView->ScrollToRow(row);
    // The timer starts afresh, so the rows just scrolled to get the full time.
    WatchForLooking(true);
}

bool CMainWindow::IsInView() const {
    return isVisible() && !isMinimized();
}

void CMainWindow::ToggleFromTray() {
    if (isHidden() || isMinimized()) {
        ShowRestored();
    } else {
        hide();
    }
}

void CMainWindow::ChooseListFont() {
    if (m_pView == nullptr) {
        return;
    }
    bool bChosen = false;
    // The dialog's title is the text of the menu item without the "&" that marks its access key.
    const QFont font = QFontDialog::getFont(&bChosen, m_pView->font(), this,
                                            TableText(IDS_MENU_LIST_FONT).remove(QLatin1Char('&')));
    if (!bChosen) {
        return;
    }
    GetSettings().m_strListViewFont = FormatListFont(font);
    m_pView->setFont(font);
}

void CMainWindow::ShowAbout() {
    // Over the window while it is in view; a window of its own when it is not.
    const bool bInView = isVisible() && !isMinimized();
    CAboutDlg about(GetVersionText(), LibrariesText(), bInView ? this : nullptr);
    // Shown before exec, since a window has to be on screen to be brought to the front; exec then
    // waits for it to close.
    about.show();
    BringToFront(about);
    about.exec();
}

// ---- What the frame shows ----

void CMainWindow::SetStatusText(const std::string& text) {
    m_pMessagePane->setText(DisplayText(text));
    ScheduleCommandUpdate();
}

void CMainWindow::SetWindowTitle(const std::string& caption) {
    const QString text = DisplayText(caption);
    setWindowTitle(text);
    emit captionChanged(text);
    ScheduleCommandUpdate();
}

void CMainWindow::SetMenuItemText(UINT command, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    for (QWidget* menu : CommandMenus()) {
        for (QAction* action : CommandActions(*menu)) {
            // The search goes on after a match, as a command may stand in the main menu and in
            // pop-ups.
            if (ActionCommand(*action) == command) {
                action->setText(shown);
            }
        }
    }
    ScheduleCommandUpdate();
}

void CMainWindow::ReplaceMenuItem(UINT oldCommand, UINT newCommand, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    const auto prompt = CommandPrompt(newCommand);
    for (QWidget* menu : CommandMenus()) {
        for (QAction* action : CommandActions(*menu)) {
            if (ActionCommand(*action) != oldCommand) {
                continue;
            }
            // From here on the item is found under the new command: its key, its state and what
            // RunCommand receives all follow this number.
            SetActionCommand(*action, newCommand);
            SetMenuShortcut(*action, newCommand);
            action->setText(shown);
            // Emptied when the new command has no prompt, so that the old one's text does not
            // linger.
            action->setStatusTip(prompt ? prompt->strStatus : QString());
        }
    }
    ScheduleCommandUpdate();
}

void CMainWindow::SetToolBarImage(int slot, int image) {
    if (slot < 0 || slot >= TOOL_BAR_SLOT_COUNT) {
        return;
    }
    SToolBarSlot& target = m_arSlots[static_cast<std::size_t>(slot)];
    // Separators have no picture to set.
    if (target.pAction != nullptr) {
        SetToolBarSlotImage(target, image);
    }
}

void CMainWindow::RefreshToolBar() {
    // At once, unlike ScheduleCommandUpdate; it also clears an update still pending, though the
    // queued call will run all the same.
    UpdateCommandStates();
}

void CMainWindow::ShowStateIcon(UINT iconId) {
    m_nStateIcon = iconId;
    emit stateIconChanged(iconId);
    ScheduleCommandUpdate();
}

int CMainWindow::RunOptionsSheet() {
    // The leading "::" picks the free function; without it the name would mean this method.
    return ::RunOptionsSheet(GetSettings(), m_ui, g_bRasAvailable, this, m_makeRemoteAccessPage);
}

void CMainWindow::CloseFrame() {
    // Set before anything else, because closeEvent reads it to learn whether the frame agreed to
    // close.
    m_bClosed = true;
    hide();
    emit frameClosed();
}

void CMainWindow::OnUpdate(std::uint16_t /*nHint*/, const CEmailHint* /*pHint*/) {
    ScheduleCommandUpdate();
    // Before WatchForLooking, which stops the timer when the count is 0.
    UpdateUnseenCount();
    WatchForLooking();
}

void CMainWindow::UpdateUnseenCount() {
    const int unseen = m_pDoc != nullptr ? m_pDoc->GetUnseenCount() : 0;
    // Listeners hear only of real changes, though documents may report updates that leave the
    // count as it was.
    if (unseen != m_nUnseen) {
        m_nUnseen = unseen;
        emit unseenChanged(unseen);
    }
}

bool CMainWindow::IsLooking() const {
    // Being on screen is not enough: the window must also be the active one.
    return isVisible() && !isMinimized() && isActiveWindow();
}

void CMainWindow::WatchForLooking(bool bRestart) {
    // Nobody is looking or nothing is unseen, so any waiting time already begun is lost.
    if (!IsLooking() || m_pView == nullptr || m_nUnseen == 0) {
        m_pSeenTimer->stop();
    } else if (bRestart || !m_pSeenTimer->isActive()) {
        // Starting a running timer begins its time again. Without bRestart a running one is left
        // alone, so that frequent document updates cannot put off its end.
        m_pSeenTimer->start();
    }
}

void CMainWindow::OnLooked() {
    // Asked again, since the window may have changed between the start of the timer and now.
    if (m_pFrame != nullptr && m_pView != nullptr && IsLooking()) {
        // Rows cut off at the edge are not reported and stay unseen.
        m_pFrame->OnRowsSeen(m_pView->RowsShownWhole());
    }
}

void CMainWindow::OnRowChosen(int row) {
    if (m_pFrame != nullptr) {
        // A row the user picks counts as seen at once, without waiting for the timer.
        m_pFrame->OnRowsSeen({row});
    }
}

// ---- The error area ----

void CMainWindow::BuildErrorArea(QWidget& container) {
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("errorArea"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setAutoFillBackground(true);
    area->setBackgroundRole(QPalette::ToolTipBase);
    auto* line = new QHBoxLayout(area);
    m_pErrorText = new QLabel;
    m_pErrorText->setObjectName(QStringLiteral("errorAreaText"));
    m_pErrorText->setTextFormat(Qt::PlainText);
    m_pErrorText->setWordWrap(true);
    // Lets the user select and copy the error text.
    m_pErrorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pErrorText->setForegroundRole(QPalette::ToolTipText);
    line->addWidget(m_pErrorText, 1);
    auto* dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("errorAreaDismiss"));
    dismiss->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    // Shown by the button in place of a picture when the theme has no such icon.
    dismiss->setText(TableText(IDS_DISMISS));
    dismiss->setToolTip(TableText(IDS_DISMISS));
    dismiss->setAccessibleName(TableText(IDS_DISMISS));
    dismiss->setAutoRaise(true);
    line->addWidget(dismiss, 0, Qt::AlignTop);
    // Hides the area and no more: the text stays in it, and the frame is not told.
    connect(dismiss, &QToolButton::clicked, area, &QWidget::hide);
    area->hide();
    container.layout()->addWidget(area);
    m_pErrorArea = area;
}

bool CMainWindow::ShowErrorReport(const SErrorReport& report) {
    const std::string text = ErrorReportText(report);
    // The text is set before the area is shown, so it never appears with the previous error.
    m_pErrorText->setText(DisplayText(text));
    m_pErrorText->setAccessibleName(DisplayText(text));
    m_pErrorArea->show();
    // The error area takes room from the list and an error may rule out the empty-list notice, so
    // that notice is worked out again.
    UpdatePlaceholder();
    if (report.bTell) {
        // An urgent report gets a message box even when the window is in view; another one is
        // announced only when the error area cannot be seen.
        if (report.bAtOnce) {
            m_ui.MessageBox(text, MB_OK, 0);
        } else if (!IsInView()) {
            // Once, and gone by itself: nothing waits for the user.
            m_ui.ShowDesktopNotice(LoadString(IDS_APP_NAME), text);
        }
    }
    return true;
}

void CMainWindow::ClearErrorReport() {
    m_pErrorArea->hide();
    m_pErrorText->clear();
    UpdatePlaceholder();
}

// ---- Tool bar and status bar, for the tray and tests ----

QAction* CMainWindow::ToolBarAction(int slot) const {
    if (slot < 0 || slot >= TOOL_BAR_SLOT_COUNT) {
        return nullptr;
    }
    // Null for a separator as well as for a number out of range.
    return m_arSlots[static_cast<std::size_t>(slot)].pAction;
}

int CMainWindow::ToolBarImageOf(int slot) const {
    if (slot < 0 || slot >= TOOL_BAR_SLOT_COUNT) {
        return -1;
    }
    return m_arSlots[static_cast<std::size_t>(slot)].nImage;
}

QLabel& CMainWindow::IndicatorPane(EIndicator indicator) const {
    return *m_arIndicators[static_cast<std::size_t>(indicator)];
}

void CMainWindow::ShowLockKeys(const SLockKeys& keys) {
    const std::array<bool, 3> on{keys.bCaps, keys.bNum, keys.bScroll};
    for (std::size_t index = 0; index < on.size(); ++index) {
        // A pane whose key is off is emptied but keeps its minimum width.
        m_arIndicators[index]->setText(on[index] ? TableText(INDICATOR_TEXTS[index]) : QString());
    }
}

void CMainWindow::RefreshLockKeys() {
    // Where the lock states cannot be learned, all three count as off and the panes stay blank.
    ShowLockKeys(QueryLockKeys().value_or(SLockKeys{}));
}

// ---- Placement and window events ----

void CMainWindow::PlaceAndShow(const std::string& windowPosition, bool bMinimized) {
    const SWindowRect stored = ParseWindowPosition(windowPosition);
    QRect rect(stored.nLeft, stored.nTop, std::max(stored.Width(), 1),
               std::max(stored.Height(), 1));
    // A monitor unplugged or a scale changed since: the window comes back where it can be seen.
    rect = FitIntoArea(rect, AvailableAreaAt(rect.center()));
    // From here on moves and changes of size are stored. Those before, such as the resize in the
    // constructor, would have replaced the stored position with a meaningless one.
    m_bPlaced = true;
    // Never placed before: wide enough for both columns of the list in its font.
    if (windowPosition.empty()) {
        // Widens but never narrows; the wider window may then reach past the edge, hence the
        // second fitting.
        rect.setWidth(std::max(rect.width(), sizeHint().width()));
        rect = FitIntoArea(rect, AvailableAreaAt(rect.center()));
    }
    move(rect.topLeft());
    resize(rect.size());
    // Needs m_bTrayShown to be settled by now; without a tray icon a hidden window could not be
    // called back, so it is minimised instead.
    if (bMinimized && m_bTrayShown && GetSettings().m_bCloseToTray) {
        // Started hidden (at login, say) with a tray to live in: only the tray icon shows.
        setWindowState(Qt::WindowNoState);
        hide();
    } else if (bMinimized) {
        // Meant for this one show(): the window starts without taking the focus, and the attribute
        // is taken off again so that later shows activate it.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        setWindowState(Qt::WindowMinimized);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        setWindowState(Qt::WindowNoState);
        show();
    }
    UpdateCommandStates();
}

void CMainWindow::StorePosition() {
    if (!m_bPlaced) {
        return;
    }
    // Where the window's frame starts and how large its inside is: the pair that move and
    // resize take back at the next start, so the window comes back exactly where it was.
    const QPoint at = pos();
    // A window at 100, 50 with an inside of 500 by 300 is stored as 100, 50, 600, 350.
    const SWindowRect rect{at.x(), at.y(), at.x() + width(), at.y() + height()};
    GetSettings().m_strWindowPosition = FormatWindowPosition(rect);
}

void CMainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    StorePosition();
}

void CMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    StorePosition();
    // The notice is in no layout, so it has to be fitted to the list by hand.
    UpdatePlaceholder();
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    // The frame has already agreed, or there is none to ask.
    if (m_bClosed || m_pFrame == nullptr) {
        event->accept();
        return;
    }
    // The close box while the tray holds our icon: the window goes there and watching goes on.
    if (CloseToTray()) {
        event->ignore();
        return;
    }
    // The frame decides: it may ask first, and closes the window through CloseFrame.
    m_pFrame->OnClose();
    // If OnClose has called CloseFrame by now, m_bClosed is true and the event is accepted;
    // otherwise the window stays open.
    event->setAccepted(m_bClosed);
}

void CMainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The lock keys may have been pressed while another program had the keyboard.
        RefreshLockKeys();
    }
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange) {
        WatchForLooking();
    }
}

bool CMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt delivers a key to the QWindow and then to widgets inside it; counting the window alone
    // avoids a refresh for each of them.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        // After the key has been handled, when the keyboard's state has moved on.
        QTimer::singleShot(0, this, &CMainWindow::RefreshLockKeys);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Closing to the tray ----

bool CMainWindow::CloseToTray() {
    if (!m_bTrayShown || !GetSettings().m_bCloseToTray) {
        return false;
    }
    hide();
    // Explained the first time only; the flag is kept in this window, not in the settings.
    if (!m_bToldTray) {
        m_bToldTray = true;
        // A notice of its own: a new-mail notification still shown stays.
        m_ui.ShowDesktopNotice(LoadString(IDS_APP_NAME), TrayNoticeText(GetSettings()));
    }
    return true;
}

// ---- The notice over an empty list ----

void CMainWindow::BuildPlaceholder() {
    // A child of the window itself, so it can lie over the list without taking part in its layout.
    m_pPlaceholder = new QWidget(this);
    m_pPlaceholder->setObjectName(QStringLiteral("placeholder"));
    auto* layout = new QVBoxLayout(m_pPlaceholder);
    layout->addStretch();
    m_pPlaceholderText = new QLabel;
    m_pPlaceholderText->setTextFormat(Qt::PlainText);
    m_pPlaceholderText->setAlignment(Qt::AlignCenter);
    m_pPlaceholderText->setEnabled(false);  // the palette's quiet text colour
    layout->addWidget(m_pPlaceholderText);
    auto* button = new QPushButton(TableText(IDS_SET_UP_BUTTON));
    button->setObjectName(QStringLiteral("setUpButton"));
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addStretch();
    m_pSetUpButton = button;
    // Goes through RunCommand, so the button obeys the same enabled state as the menu item.
    connect(button, &QPushButton::clicked, this, [this] { RunCommand(ID_MAIL_OPTIONS); });
    m_pPlaceholder->hide();
}

void CMainWindow::UpdatePlaceholder() {
    // Events such as a resize may ask for this before BuildPlaceholder has run.
    if (m_pPlaceholder == nullptr) {
        return;
    }
    const CSettings& settings = GetSettings();
    // With no document attached the list does not count as empty, and no notice is shown.
    const bool bEmpty = m_pDoc != nullptr && m_pDoc->GetMailCount() == 0;
    const bool bNotSetUp = settings.m_strServerName.empty() || settings.m_strUserName.empty();
    // "No messages" is claimed only after a check has succeeded, with no error left and nothing
    // running; before that an empty list proves nothing.
    const bool bNoMessages = m_pFrame != nullptr && m_pFrame->HasSucceeded() &&
                             m_pFrame->LastError().empty() && m_pFrame->GetState() == STATE_IDLE;
    if (!bEmpty || (!bNotSetUp && !bNoMessages)) {
        m_pPlaceholder->hide();
        return;
    }
    // Missing settings take precedence over an empty mailbox, and only then is the set-up button
    // offered.
    m_pPlaceholderText->setText(TableText(bNotSetUp ? IDS_NOT_SET_UP : IDS_LIST_EMPTY));
    m_pSetUpButton->setVisible(bNotSetUp);
    if (m_pView != nullptr) {
        // The list sits inside the central widget, so its corner is converted to the window's
        // coordinates, in which the notice is placed.
        m_pPlaceholder->setGeometry(QRect(m_pView->mapTo(this, QPoint(0, 0)), m_pView->size()));
    } else if (QWidget* central = centralWidget()) {
        m_pPlaceholder->setGeometry(central->geometry());
    }
    m_pPlaceholder->show();
    // Above its siblings, or the central widget could cover it.
    m_pPlaceholder->raise();
}
