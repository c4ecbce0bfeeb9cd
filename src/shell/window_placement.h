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

// "left,top,right,bottom" in decimal, the form the setting is written in when the window
// moves or changes size.
std::string FormatWindowPosition(const SWindowRect& rect);
