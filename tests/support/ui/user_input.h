// SPDX-License-Identifier: GPL-3.0-or-later
// What a user does with the mouse and keyboard, sent as real Qt input events, for the GUI
// tests of the dialogs and pages.
#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;

// A click on the box itself (a check box is wider than its box and text).
void Click(QCheckBox& check);

// Replaces the text of `edit` as typing would: focus, select all, then the keys (a
// Backspace for the empty text).
void Type(QLineEdit& edit, const QString& text);
