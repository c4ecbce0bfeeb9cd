// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures: the state icons of the mailbox, the application icon and the tool
// bar images. All are drawn by us as SVG and compiled into the program, so they scale to any
// size; buttons and menus prefer the desktop theme's picture of the same meaning (its
// freedesktop.org name) and fall back on ours. On a dark palette ours get a pale rim, since
// their outlines are drawn for light backgrounds.
#pragma once

#include <QIcon>
#include <QString>

#include "platform/window_types.h"

// Number of tool bar images: 0 eraser, 1 envelope, 2 stop sign, 3 page and pen, 4 wand,
// 5 hourglass, 6 crossed hourglass, 7 question mark, 8 printer, 9 hand on letter, 10 magnifier.
inline constexpr int TOOL_BAR_IMAGE_COUNT = 11;

// The state icon `iconId`: 200 to 209 (no message, 1 to 8, 9 or more), 123 (error), 124
// (transfer), 1 (the application icon). A null icon for any other id.
QIcon StateIcon(UINT iconId);

// The application icon: a mailbox with a letter and a raised flag.
QIcon ApplicationIcon();

// Tool bar image `image` (0 .. TOOL_BAR_IMAGE_COUNT - 1); a null icon outside that range.
QIcon ToolBarImage(int image);

// The name of the desktop icon theme's picture for command `command`'s button, or an empty
// text where no standard name fits (the notify button, whose picture carries its state).
QString ThemeIconName(UINT command);

// The resource path of an icon file, for code that needs the SVG itself.
QString StateIconPath(UINT iconId);
QString ToolBarImagePath(int image);
