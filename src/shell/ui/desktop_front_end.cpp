// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/desktop_front_end.h"

#include "dialup/ui/remote_access_page.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/qt_ui_services.h"

// Wires window, frame, document and tray icon together and takes the wiring apart again at the
// end.
CDesktopFrontEnd::CDesktopFrontEnd(IWindowSystem& windows, CQtUiServices& ui,
                                   IProgramStarter& starter, IRasLink& rasLink)
    : m_ui(ui),
      m_window(ui),
      m_frame(windows, m_window, ui, starter, rasLink),
      m_doc(windows, m_frame.Window(), ui, starter, m_frame.Session()),
      m_tray(m_window) {
    m_window.Attach(m_frame, m_doc);
    m_window.SetRemoteAccessPage(RemoteAccessPageFactory(rasLink));
    m_ui.SetMainWindow(&m_window);
    m_ui.SetHelpHandler(MakeHelpHandler(&m_window));
    m_ui.SetNotificationActivatedHandler([this] { m_window.ShowRestored(); });
}

CDesktopFrontEnd::~CDesktopFrontEnd() {
    // The services outlive this object and their handler holds `this`, so they let go before
    // anything is torn down.
    m_ui.SetNotificationActivatedHandler(nullptr);
    m_ui.SetHelpHandler(nullptr);
    m_ui.SetMainWindow(nullptr);
    // Runs while the document and window still exist; the members themselves go only after this
    // body.
    m_frame.Destroy();
    m_window.Detach();
}

void CDesktopFrontEnd::Start(const std::string& windowPosition, bool bMinimized) {
    m_frame.Create(m_doc);
    // The window learns whether there is a tray icon before it is placed, since a minimised start
    // may leave it only there.
    m_window.SetTrayShown(m_tray.Show());
    m_window.PlaceAndShow(windowPosition, bMinimized);
}
