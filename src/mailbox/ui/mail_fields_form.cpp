// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/ui/mail_fields_form.h"

#include <QLineEdit>

#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "res/dialog_ids.h"

namespace {

// Builds the form from read-only line edits named after their control ids. The sender, date and
// subject pass through DisplayText before they reach a line, while the size is formatted as a
// number.
QLineEdit* AddRow(QFormLayout& form, UINT labelId, UINT controlId, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(ControlName(controlId));
    edit->setReadOnly(true);
    edit->setCursorPosition(0);  // long texts show their beginning
    // The layout takes charge of the edit and its label, so the pointer returned here is only for
    // further setup and must not be deleted.
    form.addRow(TableText(labelId), edit);
    return edit;
}

}  // namespace

void AddMailFieldRows(QFormLayout& form, const std::string& strFrom, const std::string& strDate,
                      const std::string& strSubject, std::uint32_t dwSize) {
    AddRow(form, IDS_DLG_MAIL_FROM, IDC_MAIL_FROM, DisplayText(strFrom));
    AddRow(form, IDS_DLG_MAIL_DATE, IDC_MAIL_DATE, DisplayText(strDate));
    AddRow(form, IDS_DLG_MAIL_SUBJECT, IDC_MAIL_SUBJECT, DisplayText(strSubject));
    QLineEdit* size = AddRow(form, IDS_DLG_MAIL_SIZE, IDC_MAIL_SIZE, QString::number(dwSize));
    size->setAlignment(Qt::AlignRight);
}
