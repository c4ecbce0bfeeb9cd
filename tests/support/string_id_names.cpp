// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/string_id_names.h"

#include <map>

#include "res/string_ids.h"

std::string StringIdName(UINT id) {
    // Built by CMake from the constants of res/string_ids.h, so no id is forgotten.
    static const std::map<UINT, std::string> names = {
#include "string_id_names.inc"
    };
    const auto found = names.find(id);
    return found != names.end() ? found->second : std::to_string(id);
}
