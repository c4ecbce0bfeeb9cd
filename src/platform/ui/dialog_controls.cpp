// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog_controls.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_table.h"

// Builds the pieces that dialogs share: object names derived from numeric ids, texts from the
// string table, window placement and the OK/Cancel row. AddOkCancelButtons and the header's
// FindControl both go through ControlName, which is why a button can be found by its id. Placement
// runs in steps: a centre is chosen, AvailableAreaAt finds the screen there, and FitIntoArea
// shrinks and shifts the rectangle.
QString ControlName(UINT id) {
    return QStringLiteral("control_%1").arg(id);
}

QString TableText(UINT id) {
    return QString::fromStdString(LoadString(id));
}

QRect FitIntoArea(QRect rect, const QRect& area) {
    // Without a screen the area is empty, and fitting into it would shrink the window to nothing.
    if (area.isEmpty()) {
        return rect;
    }
    // The size is cut before the position is clamped; otherwise the upper bound below could fall
    // under the lower one, which std::clamp does not allow.
    rect.setWidth(std::min(rect.width(), area.width()));
    rect.setHeight(std::min(rect.height(), area.height()));
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919, a width of 400
    // allows a left edge up to 1520.
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

QRect AvailableAreaAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen == nullptr ? QRect() : screen->availableGeometry();
}

void PlaceInsideScreen(QWidget& window, const QWidget* anchor) {
    QRect rect(QPoint(0, 0), window.size());
    if (anchor != nullptr && anchor->isVisible() && !anchor->isMinimized()) {
        rect.moveCenter(anchor->frameGeometry().center());
    } else {
        rect.moveCenter(AvailableAreaAt(window.frameGeometry().center()).center());
    }
    // The screen is looked up again at the chosen centre, since the anchor may be on another
    // screen than the window.
    rect = FitIntoArea(rect, AvailableAreaAt(rect.center()));
    window.resize(rect.size());
    window.move(rect.topLeft());
}

void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}

void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(TableText(IDS_DLG_OK), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(TableText(IDS_DLG_CANCEL), QDialogButtonBox::RejectRole);
    ok->setObjectName(ControlName(IDOK));
    cancel->setObjectName(ControlName(IDCANCEL));
    ok->setDefault(true);
    layout.addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}
