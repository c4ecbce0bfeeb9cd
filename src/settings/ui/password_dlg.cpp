// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/password_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"

CPasswordDlg::CPasswordDlg(QWidget* parent, const std::string& account) : QDialog(parent) {
    setWindowTitle(TableText(IDS_APP_NAME));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(TableText(IDS_PWD_INTRO));
    intro->setObjectName(ControlName(IDC_PWD_INTRO));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_pEdit = new QLineEdit;
    m_pEdit->setObjectName(ControlName(IDC_PWD_PASSWORD));
    m_pEdit->setEchoMode(QLineEdit::Password);
    m_pEdit->setMaxLength(PASSWORD_PROMPT_MAX_LENGTH);
    auto* form = new QFormLayout;
    QString label = TableText(IDS_PWD_LABEL);
    if (!account.empty()) {
        label = TableText(IDS_PASSWORD_FOR).replace(QStringLiteral("%s"), DisplayText(account));
    }
    form->addRow(label, m_pEdit);
    layout->addLayout(form);
    m_pSave = new QCheckBox(TableText(IDS_POP_SAVE_PASSWORD));
    m_pSave->setObjectName(ControlName(IDC_POP_SAVE_PASSWORD));
    m_pSave->hide();
    layout->addWidget(m_pSave);

    AddOkCancelButtons(*this, *layout);
    m_pEdit->setFocus();
}

void CPasswordDlg::ShowSavePassword(bool bChecked) {
    m_pSave->setChecked(bChecked);
    m_pSave->show();
    m_bSaveShown = true;
}

bool CPasswordDlg::SavePassword() const {
    return m_bSaveShown && m_pSave->isChecked();
}

void CPasswordDlg::accept() {
    // Must come before the box is cleared.
    m_strPassword = m_pEdit->text().toStdString();
    m_pEdit->clear();  // the typed text does not stay in the widget
    QDialog::accept();
}

void CPasswordDlg::reject() {
    // Also drops a password accepted in an earlier run of the same dialog object.
    m_strPassword.clear();
    m_pEdit->clear();
    QDialog::reject();
}

void CPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringToFront(*this);
    m_pEdit->setFocus();
}
