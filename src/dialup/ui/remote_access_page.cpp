// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ui/remote_access_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <cerrno>
#include <vector>

#include "dialup/ui/login_dlg.h"
#include "dialup/ui/remote_access_texts.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/protocol_text.h"
#include "settings/settings.h"

namespace {

// Shows and edits the dial-up options: monitoring, dialling, the interval and the phone-book
// entry. The page works on copies of the settings; DoDataExchange moves values between these and
// the controls, and Commit writes them back. The entry list comes from the link and is rebuilt
// after a good exchange, after "new entry" and when the user returns from the editor. The login is
// the exception, as OnLogOnAs writes it straight to the settings.
constexpr unsigned HELP_TOPIC = 10006;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_RAS_MONITOR, 6001},        SControlHelp{IDC_RAS_DIAL_IN, 6002},
    SControlHelp{IDC_RAS_ASK_DISCONNECT, 6003}, SControlHelp{IDC_RAS_INTERVAL, 6004},
    SControlHelp{IDC_RAS_ENTRIES, 6005},        SControlHelp{IDC_RAS_NEW_ENTRY, 6006},
    SControlHelp{IDC_RAS_EDIT_ENTRY, 6007},     SControlHelp{IDC_RAS_LOG_ON_AS, 6008},
};

}  // namespace

// `settings` and `link` are kept by reference and must outlive the page. The option members are
// copies, so edits reach the settings only through Commit.
CPPOpt6::CPPOpt6(CSettings& settings, IUiServices& ui, IRasLink& link)
    : COptionsPage(IDD_OPT_REMOTE_ACCESS, IDS_RAS_CAPTION, HELP_TOPIC, ui),
      m_strService(settings.m_strServiceName),
      m_bAskDisconnect(settings.m_bAskDisconnect),
      m_bDialIn(settings.m_bDialIn),
      m_bMonitor(settings.m_bMonitor),
      m_nInterval(settings.m_dwDialUpInterval),
      m_settings(settings),
      m_link(link) {
    // Has to come first: EnableControls uses the control pointers that are set here.
    BuildControls();
    FinishConstruction();
    EnableControls();
}

void CPPOpt6::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* optionsGroup = new QGroupBox(RemoteAccessText(IDS_RAS_GROUP_OPTIONS));
    auto* options = new QVBoxLayout(optionsGroup);
    m_btnMonitor = AddCheck(*options, IDS_RAS_MONITOR, IDC_RAS_MONITOR);
    m_btnDialIn = AddCheck(*options, IDS_RAS_DIAL_IN, IDC_RAS_DIAL_IN);
    m_btnAskDisconnect = AddCheck(*options, IDS_RAS_ASK_DISCONNECT, IDC_RAS_ASK_DISCONNECT);
    top->addWidget(optionsGroup);

    auto* intervalGroup = new QGroupBox(RemoteAccessText(IDS_RAS_GROUP_INTERVAL));
    auto* interval = new QHBoxLayout(intervalGroup);
    m_editInterval = NewEdit(IDC_RAS_INTERVAL);
    // Room for seven digits in the current font, plus 12 pixels for the frame and margins.
    m_editInterval->setFixedWidth(
        m_editInterval->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    interval->addWidget(m_editInterval);
    interval->addWidget(new QLabel(RemoteAccessText(IDS_RAS_MINUTES)));
    interval->addStretch();
    top->addWidget(intervalGroup);

    QGroupBox* serviceGroup = AddGroup(*layout, IDS_RAS_GROUP_SERVICE);
    auto* service = new QGridLayout(serviceGroup);
    m_comboEntries = new QComboBox;
    m_comboEntries->setObjectName(ControlName(IDC_RAS_ENTRIES));
    service->addWidget(m_comboEntries, 0, 0, 1, 3);
    QPushButton* newEntry = NewButton(IDS_RAS_NEW_ENTRY, IDC_RAS_NEW_ENTRY);
    QPushButton* editEntry = NewButton(IDS_RAS_EDIT_ENTRY, IDC_RAS_EDIT_ENTRY);
    QPushButton* logOnAs = NewButton(IDS_RAS_LOG_ON_AS, IDC_RAS_LOG_ON_AS);
    service->addWidget(newEntry, 1, 0);
    service->addWidget(editEntry, 1, 1);
    service->addWidget(logOnAs, 1, 2);
    layout->addStretch();

    // clicked fires for the user's actions, not for setChecked. Code that ticks these boxes has to
    // call EnableControls itself, as showEvent does.
    connect(m_btnMonitor, &QCheckBox::clicked, this, &CPPOpt6::EnableControls);
    connect(m_btnDialIn, &QCheckBox::clicked, this, &CPPOpt6::EnableControls);
    connect(newEntry, &QPushButton::clicked, this, &CPPOpt6::OnNewEntry);
    connect(editEntry, &QPushButton::clicked, this, &CPPOpt6::OnEditEntry);
    connect(logOnAs, &QPushButton::clicked, this, &CPPOpt6::OnLogOnAs);
}

// Runs in both directions: saving reads the controls into the members, loading shows the members
// in the controls.
void CPPOpt6::DoDataExchange(CDataExchange& dx) {
    if (dx.SaveAndValidate()) {
        // Without a selection the index is -1 and an empty name is saved.
        m_strService = m_comboEntries->currentIndex() >= 0
                           ? m_comboEntries->currentText().toStdString()
                           : std::string();
    } else if (const int prefixed = m_comboEntries->findText(QString::fromStdString(m_strService),
                                                             Qt::MatchStartsWith);
               prefixed >= 0) {
        // Selecting the stored entry while loading is not the user's choice, so the combo box must
        // not signal it.
        const QSignalBlocker quiet(m_comboEntries);
        m_comboEntries->setCurrentIndex(prefixed);
    }
    dx.Check(IDC_RAS_ASK_DISCONNECT, m_bAskDisconnect);
    dx.Check(IDC_RAS_DIAL_IN, m_bDialIn);
    dx.Check(IDC_RAS_MONITOR, m_bMonitor);
    dx.Unsigned(IDC_RAS_INTERVAL, m_nInterval);
    // A failed exchange leaves the list and its selection alone. After a good save m_strService
    // already holds the chosen name, so the rebuilt list selects the same entry again.
    if (!dx.Failed()) {
        FillEntries();
    }
}

