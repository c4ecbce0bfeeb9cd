#include "shell/ui/desktop_app.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "dialup/ras_link.h"
#include "platform/program_starter.h"
#include "platform/tick_clock.h"
#include "platform/ui/qt_window_system.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/key_phrase.h"
#include "settings/password_cipher.h"
#include "settings/qsettings_profile_store.h"
#include "settings/settings.h"
#include "shell/config_command.h"
#include "shell/password_prompt.h"
#include "shell/signal_watcher.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/icons.h"
#include "shell/ui/qt_ui_services.h"

#if LARKBELL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// Whether an X server answers at DISPLAY. Qt would abort the program when it cannot reach
// the display, so the program asks first.
bool XDisplayAnswers() {
#if LARKBELL_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
#else
    return true;
#endif
}

// The binding of the dial-up service, set up once before anything else can ask for it.
void BindDialUp(IRasLink& link) {
    g_bRasAvailable = link.Load() == RASLINK_OK;
}

}  // namespace

std::unique_ptr<CSignalWatcher> CloseOnSignals(CDesktopFrontEnd& frontEnd) {
    CMainWindow* window = &frontEnd.Window();
    CMainFrame* frame = &frontEnd.Frame();
    auto watcher = std::make_unique<CSignalWatcher>([window, frame](int) {
        // From the watcher's thread to the GUI thread, where the frame lives.
        QMetaObject::invokeMethod(
            window,
            [window, frame] {
                if (!window->IsClosed()) {
                    frame->Shutdown();
                }
            },
            Qt::QueuedConnection);
    });
    if (!watcher->Active()) {
        return nullptr;
    }
    return watcher;
}

bool HasDisplay() {
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    const bool bDefaultPlatform = platform.empty();
    const bool bWayland = platform.starts_with("wayland");
    const bool bX11 = platform.starts_with("xcb");
    if (!bDefaultPlatform && !bWayland && !bX11) {
        // offscreen, vnc, eglfs and the like bring their own screen.
        return true;
    }
    if ((bDefaultPlatform || bWayland) && !Environment("WAYLAND_DISPLAY").empty()) {
        return true;
    }
    if ((bDefaultPlatform || bX11) && !Environment("DISPLAY").empty()) {
        return XDisplayAnswers();
    }
    return false;
}

int RunDesktop(const SCommandLine& line, int& argc, char** argv) {
    if (!HasDisplay()) {
        std::cerr << NO_DISPLAY_TEXT << "\n";
        return EXIT_FAILED;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(LoadString(IDS_APP_NAME)));
    QApplication::setDesktopFileName(QStringLiteral("larkbell"));
    QApplication::setWindowIcon(ApplicationIcon());
    // The window goes to the tray; only the frame's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::optional<std::string> keyPhrase = LoadOrCreateKeyPhrase(KeyFilePath());
    if (!keyPhrase) {
        std::cerr << "larkbell: the key file " << KeyFilePath()
                  << " cannot be read or made; it must hold one line of text\n";
        return EXIT_FAILED;
    }
    CQSettingsProfileStore store(SettingsFilePath());
    const CPasswordCipher cipher(*keyPhrase);
    CSettings settings(store, cipher, static_cast<std::uint32_t>(line.nProfile));
    const CSettingsRegistration registration(settings);

    CRasLink rasLink;
    BindDialUp(rasLink);
    CQtWindowSystem windows(SystemTickClock());
    CQtUiServices ui;
    CProgramStarter starter;

    if (settings.m_bAskPasswordAtStartup) {
        AskPassword(ui, settings);
    }
    const std::string windowPosition = settings.m_strWindowPosition;
    const bool bMinimized = line.bStartMinimized || settings.m_bStartHidden;
    int status = EXIT_DONE;
    {
        CDesktopFrontEnd frontEnd(windows, ui, starter, rasLink);
        QObject::connect(&frontEnd.Window(), &CMainWindow::frameClosed, &app,
                         [&windows] { windows.Quit(EXIT_DONE); });
        const std::unique_ptr<CSignalWatcher> watcher = CloseOnSignals(frontEnd);
        frontEnd.Start(windowPosition, bMinimized);
        status = QApplication::exec();
    }
    rasLink.Unload();
    return status;
}
