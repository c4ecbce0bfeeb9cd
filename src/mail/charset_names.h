// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which glibc's iconv may know a charset that a message names. Mail carries
// the IANA names and aliases, and the spellings of the programs that wrote it: ICU's
// ("ibm-5348_P100-1997", "windows-874-2000"), Java's and Apple's ("x-mac-iceland",
// "mac-iceland"), Microsoft's ("ks_c_5601-1987"); glibc spells several of them otherwise
// (MAC-IS, CP949) or not at all. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names to try with iconv_open for `name`, best first: the name as it stands, then
// without an "x-" prefix, then glibc's name for a known alias. Empty for an empty name.
std::vector<std::string> IconvCharsetNames(std::string_view name);
