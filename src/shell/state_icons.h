// SPDX-License-Identifier: GPL-3.0-or-later
// The state icons of the main window: how many letters wait, an error, or a transfer running.
#pragma once

#include "platform/window_types.h"

inline constexpr UINT IDI_APPLICATION_ICON = 1;
// An open, empty mailbox; also the second picture of the transfer animation.
inline constexpr UINT IDI_NO_MAIL = 200;
// 201 to 208: a letter and the digit 1 to 8.
inline constexpr UINT IDI_MAIL_1 = 201;
// A letter and "9+": nine or more messages.
inline constexpr UINT IDI_MAIL_MANY = 209;
// A mailbox with a red cross.
inline constexpr UINT IDI_ERROR_STATE = 123;
// A closed mailbox with a raised flag: the first picture of the transfer animation.
inline constexpr UINT IDI_TRANSFER = 124;

// The icon for a mailbox of `count` messages.
constexpr UINT CountIcon(int count) {
    if (count <= 0) {
        return IDI_NO_MAIL;
    }
    return count >= 9 ? IDI_MAIL_MANY : IDI_NO_MAIL + static_cast<UINT>(count);
}
