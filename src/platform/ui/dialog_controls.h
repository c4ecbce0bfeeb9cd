// SPDX-License-Identifier: GPL-3.0-or-later
// What every dialog of the front end shares: texts from the string table, and controls named
// by their classic ids so that help and tests can find them.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QBoxLayout;

#include "platform/window_types.h"

// The object name of the control with id `id`: "control_" and the id in decimal.
QString ControlName(UINT id);

// The control of `dialog` with id `id` and type T, or nullptr.
template <typename T>
T* FindControl(const QWidget& dialog, UINT id) {
    return dialog.findChild<T*>(ControlName(id));
}

// The string-table text `id` (which must exist) as a QString.
QString TableText(UINT id);

// Brings a window that has just been shown in front of the others and gives it the keyboard.
void BringToFront(QWidget& window);

// `rect` made to fit `area`: no larger than it, then moved the least that puts it inside.
QRect FitIntoArea(QRect rect, const QRect& area);

// The available area (the screen without panels) of the screen that holds `point`, else of
// the primary screen; an empty rectangle without any screen.
QRect AvailableAreaAt(const QPoint& point);

// Places the top-level `window` at its present size centred over `anchor` (when it is
// shown and not minimised) or over its screen, then fits it into that screen's available
// area.
void PlaceInsideScreen(QWidget& window, const QWidget* anchor);

// Adds the OK (default) and Cancel buttons, named IDOK and IDCANCEL, at the end of `layout`
// and connects them to the dialog's accept and reject.
void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout);
