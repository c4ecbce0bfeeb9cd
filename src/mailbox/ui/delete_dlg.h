// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation before a message is deleted on the server: the message's sender, date,
// subject and size, and the choice between deleting it and keeping it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QShowEvent;

class CDeleteDlg final : public QDialog {
public:
    // The dialog for one message; texts are the server's bytes. `parent` may be null (the
    // dialog is then a window of its own).
    CDeleteDlg(QWidget* parent, const std::string& strFrom, const std::string& strDate,
               const std::string& strSubject, std::uint32_t dwSize);

    // exec() ends with IDC_DELETE_CONFIRM (6) for "&Delete Mail", IDC_DELETE_CANCEL (7) for
    // "&Cancel", and IDCANCEL (2) when closed any other way (Escape, the close box).
    void reject() override;

    const std::string m_strFrom;
    const std::string m_strDate;
    const std::string m_strSubject;
    const std::uint32_t m_dwSize;

protected:
    // The dialog brings itself to the front when it opens, even over a minimised window.
    void showEvent(QShowEvent* event) override;
};
