// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program once its settings exist: the main window, the main frame with its POP3
// session, the mailbox document with its worker, and the tray icon, wired together the way
// the terminal front end wires the same frame, document and session. GUI thread only.
#pragma once

#include "mailbox/email_doc.h"
#include "shell/main_frame.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tray_icon.h"

class CQtUiServices;
class IProgramStarter;
class IRasLink;

class CDesktopFrontEnd {
public:
    // Creates window, frame, document and tray icon on `windows` (the Qt window system);
    // nothing is shown yet. The settings are reached through GetSettings(). Every reference
    // must outlive this object.
    CDesktopFrontEnd(IWindowSystem& windows, CQtUiServices& ui, IProgramStarter& starter,
                     IRasLink& rasLink);

    // Destroys the frame's window first (which stops what runs and writes the profile), then
    // the document (its worker ends) and the rest.
    ~CDesktopFrontEnd();

    CDesktopFrontEnd(const CDesktopFrontEnd&) = delete;
    CDesktopFrontEnd& operator=(const CDesktopFrontEnd&) = delete;

    // Finishes the frame's creation (its start-up timer starts), places the window per the
    // "Window Position" text `windowPosition` and shows it, minimised and not activated when
    // `bMinimized` (or only in the tray, see CMainWindow::PlaceAndShow), and puts the icon in
    // the tray when there is one.
    void Start(const std::string& windowPosition, bool bMinimized);

    CMainWindow& Window() { return m_window; }
    CMainFrame& Frame() { return m_frame; }
    CEmailDoc& Document() { return m_doc; }
    CTrayIcon& Tray() { return m_tray; }

private:
    CQtUiServices& m_ui;
    CMainWindow m_window;
    CMainFrame m_frame;
    CEmailDoc m_doc;
    CTrayIcon m_tray;
};
