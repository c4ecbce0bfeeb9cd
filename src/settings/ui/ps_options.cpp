// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/ps_options.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "settings/settings.h"
#include "settings/ui/control_help.h"
#include "settings/ui/option_texts.h"

namespace {

constexpr std::array SHEET_CONTROL_HELP = {
    SControlHelp{IDOK, 502},
    SControlHelp{IDCANCEL, 500},
    SControlHelp{IDC_SHEET_APPLY, 503},
    SControlHelp{IDC_SHEET_HELP, 501},
};

QPushButton* AddButton(QHBoxLayout& row, UINT nIDText, UINT nControlId) {
    auto* button = new QPushButton(TableText(nIDText));
    button->setObjectName(ControlName(nControlId));
    // In a dialog Qt makes push buttons auto-default, so Enter would press the focused one. With
    // that off, Enter goes to the default button, OK.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

}  // namespace

CPSOptions::CPSOptions(CSettings& settings, IUiServices& ui, bool bRasAvailable, QWidget* parent,
                       UINT nIDCaption, int nSelectPage, PageFactory makeRemoteAccessPage)
    : QDialog(parent),
      m_settings(settings),
      m_ui(ui),
      m_pPage1(new CPPOpt1(settings, ui)),
      m_pPage2(new CPPOpt2(settings, ui)),
      m_pPage3(new CPPOpt3(settings, ui)),
      m_pPage4(new CPPOpt4(settings, ui)),
      m_pPage5(new CPPOpt5(settings, ui)),
      m_pTabs(new QTabWidget) {
    setWindowTitle(TableText(nIDCaption));
    // Tab order differs from commit order: POP3 Server is tab 0 here, while ApplyAll commits
    // Checking first.
    std::vector<COptionsPage*> tabs = {m_pPage2, m_pPage1, m_pPage3, m_pPage4, m_pPage5};
    if (bRasAvailable && makeRemoteAccessPage) {
        // release() gives up ownership, which passes to the tab widget in addTab below. The
        // factory must return a page, since its caption is read there.
        m_pPage6 = makeRemoteAccessPage(settings, ui).release();
        tabs.push_back(m_pPage6);
    }
    for (COptionsPage* page : tabs) {
        m_pTabs->addTab(page, page->Caption());
        connect(page, &COptionsPage::ModifiedChanged, this, &CPSOptions::UpdateApplyButton);
    }
    // Selected before currentChanged is connected, so OnTabChanged does not run for the first page
    // and m_pShownPage is set by hand. An index out of range is ignored by Qt, leaving tab 0.
    m_pTabs->setCurrentIndex(nSelectPage);
    m_pShownPage = ActivePage();
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPSOptions::OnTabChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    // Needs the vertical layout installed above, to which it adds the row, and must precede
    // UpdateApplyButton, which uses the m_pApply it sets.
    AddButtons();
    InstallControlHelp(*this, SHEET_CONTROL_HELP);
    UpdateApplyButton();
}

void CPSOptions::AddButtons() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = AddButton(*row, IDS_DLG_OK, IDOK);
    QPushButton* cancel = AddButton(*row, IDS_DLG_CANCEL, IDCANCEL);
    m_pApply = AddButton(*row, IDS_DLG_APPLY, IDC_SHEET_APPLY);
    QPushButton* help = AddButton(*row, IDS_DLG_HELP, IDC_SHEET_HELP);
    ok->setDefault(true);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    connect(ok, &QPushButton::clicked, this, &CPSOptions::ApplyAndClose);
    connect(cancel, &QPushButton::clicked, this, &CPSOptions::reject);
    connect(m_pApply, &QPushButton::clicked, this, &CPSOptions::ApplyAll);
    connect(help, &QPushButton::clicked, this, &CPSOptions::OnHelp);
}

