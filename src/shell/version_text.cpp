#include "shell/version_text.h"

#include <cstdio>

#include "build_config.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"

std::string GetVersionText() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", LARKBELL_VERSION_MAJOR, LARKBELL_VERSION_MINOR);
    return text;
}

std::string AboutProgramLine() {
    return LoadString(IDS_APP_NAME) + LoadString(IDS_ABOUT_PROGRAM_MIDDLE) + GetVersionText();
}
