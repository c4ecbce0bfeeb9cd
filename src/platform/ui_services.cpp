// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui_services.h"

// Prefers the icon bits in `style`; without them, MB_YESNO gets the question mark and other types
// the exclamation mark.
unsigned EffectiveMessageBoxIcon(unsigned style) {
    const unsigned icon = style & MB_ICONMASK;
    if (icon != 0) {
        return icon;
    }
    return (style & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
}
