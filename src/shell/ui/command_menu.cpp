// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/command_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "res/command_ids.h"
#include "res/string_table.h"

namespace {

// Turns flat menu tables into Qt menus and finds the resulting actions again by command id. The id
// travels on each QAction as a dynamic property under the name below, so a search needs only the
// widget, not the table. Filling passes one running index through the recursion, one call per
// nested pop-up; searching recurses through the finished submenus.
const char* const COMMAND_PROPERTY = "larkbellCommand";

QString Text(UINT id) {
    return QString::fromStdString(LoadString(id));
}

// Adds the items from `at` up to the end of the current pop-up; returns the index after them
// (after the closing POPUP_END, or the end of the list).
std::size_t FillFrom(QMenu& menu, std::span<const SMenuItem> items, std::size_t at) {
    while (at < items.size()) {
        const SMenuItem& item = items[at++];
        switch (item.eKind) {
            case EMenuItem::COMMAND: {
                QAction* action = menu.addAction(Text(item.nTextId));
                SetActionCommand(*action, item.nCommand);
                if (const auto prompt = CommandPrompt(item.nCommand)) {
                    action->setStatusTip(prompt->strStatus);
                }
                break;
            }
            case EMenuItem::SEPARATOR:
                menu.addSeparator();
                break;
            case EMenuItem::POPUP_BEGIN: {
                QMenu* submenu = menu.addMenu(Text(item.nTextId));
                // `at` already points past the POPUP_BEGIN, and the call returns the index after
                // the matching end. With BEGIN, COMMAND, END, COMMAND at 0 to 3, the inner call
                // starts at 1 and returns 3, so the last command lands in this menu again.
                at = FillFrom(*submenu, items, at);
                break;
            }
            case EMenuItem::POPUP_END:
                return at;
        }
    }
    return at;
}

// Depth first, which keeps menu order. An action that opens a submenu is descended into and not
// itself collected; a separator has no id and drops out.
void CollectCommands(const QWidget& widget, std::vector<QAction*>& found) {
    for (QAction* action : widget.actions()) {
        if (auto* submenu = action->menu<QMenu*>()) {
            CollectCommands(*submenu, found);
        } else if (ActionCommand(*action) != 0) {
            found.push_back(action);
        }
    }
}

}  // namespace

UINT ActionCommand(const QAction& action) {
    // Without the property the QVariant is invalid and toUInt gives 0, so 0 cannot serve as a real
    // command id.
    return action.property(COMMAND_PROPERTY).toUInt();
}

void SetActionCommand(QAction& action, UINT command) {
    action.setProperty(COMMAND_PROPERTY, command);
}

std::optional<SCommandPrompt> CommandPrompt(UINT command) {
    if (!FindString(command)) {
        return std::nullopt;
    }
    const QString whole = QString::fromStdString(LoadString(command));
    // Only the first break splits: "A\nB\nC" gives the status "A" and the tool tip "B\nC".
    const qsizetype lineBreak = whole.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) {
        return SCommandPrompt{whole, QString()};
    }
    return SCommandPrompt{whole.left(lineBreak), whole.mid(lineBreak + 1)};
}

QKeySequence CommandShortcut(UINT command) {
    switch (command) {
        case ID_MAIL_CHECK:
            return QKeySequence(Qt::Key_F5);
        case ID_APP_EXIT:
            return QKeySequence(Qt::CTRL | Qt::Key_Q);
        case ID_FILE_PRINT:
            return QKeySequence(Qt::CTRL | Qt::Key_P);
        case ID_FILE_PRINT_PREVIEW:
            return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
        case ID_HELP_INDEX:
            return QKeySequence(Qt::Key_F1);
        case ID_MAIL_VIEW_SELECTED:
            return QKeySequence(Qt::Key_Return);
        case ID_MAIL_DELETE_SELECTED:
            return QKeySequence(Qt::Key_Delete);
        default:
            return {};
    }
}

bool IsShortcutShownOnly(UINT command) {
    return command == ID_MAIL_VIEW_SELECTED || command == ID_MAIL_DELETE_SELECTED ||
           command == ID_HELP_INDEX;
}

void FillMenu(QMenu& menu, std::span<const SMenuItem> items) {
    std::size_t at = 0;
    // A POPUP_END without a beginning makes FillFrom return early; the loop then resumes after it,
    // so later items still reach the menu.
    while (at < items.size()) {
        at = FillFrom(menu, items, at);
    }
}

void FillMenuBar(QMenuBar& bar, std::span<const SMenuItem> items) {
    std::size_t at = 0;
    while (at < items.size()) {
        const SMenuItem& item = items[at++];
        // Only pop-ups become menus of the bar; a command or separator at the top level is passed
        // over.
        if (item.eKind != EMenuItem::POPUP_BEGIN) {
            continue;
        }
        QMenu* menu = bar.addMenu(Text(item.nTextId));
        at = FillFrom(*menu, items, at);
    }
}

std::vector<QAction*> CommandActions(const QWidget& widget) {
    std::vector<QAction*> found;
    CollectCommands(widget, found);
    return found;
}

QAction* FindCommandAction(const QWidget& widget, UINT command) {
    // The list is gathered anew at each call, and where two actions share an id the first in menu
    // order wins.
    for (QAction* action : CommandActions(widget)) {
        if (ActionCommand(*action) == command) {
            return action;
        }
    }
    return nullptr;
}
