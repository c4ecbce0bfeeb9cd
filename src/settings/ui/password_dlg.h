// SPDX-License-Identifier: GPL-3.0-or-later
// The password prompt: one masked line, initially empty. It only asks; what the answer does
// to the settings is decided by its caller (AskPassword in shell/password_prompt.h).
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QShowEvent;

// The longest password the prompt accepts, in characters.
inline constexpr int PASSWORD_PROMPT_MAX_LENGTH = 250;

class CPasswordDlg final : public QDialog {
public:
    // `parent` may be null (at start-up there is no main window yet). The caption is the
    // application name; the label names `account` ("user@server") when it is not empty.
    explicit CPasswordDlg(QWidget* parent = nullptr, const std::string& account = std::string());

    // Adds the "Save Password" box below the password, checked as `bChecked`.
    void ShowSavePassword(bool bChecked);
    // The box's state; false without it.
    bool SavePassword() const;

    // OK (also Enter): Password() becomes the box's text and exec() returns Accepted.
    void accept() override;

    // Cancel (also Escape and the close box): Password() stays empty and exec() returns
    // Rejected. What was typed is dropped.
    void reject() override;

    // The text accepted with OK; empty until then.
    const std::string& Password() const { return m_strPassword; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pEdit = nullptr;
    QCheckBox* m_pSave = nullptr;
    bool m_bSaveShown = false;
    std::string m_strPassword;
};
