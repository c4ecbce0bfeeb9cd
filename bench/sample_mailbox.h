// SPDX-License-Identifier: GPL-3.0-or-later
// Messages that look like a working mailbox: relay lines, the usual headers and a plain-text
// body of varying length, so that each TOP reply spans several reads.
#pragma once

#include <string>

// Message `index` (from 1): raw text with lines ending in "\n". The same index always gives
// the same text.
std::string SampleMessage(int index);