void CPPOpt6::Commit() {
    m_settings.m_bAskDisconnect = m_bAskDisconnect;
    m_settings.m_bMonitor = m_bMonitor;
    m_settings.m_dwDialUpInterval = m_nInterval;
    m_settings.m_bDialIn = m_bDialIn;
    m_settings.m_strServiceName = m_strService;
}

std::span<const SControlHelp> CPPOpt6::ControlHelpTable() const {
    return CONTROL_HELP;
}

void CPPOpt6::FillEntries() {
    // Filling is no choice of the user's: the page stays unmodified.
    const QSignalBlocker quiet(m_comboEntries);
    m_comboEntries->clear();
    std::vector<std::string> names;
    // On an error the list simply stays empty, and the search below then finds nothing.
    if (m_link.EnumEntries(names) == 0) {
        for (const std::string& name : names) {
            AddSortedEntry(QString::fromStdString(name));
        }
    }
    // MatchFixedString compares the whole text without regard to case, so a stored "office"
    // selects "Office". If nothing matches, findText returns -1, which clears the selection.
    m_comboEntries->setCurrentIndex(
        m_comboEntries->findText(QString::fromStdString(m_strService), Qt::MatchFixedString));
}

// Relies on the list being sorted already, which holds because FillEntries clears it and adds each
// name through here.
void CPPOpt6::AddSortedEntry(const QString& name) {
    int at = 0;
    while (at < m_comboEntries->count() &&
           m_comboEntries->itemText(at).compare(name, Qt::CaseInsensitive) <= 0) {
        ++at;
    }
    m_comboEntries->insertItem(at, name);
}

void CPPOpt6::EnableControls() {
    const bool bMonitor = m_btnMonitor->isChecked();
    // A disabled box keeps its tick, so the dial-in box alone is not enough: with monitoring off
    // and dial-in still ticked, the dependent controls must be off.
    const bool bDial = bMonitor && m_btnDialIn->isChecked();
    m_btnDialIn->setEnabled(bMonitor);
    m_btnAskDisconnect->setEnabled(bDial);
    m_editInterval->setEnabled(bDial);
    m_comboEntries->setEnabled(bDial);
}

void CPPOpt6::showEvent(QShowEvent* event) {
    // Brings the enabled states in line with ticks that were set by code while the page was
    // hidden.
    EnableControls();
    COptionsPage::showEvent(event);
}

bool CPPOpt6::event(QEvent* event) {
    // The editor runs beside the program, so a new entry may exist only once the user comes back
    // to this window. Qt passes WindowActivate on to child widgets, which is how the page gets it.
    // The flag limits this to one refill for each successful start.
    if (event->type() == QEvent::WindowActivate && m_bRefillOnReturn) {
        m_bRefillOnReturn = false;
        FillEntries();
    }
    return COptionsPage::event(event);
}

void CPPOpt6::OnNewEntry() {
    const DWORD result = m_link.CreateEntry();
    ReportEditorStart(result);
    // Lists what the service has now; an entry still being typed in the editor is picked up by the
    // later refill.
    FillEntries();
    // An editor that did not start can add nothing, so any refill still pending is cancelled too.
    m_bRefillOnReturn = result == 0;
}

void CPPOpt6::OnEditEntry() {
    // With nothing selected there is no name to look up, and the button does nothing.
    if (m_comboEntries->currentIndex() < 0) {
        return;
    }
    ReportEditorStart(m_link.EditEntry(m_comboEntries->currentText().toStdString()));
}

void CPPOpt6::OnLogOnAs() {
    // The dialog edits its own copies, so both early returns below leave the stored login
    // unchanged.
    CLoginDlg dialog(window(), m_settings.m_strLogin, m_settings.m_strDialUpPassword);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Checked after the dialog has closed: a refusal drops the typed user name along with the
    // password, and the user has to open the dialog again.
    if (HasControlCharacter(dialog.m_strPassword)) {
        m_ui.MessageBox(LoadString(IDS_ERR_LINE_BREAK), MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    // Kept at once, whatever becomes of the sheet; the next profile write stores them.
    m_settings.m_strLogin = dialog.m_strUser;
    m_settings.m_strDialUpPassword = dialog.m_strPassword;
}

void CPPOpt6::ReportEditorStart(DWORD result) {
    if (result == 0) {
        return;
    }
    // ENOENT alone means that the editor is not installed. Everything else, RAS_ERROR_NO_ENTRY and
    // RAS_ERROR_UNAVAILABLE included, gets the general text.
    const UINT text =
        result == static_cast<DWORD>(ENOENT) ? IDS_RAS_NO_EDITOR : IDS_RAS_EDITOR_FAILED;
    m_ui.MessageBox(RemoteAccessText(text).toStdString(), MB_OK | MB_ICONEXCLAMATION, 0);
}

CPSOptions::PageFactory RemoteAccessPageFactory(IRasLink& link) {
    // Captures the link by reference, so it must outlive both the factory and the pages made with
    // it. Settings and UI services are supplied anew at each call.
    return [&link](CSettings& settings, IUiServices& ui) -> std::unique_ptr<COptionsPage> {
        return std::make_unique<CPPOpt6>(settings, ui, link);
    };
}
