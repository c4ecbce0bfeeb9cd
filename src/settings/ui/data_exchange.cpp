// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/data_exchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <limits>

#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "settings/protocol_text.h"

namespace {

// Moves values between Qt controls and an options page's fields, one control per call, in the
// direction chosen when the exchange was made. Each exchange call asks Proceed first, so after one
// has recorded a failure through Fail the later ones touch neither control nor field. Fields saved
// before the failure keep their new values. Integer and Unsigned read their boxes through
// ParseDialogInteger and then apply their own limits.
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The control `id` of type T below `page`; a missing one is a programming error of the page.
template <typename T>
T& Control(QWidget& page, UINT id) {
    T* control = FindControl<T>(page, id);
    Q_ASSERT(control != nullptr);
    return *control;
}

}  // namespace

std::optional<long long> ParseDialogInteger(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (text[begin] == QLatin1Char('-') || text[begin] == QLatin1Char('+'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    // Stops blank text and a lone sign here; the digit loop would not run for them and they would
    // pass as 0.
    if (begin == end) {
        return std::nullopt;
    }
    constexpr long long LIMIT = std::numeric_limits<long long>::max();
    long long value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Saturates instead of overflowing. For digit 8 the bound (LIMIT - 8) / 10 is
        // 922337203685477579, so 922337203685477580 followed by an 8 becomes LIMIT and stays
        // there. The loop still runs on, because a later character that is no digit must give
        // nullopt.
        value = value > (LIMIT - digit) / 10 ? LIMIT : value * 10 + digit;
    }
    return negative ? -value : value;
}

CDataExchange::CDataExchange(QWidget& page, bool bSaveAndValidate)
    : m_page(page), m_bSaveAndValidate(bSaveAndValidate) {}

void CDataExchange::Text(UINT id, std::string& value) {
    if (!Proceed()) {
        return;
    }
    auto& edit = Control<QLineEdit>(m_page, id);
    const QString shown = QString::fromStdString(value);
    if (!m_bSaveAndValidate) {
        edit.setText(shown);
    } else if (edit.text() != shown) {
        value = edit.text().toStdString();
    }
}

void CDataExchange::ProtocolText(UINT id, std::string& value) {
    if (!Proceed()) {
        return;
    }
    // Text works on a copy, so a refused text never reaches the field. The check covers the whole
    // result, including text that was in the field before and was not edited.
    std::string typed = value;
    Text(id, typed);
    if (m_bSaveAndValidate && HasControlCharacter(typed)) {
        Fail(&Control<QLineEdit>(m_page, id), TableText(IDS_ERR_LINE_BREAK));
        return;
    }
    value = std::move(typed);
}

void CDataExchange::Check(UINT id, bool& value) {
    if (!Proceed()) {
        return;
    }
    auto& box = Control<QCheckBox>(m_page, id);
    if (m_bSaveAndValidate) {
        value = box.isChecked();
    } else {
        box.setChecked(value);
    }
}

void CDataExchange::Integer(UINT id, int& value, int nMin, int nMax) {
    if (!Proceed()) {
        return;
    }
    auto& edit = Control<QLineEdit>(m_page, id);
    if (!m_bSaveAndValidate) {
        edit.setText(QString::number(value));
        return;
    }
    const std::optional<long long> typed = ParseDialogInteger(edit.text());
    if (!typed) {
        Fail(&edit, TableText(IDS_DLG_ENTER_INTEGER));
    } else if (*typed < nMin || *typed > nMax) {
        Fail(&edit, TableText(IDS_DLG_ENTER_INTEGER_RANGE).arg(nMin).arg(nMax));
    } else {
        value = static_cast<int>(*typed);
    }
}

void CDataExchange::Unsigned(UINT id, std::uint32_t& value) {
    if (!Proceed()) {
        return;
    }
    auto& edit = Control<QLineEdit>(m_page, id);
    if (!m_bSaveAndValidate) {
        edit.setText(QString::number(value));
        return;
    }
    const std::optional<long long> typed = ParseDialogInteger(edit.text());
    // Zero and 4294967295 are accepted, 4294967296 is not. Testing for a negative number before
    // the cast keeps -1 from turning into 4294967295.
    if (!typed || *typed < 0 || *typed > std::numeric_limits<std::uint32_t>::max()) {
        Fail(&edit, TableText(IDS_DLG_ENTER_POSITIVE));
    } else {
        value = static_cast<std::uint32_t>(*typed);
    }
}

void CDataExchange::Choice(UINT id, int& value) {
    if (!Proceed()) {
        return;
    }
    auto& list = Control<QComboBox>(m_page, id);
    if (m_bSaveAndValidate) {
        // A list with no entry chosen gives -1, which goes into the field unchecked.
        value = list.currentIndex();
    } else {
        list.setCurrentIndex(value);
    }
}

void CDataExchange::Number(UINT id, int& value) {
    if (!Proceed()) {
        return;
    }
    auto& spin = Control<QSpinBox>(m_page, id);
    if (m_bSaveAndValidate) {
        spin.interpretText();  // what is typed, even before the box lost the focus
        value = spin.value();
    } else {
        spin.setValue(value);
    }
}

// The control must not be null: Failed and Proceed look only at this pointer, so a message without
// a control would count as success.
void CDataExchange::Fail(QWidget* control, const QString& message) {
    m_pFailedControl = control;
    m_strFailureMessage = message;
}
