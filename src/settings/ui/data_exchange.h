// SPDX-License-Identifier: GPL-3.0-or-later
// Moving values between an options page's controls and its fields, in either direction, with
// the checks that saving makes. A page runs its controls through one CDataExchange in a fixed
// order; the first control that fails stops the rest.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window_types.h"

class QWidget;

// The integer typed in an edit box: blanks around it are allowed, then an optional sign and
// decimal digits. nullopt for anything else (empty text included). Values too large for 64
// bits come back as the largest (or smallest) 64-bit value: they are integers, only too big.
std::optional<long long> ParseDialogInteger(const QString& text);

class CDataExchange {
public:
    // Exchanges with the controls found below `page` by their ids. With `bSaveAndValidate`
    // the fields take the controls' values; without it the controls show the fields.
    CDataExchange(QWidget& page, bool bSaveAndValidate);

    bool SaveAndValidate() const { return m_bSaveAndValidate; }

    // An edit box (QLineEdit). Saving keeps the field's bytes as they are when the box still
    // shows them, so a text that is not valid UTF-8 survives a sheet that did not touch it.
    void Text(UINT id, std::string& value);

    // An edit box like Text whose value goes into protocol commands: saving fails with the
    // line-break message for text holding a CR, LF or another control character; the field then
    // keeps its value.
    void ProtocolText(UINT id, std::string& value);

    // A check box (QCheckBox).
    void Check(UINT id, bool& value);

    // An edit box holding an integer that must lie within [nMin, nMax]. Saving fails with
    // "Please enter an integer." for text that is no integer and with "Please enter an
    // integer between <nMin> and <nMax>." for one outside the range; the field then keeps
    // its value.
    void Integer(UINT id, int& value, int nMin, int nMax);

    // An edit box holding an unsigned 32-bit number, with no other range. Saving fails with
    // "Please enter a positive integer." for text that is no such number; the field then
    // keeps its value.
    void Unsigned(UINT id, std::uint32_t& value);

    // A drop-down list (QComboBox): the index of the chosen entry.
    void Choice(UINT id, int& value);

    // A spin box (QSpinBox), whose own checks keep its value within its range.
    void Number(UINT id, int& value);

    // After a failed save: the control that failed and the message for the user.
    bool Failed() const { return m_pFailedControl != nullptr; }
    QWidget* FailedControl() const { return m_pFailedControl; }
    const QString& FailureMessage() const { return m_strFailureMessage; }

private:
    // Whether the next control is to be exchanged: not after a failure.
    bool Proceed() const { return m_pFailedControl == nullptr; }
    void Fail(QWidget* control, const QString& message);

    QWidget& m_page;
    const bool m_bSaveAndValidate;
    QWidget* m_pFailedControl = nullptr;
    QString m_strFailureMessage;
};
