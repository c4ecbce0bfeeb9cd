// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ui/login_dlg.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>
#include <limits>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"

namespace {

// Asks for the user name and password of a dial. The constructor copies both into public fields
// and fills the boxes from them; accept reads the boxes back, so the caller looks at the fields
// after exec() returns Accepted. Cancelling leaves the fields with the texts they started with. F1
// shows the help topic that this table gives for the focused control.
constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_LOGIN_USER, 7001},
    SControlHelp{IDC_LOGIN_PASSWORD, 7002},
};

}  // namespace

CLoginDlg::CLoginDlg(QWidget* owner, const std::string& user, const std::string& password)
    : QDialog(owner), m_strPassword(password), m_strUser(user) {
    setWindowTitle(TableText(IDS_LOGIN_CAPTION));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QLineEdit* userEdit = NewEdit(IDC_LOGIN_USER, m_strUser);
    QLineEdit* passwordEdit = NewEdit(IDC_LOGIN_PASSWORD, m_strPassword);
    // Only the display is masked; text() still returns what was typed.
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(TableText(IDS_LOGIN_USER), userEdit);
    form->addRow(TableText(IDS_LOGIN_PASSWORD), passwordEdit);
    layout->addLayout(form);

    AddOkCancelButtons(*this, *layout);
    InstallControlHelp(*this, CONTROL_HELP);
    userEdit->setFocus();
}

QLineEdit* CLoginDlg::NewEdit(UINT nControlId, const std::string& text) {
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setObjectName(ControlName(nControlId));
    // Neither text has a length limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

void CLoginDlg::accept() {
    // Both fields are taken before the base class emits accepted(), so a slot on that signal
    // already sees the new texts.
    TakeText(IDC_LOGIN_USER, m_strUser);
    TakeText(IDC_LOGIN_PASSWORD, m_strPassword);
    QDialog::accept();
}

void CLoginDlg::TakeText(UINT nControlId, std::string& field) const {
    const QString typed = FindControl<QLineEdit>(*this, nControlId)->text();
    // A text the box still shows unchanged keeps its bytes, valid UTF-8 or not.
    if (typed != QString::fromStdString(field)) {
        field = typed.toStdString();
    }
}

std::span<const SControlHelp> CLoginDlg::ControlHelpTable() {
    return CONTROL_HELP;
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    // Only a bare F1 is taken. Other keys must reach QDialog, which handles Enter and Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowControlHelp(focusWidget(), *this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
