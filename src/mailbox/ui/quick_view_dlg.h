// SPDX-License-Identifier: GPL-3.0-or-later
// The quick view of one message: its sender, date, subject and size, the header lines of the
// fetched text in a small box and the rest in a large one, as plain text in a fixed-width
// font, nothing decoded or unfolded.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/ui_services.h"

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

protected:
    // The dialog brings itself to the front when it opens.
    void showEvent(QShowEvent* event) override;
};

// The text a box shows for fetched bytes: decoded for display, with the line ends of the
// server ("\r\n") as plain line breaks.
QString QuickViewBoxText(const std::string& bytes);
