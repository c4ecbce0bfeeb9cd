// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop main window: the visible shell of the main frame. It shows the frame's status
// line, caption and state icon, carries the four menus, the 14-slot tool bar and the status
// bar with its lock-key indicators, and turns every menu choice, button press and key into a
// command for the frame. Commands that concern only the window (hide, help, the bars, About)
// are handled here. The window's rectangle is kept in "Window Position" whenever it moves or
// changes size. GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "mailbox/email_hint.h"
#include "settings/ui/ps_options.h"
#include "shell/frame_window.h"
#include "shell/ui/lock_keys.h"

class CEmailDoc;
class CEmailView;
class CMainFrame;
class IUiServices;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

// How long an unseen row must be shown whole in the active window to count as seen.
inline constexpr int SEEN_AFTER_MS = 3000;

// Number of tool bar slots, separators included.
inline constexpr int TOOL_BAR_SLOT_COUNT = 14;

// The status bar's panes after the message pane.
enum class EIndicator { Caps, Num, Scroll };

class CMainWindow final : public QMainWindow, public IFrameWindow, private IEmailView {
    Q_OBJECT

public:
    // Builds the menus, the tool bar (docked at the top, movable to any side) and the status
    // bar, each bar shown or hidden as the settings' "Toolbar" and "Statusbar" say. `ui`
    // serves the help commands and must outlive the window. Commands do nothing until Attach.
    explicit CMainWindow(IUiServices& ui);
    ~CMainWindow() override;

    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Hands the frame's commands to `frame` and shows `doc`'s list (a CEmailView) in the
    // middle of the window. Both must stay until Detach.
    void Attach(CMainFrame& frame, CEmailDoc& doc);
    // Forgets the frame and the document, the list view going with them; commands do
    // nothing afterwards. Idempotent.
    void Detach();

    // Moves the window to the rectangle of a "Window Position" text, moved and shrunk as
    // needed to lie within the available area of the screen it is on, and shows it:
    // minimised and not activated when `bMinimized` (kept in the tray instead, not shown,
    // when the tray holds our icon and "Close To Tray" is on), otherwise restored. Without a
    // stored
    // position the window is at least as wide as the list's two columns need. The rectangle
    // is in device-independent pixels, so a change of the display's scale keeps its size.
    void PlaceAndShow(const std::string& windowPosition, bool bMinimized);

    // Runs command `id` as choosing it from a menu does, when it is enabled now: the window's
    // own commands here, every other one by the frame.
    void RunCommand(UINT id);

    // Makes the command items of `menu` (and its submenus) follow this window: their texts
    // change with the frame's menu changes, their enabled states with the frame's state,
    // and choosing one runs it. For the tray's pop-up. `menu` may go before the window.
    void AddCommandMenu(QMenu& menu);

    // Sets the enabled state and check mark of every menu item and tool bar button from the
    // present state. Runs by itself when a menu opens and after every change the frame makes;
    // tests call it to look at the result at once.
    void UpdateCommandStates();

    // Brings the window back from the tray, the task bar or a notification: restored, raised
    // and activated, with the first unseen message scrolled into view (and selected when
    // nothing is).
    void ShowRestored();
    // Whether the window is in view: shown and not minimised.
    bool IsInView() const override;
    // The window guides a first run: Check without a mailbox opens the options sheet.
    bool GuidesSetup() const override { return true; }
    bool AsksForPassword() const override { return true; }

    // Whether the desktop shows our tray icon. With it, and "Close To Tray" on, the close box
    // puts the window in the tray (the first time with a notification that says so) and
    // only Exit quits; without it the close box quits.
    void SetTrayShown(bool bShown) { m_bTrayShown = bShown; }
    // What a click on the tray icon does: a window in view goes to the tray (hidden), a hidden
    // or minimised one comes back.
    void ToggleFromTray();

    // Shows the lock keys' states in the indicator panes ("CAP", "NUM", "SCRL" for keys that
    // are on, blank for the others).
    void ShowLockKeys(const SLockKeys& keys);

    // What makes the options sheet's "Remote Access" page, which the sheet shows while the
    // dial-up binding is available.
    void SetRemoteAccessPage(CPSOptions::PageFactory makePage) {
        m_makeRemoteAccessPage = std::move(makePage);
    }

    // IFrameWindow.
    void SetStatusText(const std::string& text) override;
    void SetWindowTitle(const std::string& caption) override;
    void SetMenuItemText(UINT command, const std::string& text) override;
    void ReplaceMenuItem(UINT oldCommand, UINT newCommand, const std::string& text) override;
    void SetToolBarImage(int slot, int image) override;
    void RefreshToolBar() override;
    void ShowStateIcon(UINT iconId) override;
    int RunOptionsSheet() override;
    void CloseFrame() override;
    // The error area above the list shows the report until ClearErrorReport; a report to
    // tell at once comes in a box as well, one to tell while the window is out of view in a
    // passing notification.
    bool ShowErrorReport(const SErrorReport& report) override;
    void ClearErrorReport() override;

