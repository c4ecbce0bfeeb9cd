#include "platform/ui/dialog_controls.h"

#include "res/string_table.h"

QString ControlName(UINT id) {
    return QStringLiteral("control_%1").arg(id);
}

QString TableText(UINT id) {
    return QString::fromStdString(LoadString(id));
}

void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}
