// SPDX-License-Identifier: GPL-3.0-or-later
// The "Login Information" dialog of the Remote Access page: the user name and the password
// that a dial gives the connection.
#pragma once

#include <QDialog>
#include <span>
#include <string>

#include "settings/ui/control_help.h"

class QKeyEvent;
class QLineEdit;

class CLoginDlg final : public QDialog {
public:
    // The boxes start with copies of `user` and `password`; `owner` may be null.
    CLoginDlg(QWidget* owner, const std::string& user, const std::string& password);

    // OK: the fields take the boxes' texts, and exec() returns Accepted.
    void accept() override;

    // Each control's help topic.
    static std::span<const SControlHelp> ControlHelpTable();

    std::string m_strPassword;
    std::string m_strUser;

protected:
    // F1: the control help of the control that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* NewEdit(UINT nControlId, const std::string& text);
    void TakeText(UINT nControlId, std::string& field) const;
};
