// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the string ids, for test journals that read "Progress(IDS_PROGRESS_SIZES,90)"
// rather than "Progress(20040,90)".
#pragma once

#include <string>

#include "platform/window_types.h"

// "IDS_..." for an id of res/string_ids.h; the number in decimal for any other.
std::string StringIdName(UINT id);
