// SPDX-License-Identifier: GPL-3.0-or-later
// The quick view of one message: its sender, date, subject and size, then the message as a
// person reads it, its header fields in a small box and its text in a large one, as plain
// text in a fixed-width font. "Show Source" puts the source in the boxes instead (the
// header lines as the server sent them, and the rest), and back again.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/ui_services.h"

class QPlainTextEdit;
class QShowEvent;

class CQuickViewDlg final : public QDialog {
public:
    // The dialog for one message; `fields` holds the server's bytes with the fetched text
    // already split into header and body. `parent` may be null.
    CQuickViewDlg(QWidget* parent, const SQuickViewFields& fields);

    const std::string m_strBody;
    const std::string m_strFrom;
    const std::string m_strDate;
    const std::uint32_t m_dwSize;
    const std::string m_strSubject;
    const std::string m_strHeader;
    const std::string m_strReaderHeader;
    const std::string m_strReaderText;

    // Whether the boxes show the source.
    bool IsShowingSource() const { return m_bSource; }

protected:
    // The dialog brings itself to the front when it opens.
    void showEvent(QShowEvent* event) override;

private:
    // Fills the boxes with the source or the message as read.
    void ShowSource(bool bSource);

    QPlainTextEdit* m_pHeaderBox = nullptr;
    QPlainTextEdit* m_pBodyBox = nullptr;
    bool m_bSource = false;
};

// The text a box shows for fetched bytes: decoded for display, with the line ends of the
// server ("\r\n") as plain line breaks.
QString QuickViewBoxText(const std::string& bytes);
