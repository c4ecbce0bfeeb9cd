// SPDX-License-Identifier: GPL-3.0-or-later
// Menus built from the tables of res/menu_table.h. Each command item is a QAction carrying its
// command id; each pop-up is a QMenu titled with its text. Menus, tool bar and tray share the
// command ids, so one place can enable them all and send what was chosen to the frame.
#pragma once

#include <QKeySequence>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "platform/window_types.h"
#include "res/menu_table.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The command that `action` stands for; 0 for separators and submenus.
UINT ActionCommand(const QAction& action);
void SetActionCommand(QAction& action, UINT command);

// The status-line prompt shown while a command is pointed at, and its tool tip: the two parts
// of the string of the command's id, split at the line break (a string without one is the
// prompt alone). Nothing for commands without a string.
struct SCommandPrompt {
    QString strStatus;
    QString strToolTip;
};
std::optional<SCommandPrompt> CommandPrompt(UINT command);

// The key that runs a command, as every mail program has it (none for most): F5 checks,
// Ctrl+Q quits, Ctrl+P and Ctrl+Shift+P print, F1 opens the help, Enter views and Delete
// deletes the selected message.
QKeySequence CommandShortcut(UINT command);

// Whether the key of `command` belongs to the list (Enter, Delete) or to the help key (F1),
// which handle it themselves: a menu then only shows it.
bool IsShortcutShownOnly(UINT command);

// Adds `items` (pop-ups balanced) to `menu`, with the prompts as status tips.
void FillMenu(QMenu& menu, std::span<const SMenuItem> items);

// Adds each top-level pop-up of `items` to `bar` as a menu.
void FillMenuBar(QMenuBar& bar, std::span<const SMenuItem> items);

// The command actions of `widget` (a menu or a menu bar) and of its submenus, in menu order.
std::vector<QAction*> CommandActions(const QWidget& widget);

// The first command action of `widget` or its submenus that carries `command`; null if none.
QAction* FindCommandAction(const QWidget& widget, UINT command);
