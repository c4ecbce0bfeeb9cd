// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier's place in the desktop's tray: the state icon of the mailbox with the window's
// caption and the count of messages not seen yet as its tool tip, the "Larkbell Menu" pop-up as its
// context menu (led by "Show Larkbell" or "Hide Larkbell"), and a click that brings the window back
// or puts it away. Where the desktop has no tray the icon stays hidden and the program is used
// through its window alone.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "platform/window_types.h"

class CMainWindow;

class CTrayIcon final : public QObject {
    Q_OBJECT

public:
    // Builds the pop-up, makes it follow `window` (texts, enabled states, commands) and
    // shows the window's present state icon and caption. `window` must outlive this.
    explicit CTrayIcon(CMainWindow& window);
    ~CTrayIcon() override;

    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Puts the icon in the tray when the desktop has one; false when it has none.
    bool Show();

    // What the tray shows, for tests.
    QMenu& Menu() { return m_menu; }
    // The menu's first item, which shows or hides the window.
    QAction& ShowHideAction() { return *m_pShowHide; }
    UINT IconId() const { return m_nIconId; }
    QString ToolTip() const { return m_tray.toolTip(); }
    // Whether the tray asks for attention: messages wait that the user has not seen.
    bool NeedsAttention() const { return m_nUnseen > 0; }
    const QSystemTrayIcon& Icon() const { return m_tray; }

private:
    void ShowStateIcon(UINT iconId);
    // "Hide Larkbell" while the window is in view, "Show Larkbell" otherwise.
    void UpdateShowHideText();
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void ShowCaption(const QString& caption);
    // The count of messages not seen yet: in the tool tip, and the window's urgency where the
    // desktop shows the window but it is not active.
    void ShowUnseen(int count);
    void UpdateToolTip();

    CMainWindow& m_window;
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    QAction* m_pShowHide = nullptr;
    UINT m_nIconId = 0;
    QString m_strCaption;
    int m_nUnseen = 0;
};
