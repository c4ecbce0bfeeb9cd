// SPDX-License-Identifier: GPL-3.0-or-later
// The program's user-visible texts, looked up by number: status and message texts, command
// prompts, menu texts and dialog texts. Texts are UTF-8; format texts keep their printf
// conversions ("%d") for the caller to fill.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Returns the text of string `id`, or nothing when the table has no such string. The view
// stays valid for the life of the program.
std::optional<std::string_view> FindString(unsigned id);

// Returns the text of string `id`. A missing id is a programming error: the call writes a
// message naming the id to standard error and aborts, in every build.
std::string LoadString(unsigned id);

// Returns every id in the table, in increasing order.
std::vector<unsigned> AllStringIds();
