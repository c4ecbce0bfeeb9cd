// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/other_settings_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "mail/mail_log.h"
#include "res/dialog_ids.h"
#include "settings/autostart_entry.h"
#include "settings/settings.h"

namespace {

constexpr unsigned HELP_TOPIC = 10004;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_OTH_BROWSE, 504},
    SControlHelp{IDC_OTH_LOG_FILE, 4002},
    SControlHelp{IDC_OTH_LOGGING, 4001},
    SControlHelp{IDC_OTH_ERROR_BOX, 4005},
};

}  // namespace

CPPOpt4::CPPOpt4(CSettings& settings, IUiServices& ui)
    : COptionsPage(IDD_OPT_OTHER, IDS_OTH_CAPTION, HELP_TOPIC, ui),
      m_strLogFilename(settings.m_strLogFilename),
      m_bLogging(settings.m_bLogging),
      m_bMessageBoxOnErrors(settings.m_bMessageBoxOnErrors),
      m_bVerbose(settings.m_bVerbose),
      m_bCloseToTray(settings.m_bCloseToTray),
      m_bStartAtLogin(IsAutostartOn(AutostartEntryPath(settings.Profile()))),
      m_settings(settings) {
    auto* layout = new QVBoxLayout(this);

    auto* logging = new QVBoxLayout(AddGroup(*layout, IDS_OTH_GROUP_LOGGING));
    auto* checks = new QHBoxLayout;
    auto* checkColumn = new QVBoxLayout;
    AddCheck(*checkColumn, IDS_OTH_LOGGING, IDC_OTH_LOGGING);
    AddCheck(*checkColumn, IDS_OTH_VERBOSE, IDC_OTH_VERBOSE);
    checks->addLayout(checkColumn);
    checks->addStretch();
    QPushButton* reset = NewButton(IDS_OTH_RESET_LOG, IDC_OTH_RESET_LOG);
    checks->addWidget(reset);
    logging->addLayout(checks);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(NewEdit(IDC_OTH_LOG_FILE));
    QPushButton* browse = NewButton(IDS_OTH_BROWSE, IDC_OTH_BROWSE);
    fileRow->addWidget(browse);
    logging->addLayout(fileRow);

    auto* uiGroup = new QVBoxLayout(AddGroup(*layout, IDS_OTH_GROUP_UI));
    AddCheck(*uiGroup, IDS_OTH_ERROR_BOX, IDC_OTH_ERROR_BOX);
    AddCheck(*uiGroup, IDS_OTH_CLOSE_TO_TRAY, IDC_OTH_CLOSE_TO_TRAY);
    AddCheck(*uiGroup, IDS_OTH_AUTOSTART, IDC_OTH_AUTOSTART);
    layout->addStretch();

    connect(reset, &QPushButton::clicked, this, &CPPOpt4::OnResetLog);
    connect(browse, &QPushButton::clicked, this, &CPPOpt4::OnBrowse);
    FinishConstruction();
}

void CPPOpt4::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_OTH_LOG_FILE, m_strLogFilename);
    dx.Check(IDC_OTH_LOGGING, m_bLogging);
    dx.Check(IDC_OTH_ERROR_BOX, m_bMessageBoxOnErrors);
    dx.Check(IDC_OTH_VERBOSE, m_bVerbose);
    dx.Check(IDC_OTH_CLOSE_TO_TRAY, m_bCloseToTray);
    dx.Check(IDC_OTH_AUTOSTART, m_bStartAtLogin);
}

void CPPOpt4::Commit() {
    m_settings.m_strLogFilename = m_strLogFilename;
    m_settings.m_bLogging = m_bLogging;
    m_settings.m_bMessageBoxOnErrors = m_bMessageBoxOnErrors;
    m_settings.m_bVerbose = m_bVerbose;
    m_settings.m_bCloseToTray = m_bCloseToTray;
    const std::filesystem::path entry = AutostartEntryPath(m_settings.Profile());
    if (m_bStartAtLogin != IsAutostartOn(entry)) {
        if (m_bStartAtLogin) {
            WriteAutostartEntry(entry, AutostartProgram(), m_settings.Profile());
        } else {
            RemoveAutostartEntry(entry);
        }
    }
}

std::span<const SControlHelp> CPPOpt4::ControlHelpTable() const {
    return CONTROL_HELP;
}

void CPPOpt4::OnResetLog() {
    if (!UpdateData(true)) {
        return;
    }
    CMailLog::Reset(m_strLogFilename, m_ui);
}

void CPPOpt4::OnBrowse() {
    BrowseInto(m_strLogFilename,
               FileRequest(IDS_OTH_BROWSE_TITLE, IDS_OTH_FILTER_NAME, IDS_OTH_FILTER_PATTERN),
               EPathUse::PLAIN_FILE);
}
