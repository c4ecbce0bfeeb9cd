// Menus built from the tables of res/menu_table.h. Each command item is a QAction carrying its
// command id; each pop-up is a QMenu titled with its text. Menus, tool bar and tray share the
// command ids, so one place can enable them all and send what was chosen to the frame.
#pragma once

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

// Adds `items` (pop-ups balanced) to `menu`, with the prompts as status tips.
void FillMenu(QMenu& menu, std::span<const SMenuItem> items);

// Adds each top-level pop-up of `items` to `bar` as a menu.
void FillMenuBar(QMenuBar& bar, std::span<const SMenuItem> items);

// The command actions of `widget` (a menu or a menu bar) and of its submenus, in menu order.
std::vector<QAction*> CommandActions(const QWidget& widget);

// The first command action of `widget` or its submenus that carries `command`; null if none.
QAction* FindCommandAction(const QWidget& widget, UINT command);
