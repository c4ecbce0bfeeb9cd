// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/ui/delete_dlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mailbox/ui/mail_fields_form.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"

namespace {

// The button starts without a parent; Qt makes it a child of the dialog once the row joins the
// dialog's layout, and the dialog then deletes it.
QPushButton* AddButton(QHBoxLayout& row, UINT textId, UINT controlId) {
    auto* button = new QPushButton(TableText(textId));
    button->setObjectName(ControlName(controlId));
    row.addWidget(button);
    return button;
}

}  // namespace

CDeleteDlg::CDeleteDlg(QWidget* parent, const std::string& strFrom, const std::string& strDate,
                       const std::string& strSubject, std::uint32_t dwSize)
    : QDialog(parent),
      m_strFrom(strFrom),
      m_strDate(strDate),
      m_strSubject(strSubject),
      m_dwSize(dwSize) {
    setWindowTitle(TableText(IDS_DELETE_CAPTION));
    auto* layout = new QVBoxLayout(this);

    auto* warning = new QLabel(TableText(IDS_DELETE_WARNING));
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto* form = new QFormLayout;
    AddMailFieldRows(*form, m_strFrom, m_strDate, m_strSubject, m_dwSize);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* confirm = AddButton(*buttons, IDS_DELETE_CONFIRM, IDC_DELETE_CONFIRM);
    QPushButton* cancel = AddButton(*buttons, IDS_DELETE_CANCEL, IDC_DELETE_CANCEL);
    // Deleting cannot be undone: Enter, or a key pressed by mistake, must not do it.
    confirm->setAutoDefault(false);
    // With its auto-default off, the confirm button does not become the default on gaining focus,
    // so Enter still presses Cancel.
    cancel->setDefault(true);
    layout->addLayout(buttons);

    // The control ids serve as result codes; as 6 and 7 are neither 0 nor 1, QDialog emits
    // finished but not accepted or rejected.
    connect(confirm, &QPushButton::clicked, this, [this] { done(IDC_DELETE_CONFIRM); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDC_DELETE_CANCEL); });
    // Done last, since the height hint counts only what the layout already holds.
    resize(480, sizeHint().height());
}

// QDialog routes Escape and the close box here; its own version would end exec() with 0.
void CDeleteDlg::reject() {
    done(IDCANCEL);
}

void CDeleteDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringToFront(*this);
}
