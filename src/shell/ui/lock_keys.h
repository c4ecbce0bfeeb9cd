// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Caps Lock, Num Lock and Scroll Lock are on, for the status bar's indicators.
#pragma once

#include <optional>

struct SLockKeys {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;

    bool operator==(const SLockKeys&) const = default;
};

// The keyboard's lock states as the X server knows them. Nothing when no X11 display is in
// use (Wayland, the offscreen platform): such systems do not tell a program the lock states.
// GUI thread, with the QGuiApplication made.
std::optional<SLockKeys> QueryLockKeys();