bool CPSOptions::ApplyAll() {
    if (!ActivePage()->UpdateData(true)) {
        return false;
    }
    std::vector<COptionsPage*> commitOrder = {m_pPage1, m_pPage2, m_pPage3, m_pPage4, m_pPage5};
    if (m_pPage6 != nullptr) {
        commitOrder.push_back(m_pPage6);
    }
    for (COptionsPage* page : commitOrder) {
        page->Commit();
    }
    // Marks are cleared only after all pages have committed, and the signal then lets
    // UpdateApplyButton disable Apply.
    for (COptionsPage* page : commitOrder) {
        page->SetModified(false);
    }
    if (!m_settings.WriteProfile()) {
        // Committed all the same: what could not be stored waits for the next write.
        m_ui.MessageBox(OptionText(IDS_OPT_NOT_STORED)
                            .arg(QString::fromStdString(m_settings.WriteProblem()))
                            .toStdString(),
                        MB_OK | MB_ICONEXCLAMATION, 0);
    }
    // True means committed, not stored: after a failed write OK still closes the sheet once the
    // message has been shown.
    return true;
}

void CPSOptions::ApplyAndClose() {
    if (ApplyAll()) {
        done(IDOK);
    }
}

void CPSOptions::reject() {
    done(IDCANCEL);
}

int CPSOptions::PageCount() const {
    return m_pTabs->count();
}

// The cast holds because only COptionsPage objects are added as tabs. The result is null for an
// index out of range.
COptionsPage* CPSOptions::PageAt(int tab) const {
    return static_cast<COptionsPage*>(m_pTabs->widget(tab));
}

COptionsPage* CPSOptions::ActivePage() const {
    return static_cast<COptionsPage*>(m_pTabs->currentWidget());
}

// The index is read back because OnTabChanged may have returned to the old page during the call.
// An index out of range gives false too; the current tab gives true with no check.
bool CPSOptions::SetActivePage(int tab) {
    m_pTabs->setCurrentIndex(tab);
    return m_pTabs->currentIndex() == tab;
}

// Qt has already switched when this runs. Going from tab 0 to tab 2, it shows 0 again, checks it,
// and then shows 2 if the values pass; otherwise 0 stays, and so does m_pShownPage.
void CPSOptions::OnTabChanged(int tab) {
    // The switches made below emit currentChanged again; the flag keeps those nested calls from
    // starting another check.
    if (m_bRestoringTab) {
        return;
    }
    COptionsPage* chosen = PageAt(tab);
    COptionsPage* left = m_pShownPage;
    if (left != nullptr && left != chosen) {
        // The page being left is shown again while its values are checked, so that a
        // message and the focus land on it; it stays when a value fails.
        m_bRestoringTab = true;
        m_pTabs->setCurrentWidget(left);
        const bool valid = left->UpdateData(true);
        if (valid) {
            m_pTabs->setCurrentWidget(chosen);
        }
        m_bRestoringTab = false;
        if (!valid) {
            return;
        }
    }
    m_pShownPage = chosen;
}

void CPSOptions::UpdateApplyButton() {
    bool modified = false;
    for (int tab = 0; tab < PageCount(); ++tab) {
        modified = modified || PageAt(tab)->IsModified();
    }
    m_pApply->setEnabled(modified);
}

void CPSOptions::OnHelp() {
    m_ui.ShowHelp(ActivePage()->HelpTopic());
}

// Only a plain F1 is taken; F1 with a modifier and other keys, Escape among them, go on to
// QDialog.
void CPSOptions::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowControlHelp(focusWidget(), *this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int RunOptionsSheet(CSettings& settings, IUiServices& ui, bool bRasAvailable, QWidget* parent,
                    CPSOptions::PageFactory makeRemoteAccessPage) {
    // The sheet is a local object, so its pages and any uncommitted values vanish on return; exec
    // gives back the code passed to done.
    CPSOptions sheet(settings, ui, bRasAvailable, parent, IDS_OPTIONS_CAPTION, 0,
                     std::move(makeRemoteAccessPage));
    return sheet.exec();
}
