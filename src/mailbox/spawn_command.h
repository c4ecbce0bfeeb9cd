// SPDX-License-Identifier: GPL-3.0-or-later
// The command line started on new mail, built from the user's template.
#pragma once

#include <cstdint>
#include <string>

// Reads `commandTemplate` left to right: "%n" becomes `count` in decimal, "%%" one "%", a
// "%" followed by any other character (a capital N included) vanishes with that character,
// and a "%" at the very end is dropped. Everything else is copied.
std::string ExpandSpawnTemplate(const std::string& commandTemplate, std::uint32_t count);
