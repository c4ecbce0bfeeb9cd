// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window goes at start-up: the "Window Position" setting read as a rectangle.
#pragma once

#include <string>

// A window rectangle in screen coordinates; right and bottom lie just outside the window.
struct SWindowRect {
    int nLeft = 100;
    int nTop = 100;
    int nRight = 600;
    int nBottom = 400;

    int Width() const { return nRight - nLeft; }
    int Height() const { return nBottom - nTop; }
    bool operator==(const SWindowRect&) const = default;
};

// Reads "left,top,right,bottom". Left and top are each the leading number of the text up to
// the next comma (or of the rest when no comma follows); without any text left they are 100.
// Right and bottom are read only when a comma separates them: right is the number before it
// and bottom the leading number after it; otherwise they are 600 and 400. Text that is not a
// number gives 0. So "" gives 100,100,600,400 and "10,20" gives 10,20,600,400.
SWindowRect ParseWindowPosition(const std::string& text);

// Show states of the main window at start-up.
inline constexpr int SW_SHOWMINNOACTIVE = 7;  // minimised, not activated
inline constexpr int SW_RESTORE = 9;

// Minimised without activation when "/H" (or --hidden) was given or "Start Hidden" is on;
// restored otherwise. The start-up check runs either way.
constexpr int StartupShowCommand(bool bStartMinimized, bool bStartHidden) {
    return bStartMinimized || bStartHidden ? SW_SHOWMINNOACTIVE : SW_RESTORE;
}

// "left,top,right,bottom" in decimal, the form the setting is written in when the window
// moves or changes size.
std::string FormatWindowPosition(const SWindowRect& rect);
