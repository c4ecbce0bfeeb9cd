// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's web pages: home page, frequently asked questions, download page.
#pragma once

#include "platform/window_types.h"

class IUiServices;

// Opens the address held by string `stringId` (IDS_URL_HOME, IDS_URL_FAQ, IDS_URL_DOWNLOAD) in
// the user's browser. A missing string gives the box "Internal Error"; a browser that cannot
// be started gives the box "Point your Web Browser to: " followed by a space and the address.
void OpenWebPage(UINT stringId, IUiServices& ui);
