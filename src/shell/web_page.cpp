// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/web_page.h"

#include <optional>
#include <string>

#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"

// Looks up an address in the string table and has the user interface services open it; a missing
// string and a failed opening each end in a message box of their own.
void OpenWebPage(UINT stringId, IUiServices& ui) {
    const std::optional<std::string_view> address = FindString(stringId);
    if (!address) {
        ui.MessageBox(LoadString(IDS_INTERNAL_ERROR), MB_OK, 0);
        return;
    }
    const std::string url(*address);
    if (!ui.OpenWebAddress(url)) {
        ui.MessageBox(LoadString(IDS_POINT_BROWSER) + " " + url, MB_OK, 0);
    }
}
