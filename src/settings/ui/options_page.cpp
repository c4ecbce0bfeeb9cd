// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "platform/ui/dialog_controls.h"
#include "settings/ui/option_texts.h"

COptionsPage::COptionsPage(UINT nIDTemplate, UINT nIDCaption, unsigned nHelpTopic, IUiServices& ui)
    : m_ui(ui), m_nIDTemplate(nIDTemplate), m_nIDCaption(nIDCaption), m_nHelpTopic(nHelpTopic) {}

QString COptionsPage::Caption() const {
    return OptionText(m_nIDCaption);
}

bool COptionsPage::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(dx);
    if (!dx.Failed()) {
        return true;
    }
    m_ui.MessageBox(dx.FailureMessage().toStdString(), MB_OK | MB_ICONEXCLAMATION, 0);
    QWidget* control = dx.FailedControl();
    control->setFocus(Qt::OtherFocusReason);
    // The cast gives null for other kinds of control, which then only get the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    }
    return false;
}

void COptionsPage::SetModified(bool bModified) {
    // Signals only a real change: further typing on a page already marked emits nothing.
    if (m_bModified != bModified) {
        m_bModified = bModified;
        emit ModifiedChanged(bModified);
    }
}

// Must run from the derived constructor, because the exchange and the help table are virtual and
// their overrides are not yet in effect while this base class is being constructed. The fields are
// shown before the connections are made; otherwise filling the controls would itself mark the page
// modified.
void COptionsPage::FinishConstruction() {
    UpdateData(false);
    MarkModifiedOnChanges();
    InstallControlHelp(*this, ControlHelpTable());
}

void COptionsPage::MarkModifiedOnChanges() {
    const auto mark = [this] { SetModified(true); };
    // The search is recursive, so it also reaches controls inside group boxes.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->objectName().startsWith(QLatin1String("control_"))) {
            continue;  // labels, group boxes, the parts inside a spin box
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textChanged, this, mark);
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            // Qt emits clicked for the user's action but not for setChecked(), whereas the signals
            // used for the other kinds also follow changes made by code.
            connect(check, &QCheckBox::clicked, this, mark);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            connect(list, &QComboBox::currentIndexChanged, this, mark);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, mark);
        }
    }
}

void COptionsPage::BrowseInto(std::string& field, const SFileDialogRequest& request, EPathUse use) {
    // The redisplay at the end overwrites every exchanged control, so without this save, values
    // just typed elsewhere on the page would be lost. An invalid value therefore stops Browse
    // before the file dialog opens.
    if (!UpdateData(true)) {
        return;
    }
    const std::optional<std::string> path = m_ui.BrowseForFile(request);
    if (!path) {
        return;
    }
    switch (use) {
        case EPathUse::PLAIN_FILE:
            field = *path;
            break;
        case EPathUse::COMMAND_LINE:
            field = CommandLineForPath(*path);
            break;
        case EPathUse::COMMAND_TEMPLATE:
            field = CommandTemplateForPath(*path);
            break;
    }
    // Set explicitly, because choosing the path already shown causes no textChanged signal.
    SetModified(true);
    UpdateData(false);
}

SFileDialogRequest COptionsPage::FileRequest(UINT nIDTitle, UINT nIDFilterName,
                                             UINT nIDFilterPattern) {
    SFileDialogRequest request;
    request.strTitle = OptionText(nIDTitle).toStdString();
    request.filters.push_back(
        {OptionText(nIDFilterName).toStdString(), OptionText(nIDFilterPattern).toStdString()});
    return request;
}

QGroupBox* COptionsPage::AddGroup(QBoxLayout& layout, UINT nIDText) {
    auto* group = new QGroupBox(OptionText(nIDText));
    layout.addWidget(group);
    return group;
}

QCheckBox* COptionsPage::AddCheck(QBoxLayout& layout, UINT nIDText, UINT nControlId) {
    auto* check = new QCheckBox(OptionText(nIDText));
    check->setObjectName(ControlName(nControlId));
    layout.addWidget(check);
    return check;
}

QLineEdit* COptionsPage::AddEdit(QGridLayout& grid, int row, UINT nIDLabel, UINT nControlId) {
    auto* label = new QLabel(OptionText(nIDLabel));
    QLineEdit* edit = NewEdit(nControlId);
    // Makes the shortcut letter in the label move the focus to the edit box.
    label->setBuddy(edit);
    grid.addWidget(label, row, 0);
    grid.addWidget(edit, row, 1);
    return edit;
}

// The box has no parent yet: the caller must add it to a layout of the page, which gives it an
// owner and lets FinishConstruction() find it.
QLineEdit* COptionsPage::NewEdit(UINT nControlId) {
    auto* edit = new QLineEdit;
    edit->setObjectName(ControlName(nControlId));
    // No value has a length limit; Qt's default would cut long texts, and the cut text
    // would then be committed.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* COptionsPage::NewButton(UINT nIDText, UINT nControlId) {
    auto* button = new QPushButton(OptionText(nIDText));
    button->setObjectName(ControlName(nControlId));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could press this one instead
    // of the dialog's own default button.
    button->setAutoDefault(false);
    return button;
}

std::string CommandLineForPath(const std::string& path) {
    // Characters that the splitter treats as anything but part of a plain word.
    if (!path.empty() && path.find_first_of(" \t\n'\"\\") == std::string::npos) {
        return path;
    }
    // An empty path also comes here and gives '', a pair of quotes with nothing between them.
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

// Doubles after quoting, because expansion undoes the doubling before the line is split. A "%"
// alone calls for no quotes: /tmp/50%.wav becomes /tmp/50%%.wav.
std::string CommandTemplateForPath(const std::string& path) {
    std::string line;
    for (char c : CommandLineForPath(path)) {
        line += c;
        if (c == '%') {
            line += '%';
        }
    }
    return line;
}
