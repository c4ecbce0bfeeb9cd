// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the user's language: the program's catalogue (loaded by LoadTranslation) and
// Qt's own (the standard dialogs' buttons) installed into the application, and the layout
// running right to left where the user's language is written so.
#pragma once

#include <QApplication>

// Installs the catalogues into `app`, whose life they then share. Call once, right after the
// application object is made.
void InstallTranslations(QApplication& app);
