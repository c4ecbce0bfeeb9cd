#include "platform/ui/dialog_controls.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/ui_services.h"
#include "res/dialog_ids.h"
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
