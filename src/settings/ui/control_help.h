// SPDX-License-Identifier: GPL-3.0-or-later
// Help on single controls of the options sheet: each control that has a help topic shows a
// short text for that topic, on F1 while it has the focus and from "What's This?" in its
// context menu.
#pragma once

#include <span>

#include "platform/window_types.h"

class QWidget;

// One row of a control help table: a control id and its help topic.
struct SControlHelp {
    UINT nControlId;
    unsigned nTopic;
};

// The text written for help topic `topic`, or nullptr when the topic has none.
const char* ControlHelpText(unsigned topic);

// Gives every control of `table` found below `container` its topic's text as its
// "What's This?" text, and a context menu that offers it (an edit box keeps its own entries
// above it).
void InstallControlHelp(QWidget& container, std::span<const SControlHelp> table);

// Shows the help text of `widget`, or of the nearest of its parents up to `boundary` that has
// one, beside that control. False when none of them has control help.
bool ShowControlHelp(QWidget* widget, const QWidget& boundary);
