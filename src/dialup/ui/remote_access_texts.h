// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the Remote Access page that the string table does not hold: what it says when the
// system's connection editor cannot be started.
#pragma once

#include <QString>

#include "platform/window_types.h"

inline constexpr UINT IDS_RAS_NO_EDITOR = 31811;
inline constexpr UINT IDS_RAS_EDITOR_FAILED = 31812;

// The text `id`: one of the texts above, else the options sheet's.
QString RemoteAccessText(UINT id);
