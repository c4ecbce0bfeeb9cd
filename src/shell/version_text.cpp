// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/version_text.h"

#include <QtGlobal>
#include <cstdio>

#include "build_config.h"

// Formats the version and library texts, mostly from build-time constants; major 1 with minor 5
// gives "1.05".
std::string GetVersionText() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", LARKBELL_VERSION_MAJOR, LARKBELL_VERSION_MINOR);
    return text;
}

std::string LibrariesText() {
    std::string text = LARKBELL_LIBRARIES_TEXT;
    const std::string running = qVersion();
    // qVersion() reports the Qt library loaded now, QT_VERSION_STR the one compiled against.
    if (running != QT_VERSION_STR) {
        text += " (Qt " + running + " running)";
    }
    return text;
}