    // What the window shows, for the tray and for tests.
    QToolBar& ToolBar() const { return *m_pToolBar; }
    // The action of tool bar slot `slot`; null for separators and outside 0..13.
    QAction* ToolBarAction(int slot) const;
    // The image tool bar slot `slot` shows now; -1 for separators.
    int ToolBarImageOf(int slot) const;
    QLabel& MessagePane() const { return *m_pMessagePane; }
    // The list; null while no document is attached.
    CEmailView* View() const { return m_pView; }
    QLabel& IndicatorPane(EIndicator indicator) const;
    UINT StateIconId() const { return m_nStateIcon; }
    bool IsClosed() const { return m_bClosed; }
    // The notice over the empty list ("No mailbox is set up yet" with its button, or "No
    // messages"); hidden while the list has rows.
    QWidget& Placeholder() const { return *m_pPlaceholder; }
    QLabel& PlaceholderText() const { return *m_pPlaceholderText; }
    QWidget& SetUpButton() const { return *m_pSetUpButton; }
    // The error area above the list and its text.
    QWidget& ErrorArea() const { return *m_pErrorArea; }
    QLabel& ErrorAreaText() const { return *m_pErrorText; }
    // Rows not seen yet, as the tray counts them.
    int UnseenCount() const { return m_nUnseen; }

signals:
    // The frame showed another state icon.
    void stateIconChanged(UINT iconId);
    // The caption ("Larkbell - " and the document title) changed.
    void captionChanged(const QString& caption);
    // The frame has closed; the program's loop should end.
    void frameClosed();
    // The count of rows not seen yet changed.
    void unseenChanged(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SToolBarSlot {
        UINT nCommand = 0;  // 0: a separator
        int nImage = -1;
        QAction* pAction = nullptr;
    };

    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void SetToolBarSlotImage(SToolBarSlot& slot, int image);
    void ToggleBar(QWidget& bar, bool& bSetting);
    void ToggleMinimised();
    void ShowAbout();
    // The font dialog for the list; the chosen font is shown and kept in "ListView Font".
    void ChooseListFont();
    // Every menu whose command items follow the window: the menu bar and the added pop-ups.
    std::vector<QWidget*> CommandMenus() const;
    bool IsCommandEnabled(UINT id) const;
    bool IsCommandChecked(UINT id, bool& bChecked) const;
    // Runs UpdateCommandStates once the present event is handled, after the frame is done
    // changing its state.
    void ScheduleCommandUpdate();
    void RefreshLockKeys();
    void StorePosition();
    void BuildPlaceholder();
    void UpdatePlaceholder();
    // Puts the window in the tray instead of closing it; false when it must close.
    bool CloseToTray();
    void BuildErrorArea(QWidget& container);
    // The first unseen row comes into view, and is selected when nothing is.
    void BringNewMailIntoView();
    // Whether the user looks at the window now: shown, not minimised and active.
    bool IsLooking() const;
    // The user chose `row`: its message is seen.
    void OnRowChosen(int row);

    // IEmailView: the selection or the list changed, so may the enabled states.
    void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) override;

    // Counts the moment of looking from now when the window is shown and active and rows
    // are unseen; ends the count otherwise. `bRestart`: the rows shown changed, so the
    // moment starts again.
    void WatchForLooking(bool bRestart = false);
    // The moment has passed: the rows shown whole are seen.
    void OnLooked();
    // Tells the tray of a changed unseen count.
    void UpdateUnseenCount();

    IUiServices& m_ui;
    CPSOptions::PageFactory m_makeRemoteAccessPage;
    CMainFrame* m_pFrame = nullptr;
    CEmailDoc* m_pDoc = nullptr;
    CEmailView* m_pView = nullptr;  // owned as the central widget
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    std::array<QLabel*, 3> m_arIndicators{};
    std::array<SToolBarSlot, TOOL_BAR_SLOT_COUNT> m_arSlots{};
    std::vector<QPointer<QMenu>> m_arAddedMenus;
    UINT m_nStateIcon = 200;
    bool m_bUpdatePending = false;
    bool m_bClosed = false;
    bool m_bPlaced = false;
    bool m_bTrayShown = false;
    bool m_bToldTray = false;  // the notice of the first close to the tray was given
    QWidget* m_pPlaceholder = nullptr;
    QLabel* m_pPlaceholderText = nullptr;
    QWidget* m_pSetUpButton = nullptr;
    QWidget* m_pErrorArea = nullptr;
    QLabel* m_pErrorText = nullptr;
    int m_nUnseen = 0;
    // How long the window must stay shown and active before its rows count as seen.
    QTimer* m_pSeenTimer = nullptr;
};
