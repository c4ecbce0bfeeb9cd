// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/tray_icon.h"

#include <QApplication>

#include "platform/ui/dialog_controls.h"
#include "res/menu_ids.h"
#include "res/menu_table.h"
#include "res/string_ids.h"
#include "shell/ui/command_menu.h"
#include "shell/ui/icons.h"
#include "shell/ui/main_window.h"

// Mirrors the main window's state in a tray icon, its tool tip and its context menu, and passes
// clicks back to the window. The constructor sets the present icon, caption and unseen count
// itself, because the window's signals connected after that report only later changes. Caption and
// count are kept here since a change of either rebuilds the whole tool tip from both. Nothing
// appears in the tray until Show is called.
CTrayIcon::CTrayIcon(CMainWindow& window) : m_window(window) {
    m_menu.setTitle(TableText(IDS_MENU_TRAY_TITLE));
    m_pShowHide = m_menu.addAction(QString());
    m_menu.addSeparator();
    FillMenu(m_menu, TrayMenuItems());
    UpdateShowHideText();
    connect(m_pShowHide, &QAction::triggered, &m_window, &CMainWindow::ToggleFromTray);
    // A click on the icon toggles the window without going through this menu, so the text is
    // worked out afresh each time the menu is about to open.
    connect(&m_menu, &QMenu::aboutToShow, this, &CTrayIcon::UpdateShowHideText);
    m_window.AddCommandMenu(m_menu);
    m_tray.setContextMenu(&m_menu);
    ShowStateIcon(m_window.StateIconId());
    m_strCaption = m_window.windowTitle();
    m_nUnseen = m_window.UnseenCount();
    UpdateToolTip();
    connect(&m_window, &CMainWindow::stateIconChanged, this, &CTrayIcon::ShowStateIcon);
    connect(&m_window, &CMainWindow::captionChanged, this, &CTrayIcon::ShowCaption);
    connect(&m_window, &CMainWindow::unseenChanged, this, &CTrayIcon::ShowUnseen);
    connect(&m_tray, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
}

CTrayIcon::~CTrayIcon() {
    m_tray.hide();
    // The tray icon does not own the menu, so the link is cut while both members still exist.
    m_tray.setContextMenu(nullptr);
}

bool CTrayIcon::Show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_tray.show();
    return true;
}

void CTrayIcon::ShowStateIcon(UINT iconId) {
    m_nIconId = iconId;
    m_tray.setIcon(StateIcon(iconId));
}

void CTrayIcon::UpdateShowHideText() {
    m_pShowHide->setText(TableText(m_window.IsInView() ? IDS_TRAY_HIDE : IDS_TRAY_SHOW));
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // A click (or a double click, which begins with one) shows or hides the window; the
    // context menu opens by itself.
    if (reason == QSystemTrayIcon::Trigger) {
        m_window.ToggleFromTray();
    }
}

void CTrayIcon::ShowCaption(const QString& caption) {
    m_strCaption = caption;
    UpdateToolTip();
}

void CTrayIcon::ShowUnseen(int count) {
    // Compared before m_nUnseen is overwritten: going from 2 to 3 is news, from 3 to 2 or 3 again
    // is not.
    const bool bNews = count > m_nUnseen;
    m_nUnseen = count;
    UpdateToolTip();
    // Qt's tray offers no state of its own for this; the window's urgency is the desktop's
    // way where it shows the window without its being the active one.
    if (bNews && m_window.isVisible() && !m_window.isActiveWindow()) {
        QApplication::alert(&m_window);
    }
}

void CTrayIcon::UpdateToolTip() {
    QString tip = m_strCaption;
    if (m_nUnseen > 0) {
        // With 3 unseen, the plural text gets 3 for its "%d" and forms a second line; with 0 the
        // tip is the caption alone.
        QString count = TableText(m_nUnseen == 1 ? IDS_ONE_UNSEEN : IDS_N_UNSEEN);
        count.replace(QStringLiteral("%d"), QString::number(m_nUnseen));
        tip += QLatin1Char('\n') + count;
    }
    m_tray.setToolTip(tip);
}
