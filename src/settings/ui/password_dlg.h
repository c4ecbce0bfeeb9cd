// The password prompt: one masked line, initially empty, whose answer becomes the POP3
// password of the settings record at once and is written to the profile whichever button
// ends it.
#pragma once

#include <QDialog>
#include <string>

class CSettings;
class QLineEdit;
class QShowEvent;

// The longest password the prompt accepts, in characters.
inline constexpr int PASSWORD_PROMPT_MAX_LENGTH = 250;

class CPasswordDlg final : public QDialog {
public:
    // `settings` must outlive the dialog. `parent` may be null (at start-up there is no main
    // window yet). The caption is the application name.
    explicit CPasswordDlg(CSettings& settings, QWidget* parent = nullptr);

    // OK (also Enter): the POP3 password becomes the box's text, the profile is written
    // whole, and exec() returns Accepted.
    void accept() override;

    // Cancel (also Escape and the close box): the POP3 password becomes empty, the profile is
    // written whole, and exec() returns Rejected. What was typed is dropped.
    void reject() override;

    // The text accepted with OK; empty until then.
    const std::string& Password() const { return m_strPassword; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Finish(const std::string& password);

    CSettings& m_settings;
    QLineEdit* m_pEdit = nullptr;
    std::string m_strPassword;
};
