// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/desktop_app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "dialup/ras_link.h"
#include "mailbox/mailbox_store.h"
#include "platform/program_starter.h"
#include "platform/tick_clock.h"
#include "platform/ui/app_translations.h"
#include "platform/ui/qt_window_system.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/key_phrase.h"
#include "settings/profile_opener.h"
#include "shell/config_command.h"
#include "shell/password_prompt.h"
#include "shell/signal_watcher.h"
#include "shell/ui/desktop_front_end.h"
#include "shell/ui/icons.h"
#include "shell/ui/network_wake_watcher.h"
#include "shell/ui/qt_ui_services.h"
#include "shell/ui/single_instance.h"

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

// Whether a Wayland compositor accepts a connection at WAYLAND_DISPLAY: a socket name in
// XDG_RUNTIME_DIR, or an absolute path.
bool WaylandDisplayAnswers() {
    const std::string_view name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) {
        return false;
    }
    std::string path(name);
    if (!name.starts_with('/')) {
        const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool bAnswers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bAnswers;
}

// Whether Qt's Wayland platform plugin is installed (the package qt6-wayland).
bool WaylandPluginInstalled() {
    const std::filesystem::path plugins =
        QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    std::error_code error;
    return std::filesystem::exists(plugins / "platforms" / "libqwayland-generic.so", error);
}

// The binding of the dial-up service, set up once before anything else can ask for it.
void BindDialUp(IRasLink& link) {
    g_bRasAvailable = link.Load() == RASLINK_OK;
}

// Without a session bus in the environment, libdbus would start one of its own for the X
// display (dbus-launch), which outlives the program. Point it at the user's session socket
// instead: where none runs, connecting fails and the program goes on without the bus.
void KeepToTheUsersSessionBus() {
    if (!Environment("DBUS_SESSION_BUS_ADDRESS").empty()) {
        return;
    }
    const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime.empty() ? "/run/user/" + std::to_string(getuid()) : std::string(runtime);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str(), 1);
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

std::optional<std::string> ChooseDisplayPlatform() {
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    const bool bDefaultPlatform = platform.empty();
    const bool bWayland = platform.starts_with("wayland");
    const bool bX11 = platform.starts_with("xcb");
    if (!bDefaultPlatform && !bWayland && !bX11) {
        // offscreen, vnc, eglfs and the like bring their own screen.
        return std::string();
    }
    if ((bDefaultPlatform || bWayland) && WaylandDisplayAnswers() && WaylandPluginInstalled()) {
        return bDefaultPlatform ? std::string("wayland") : std::string();
    }
    if ((bDefaultPlatform || bX11) && !Environment("DISPLAY").empty() && XDisplayAnswers()) {
        return bDefaultPlatform ? std::string("xcb") : std::string();
    }
    return std::nullopt;
}

bool HasDisplay() {
    return ChooseDisplayPlatform().has_value();
}

int RunDesktop(const SCommandLine& line, int& argc, char** argv) {
    const std::optional<std::string> platform = ChooseDisplayPlatform();
    if (!platform) {
        std::cerr << NO_DISPLAY_TEXT << "\n";
        return EXIT_FAILED;
    }
    KeepToTheUsersSessionBus();
    // Qt reads the platform from the environment while it starts; the programs we start later
    // must not inherit our choice, so it goes again at once.
    if (!platform->empty()) {
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
    QApplication app(argc, argv);
    if (!platform->empty()) {
        unsetenv("QT_QPA_PLATFORM");
    }
    InstallTranslations(app);
    QApplication::setApplicationName(QString::fromStdString(LoadString(IDS_APP_NAME)));
    QApplication::setDesktopFileName(QStringLiteral("larkbell"));
    QApplication::setWindowIcon(ApplicationIcon());
    // The window goes to the tray; only the frame's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // One window per profile: a second start brings the first one forward and ends.
    CSingleInstance instance(static_cast<std::uint32_t>(line.nProfile),
                             QDBusConnection::sessionBus(),
                             std::string(Environment("XDG_RUNTIME_DIR")));
    if (instance.Claim() == CSingleInstance::EClaim::Activated) {
        return EXIT_DONE;
    }
    if (instance.Claim() == CSingleInstance::EClaim::NoAnswer) {
        std::cerr << "larkbell: Larkbell already runs for this profile but does not answer\n";
        return EXIT_FAILED;
    }

    SOpenedProfile opened =
        OpenProfile(SettingsFilePath(), KeyFilePath(), static_cast<std::uint32_t>(line.nProfile));
    for (const std::string& warning : opened.warnings) {
        std::cerr << "larkbell: " << warning << "\n";
    }
    if (!opened.pProfile) {
        std::cerr << "larkbell: " << opened.strError << "\n";
        return EXIT_FAILED;
    }
    CSettings& settings = opened.pProfile->Settings();
    const std::string note = UnreadablePasswordNote(settings);
    if (!note.empty()) {
        std::cerr << "larkbell: " << note << "\n";
    }

    CRasLink rasLink;
    BindDialUp(rasLink);
    CQtWindowSystem windows(SystemTickClock());
    CQtUiServices ui;
    // As the mailbox: a profile set to remember nothing keeps no notification's id either.
    ui.KeepNotificationsIn(MailboxStoreFolder(),
                           [&settings] { return settings.m_bRememberSeenMail; });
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
        instance.SetActivateHandler([&frontEnd] { frontEnd.Window().ShowRestored(); });
        // After a resume or when the network is back, a check need not wait for the interval.
        const CNetworkWakeWatcher wake(QDBusConnection::systemBus(),
                                       [&frontEnd] { frontEnd.Frame().OnNetworkReturned(); });
        frontEnd.Start(windowPosition, bMinimized);
        if (!note.empty()) {
            // Why the first check will find no password: in the window too, not only on the
            // terminal it may have been started from.
            frontEnd.Window().SetStatusText(note);
        }
        status = QApplication::exec();
        instance.SetActivateHandler(nullptr);
    }
    rasLink.Unload();
    return status;
}
