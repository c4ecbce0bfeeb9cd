// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says about its own watching: the automatic interval in words, and the
// notice given when the window first goes to the tray.
#pragma once

#include <cstdint>
#include <string>

class CSettings;

// The interval in words: "5 minutes", "1 minute", "45 seconds", "2 minutes 30 seconds".
std::string IntervalText(std::uint32_t seconds);

// The notice of the first close to the tray: checking goes on at the interval, or, with
// automatic checking off, mail is checked only on command.
std::string TrayNoticeText(const CSettings& settings);
