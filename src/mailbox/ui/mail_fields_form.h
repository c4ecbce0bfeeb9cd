// SPDX-License-Identifier: GPL-3.0-or-later
// The four read-only lines of a message's sender, date, subject and size, shared by the
// delete confirmation and the quick view.
#pragma once

#include <QFormLayout>
#include <cstdint>
#include <string>

// Adds the rows "From:", "Date:", "Subject:" and "Size:" to `form`, each a read-only line
// (controls IDC_MAIL_FROM, IDC_MAIL_DATE, IDC_MAIL_SUBJECT, IDC_MAIL_SIZE); the texts are
// server bytes shown as plain text, the size in decimal and right-aligned.
void AddMailFieldRows(QFormLayout& form, const std::string& strFrom, const std::string& strDate,
                      const std::string& strSubject, std::uint32_t dwSize);
