// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/list_font.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Translates between the text of the list's font setting and a QFont. ParseListFont gives nothing
// for the default text or a malformed one, and ListFont then falls back on the desktop's general
// font; FormatListFont writes the same five-part shape that ParseListFont reads.
constexpr const char* DEFAULT_SETTING = "Arial,-12,0,400,0";
// Points per pixel at the 96 dots per inch the heights are counted in.
constexpr double POINTS_PER_PIXEL = 72.0 / 96.0;
constexpr int MIN_WEIGHT = 1;
constexpr int MAX_WEIGHT = 1000;

}  // namespace

std::optional<QFont> ParseListFont(const std::string& setting) {
    if (setting == DEFAULT_SETTING) {
        return std::nullopt;
    }
    const QStringList parts = QString::fromStdString(setting).split(QLatin1Char(','));
    if (parts.size() != 5 || parts[0].trimmed().isEmpty()) {
        return std::nullopt;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool bNumber = false;
        // The width, numbers[1], must be a number too, though it is not applied to the font.
        numbers[i] = parts[i + 1].trimmed().toInt(&bNumber);
        if (!bNumber) {
            return std::nullopt;
        }
    }
    const int height = numbers[0];
    QFont font(parts[0].trimmed());
    if (height != 0) {
        // The sign is dropped: -12 and 12 both give 12 * 0.75 = 9 points.
        font.setPointSizeF(std::abs(height) * POINTS_PER_PIXEL);
    }
    if (numbers[2] != 0) {
        font.setWeight(static_cast<QFont::Weight>(std::clamp(numbers[2], MIN_WEIGHT, MAX_WEIGHT)));
    }
    font.setItalic(numbers[3] != 0);
    return font;
}

std::string FormatListFont(const QFont& font) {
    // A font sized in pixels reports no point size, so its pixels are converted first.
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * POINTS_PER_PIXEL;
    const int height = -static_cast<int>(std::lround(points / POINTS_PER_PIXEL));
    QString face = font.family();
    // A comma in the face name would add a part and make the setting unreadable.
    face.remove(QLatin1Char(','));
    return QStringLiteral("%1,%2,0,%3,%4")
        .arg(face)
        .arg(height)
        .arg(static_cast<int>(font.weight()))
        .arg(font.italic() ? 1 : 0)
        .toStdString();
}

QFont ListFont(const std::string& setting) {
    return ParseListFont(setting).value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}
