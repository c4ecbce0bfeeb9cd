// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/lock_keys.h"

#include <QGuiApplication>

#if LARKBELL_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros (Bool, None, Status ...) would clash with Qt's names; it comes last.
#include <X11/XKBlib.h>
#endif

#if LARKBELL_HAVE_X11
namespace {

// Asks for the indicator named `name` ("Caps Lock" ...); false when the keyboard has none.
bool IndicatorOn(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) {
        return false;
    }
    int on = 0;
    if (XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) == 0) {
        return false;
    }
    return on != 0;
}

}  // namespace
#endif

std::optional<SLockKeys> QueryLockKeys() {
#if LARKBELL_HAVE_X11
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 == nullptr ? nullptr : x11->display();
    if (display == nullptr) {
        return std::nullopt;
    }
    return SLockKeys{IndicatorOn(display, "Caps Lock"), IndicatorOn(display, "Num Lock"),
                     IndicatorOn(display, "Scroll Lock")};
#else
    return std::nullopt;
#endif
}
