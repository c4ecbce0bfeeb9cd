// SPDX-License-Identifier: GPL-3.0-or-later
// The list's font and its "ListView Font" setting. The setting keeps the shape of its classic
// default, "Arial,-12,0,400,0": a face name, then the height (negative: the characters'
// height in pixels at 96 dots per inch), the width (0: the face's own), the weight (400
// normal, 700 bold) and 1 for italic. The default text itself stands for the desktop's
// general font, so a profile that never chose a font follows the desktop.
#pragma once

#include <QFont>
#include <optional>
#include <string>

// The font a setting names; nothing for the default text and for texts of another shape.
std::optional<QFont> ParseListFont(const std::string& setting);

// The setting that names `font`.
std::string FormatListFont(const QFont& font);

// The font to draw the list in: the one the setting names, else the desktop's general font.
QFont ListFont(const std::string& setting);
