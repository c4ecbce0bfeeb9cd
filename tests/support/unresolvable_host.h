// SPDX-License-Identifier: GPL-3.0-or-later
// A host name whose lookup fails on this machine alone: its first label is longer than the
// 63 bytes a DNS label may hold, so the resolver refuses it without asking a name server.
#pragma once

#include <string>

inline const std::string UNRESOLVABLE_HOST = std::string(64, 'x') + ".invalid";
