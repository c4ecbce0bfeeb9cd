// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/ui/quick_view_dlg.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mailbox/ui/mail_fields_form.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "res/dialog_ids.h"

namespace {

// A read-only box of plain text with both scroll bars; lines are not wrapped, so long header
// lines scroll sideways as they stand.
QPlainTextEdit* TextBox(UINT controlId) {
    auto* box = new QPlainTextEdit;
    // The object name is derived from the control id, which lets the box be found by that id with
    // Qt's child lookup.
    box->setObjectName(ControlName(controlId));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

}  // namespace

QString QuickViewBoxText(const std::string& bytes) {
    QString text = DisplayText(bytes);
    // Only whole pairs are replaced, after decoding: "a\r\nb" becomes "a\nb", while a lone "\r" or
    // "\n" passes this step unchanged.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Every field is copied into the dialog, because the source button can refill the boxes long after
// the caller's `fields` is gone.
CQuickViewDlg::CQuickViewDlg(QWidget* parent, const SQuickViewFields& fields)
    : QDialog(parent),
      m_strBody(fields.strBody),
      m_strFrom(fields.strFrom),
      m_strDate(fields.strDate),
      m_dwSize(fields.dwSize),
      m_strSubject(fields.strSubject),
      m_strHeader(fields.strHeader),
      m_strReaderHeader(fields.strReaderHeader),
      m_strReaderText(fields.strReaderText) {
    setWindowTitle(TableText(IDS_QUICK_CAPTION));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    AddMailFieldRows(*form, m_strFrom, m_strDate, m_strSubject, m_dwSize);
    // Adding the form to the installed layout also makes the dialog the parent of the row widgets,
    // which had none until now.
    layout->addLayout(form);
    m_pHeaderBox = TextBox(IDC_QUICK_HEADER);
    m_pBodyBox = TextBox(IDC_QUICK_BODY);
    // The stretch factors 1 and 3 share spare height, about a quarter to the header and three
    // quarters to the body.
    layout->addWidget(m_pHeaderBox, 1);
    layout->addWidget(m_pBodyBox, 3);
    // Must follow the creation of both boxes, since ShowSource writes to them. The dialog
    // therefore opens in the reader's view, matching the unchecked button below.
    ShowSource(false);

    auto* buttons = new QHBoxLayout;
    auto* source = new QPushButton(TableText(IDS_QUICK_SOURCE));
    source->setObjectName(ControlName(IDC_QUICK_SOURCE));
    source->setCheckable(true);
    // Without this, the button would become the default one while it has the focus, and Enter
    // would toggle the source instead of reaching OK.
    source->setAutoDefault(false);
    buttons->addWidget(source);
    // The new checked state arrives directly as `bSource`, so button and boxes stay in step.
    connect(source, &QPushButton::toggled, this, &CQuickViewDlg::ShowSource);
    buttons->addStretch();
    auto* ok = new QPushButton(TableText(IDS_QUICK_OK));
    ok->setObjectName(ControlName(IDOK));
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 560);
}

// Both boxes are refilled in one call, so header and body come from the same view.
void CQuickViewDlg::ShowSource(bool bSource) {
    m_bSource = bSource;
    m_pHeaderBox->setPlainText(QuickViewBoxText(bSource ? m_strHeader : m_strReaderHeader));
    m_pBodyBox->setPlainText(QuickViewBoxText(bSource ? m_strBody : m_strReaderText));
}

void CQuickViewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringToFront(*this);
}
