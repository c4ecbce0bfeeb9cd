// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/pop3_server_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "settings/setting_descriptor.h"
#include "settings/settings.h"
#include "settings/ui/oauth_sign_in_control.h"
#include "settings/ui/option_texts.h"

namespace {

constexpr unsigned HELP_TOPIC = 10001;
constexpr int PORT_MAX = 65535;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_POP_LOGIN, 1001},
    SControlHelp{IDC_POP_PASSWORD, 1002},
    SControlHelp{IDC_POP_SERVER, 1003},
    SControlHelp{IDC_POP_SAVE_PASSWORD, 1006},
    SControlHelp{IDC_POP_ASK_ALWAYS, 1004},
    SControlHelp{IDC_POP_ASK_AT_STARTUP, 1005},
    SControlHelp{IDC_POP_SECURITY, 1007},
    SControlHelp{IDC_POP_PORT, 1008},
    SControlHelp{IDC_POP_CA_FILE, 1009},
    SControlHelp{IDC_POP_CA_BROWSE, 504},
    SControlHelp{IDC_POP_PASSWORD_STORE, 1010},
    SControlHelp{IDC_POP_AUTHENTICATION, 1011},
    SControlHelp{IDC_POP_SIGN_IN, SIGN_IN_HELP_TOPIC},
};

// The entries of the "Keep passwords in" box, in the order of IDS_POP_STORE_*.
constexpr std::array PASSWORD_STORES = {PASSWORD_STORE_KEYRING, PASSWORD_STORE_FILE};

// The choices of "Authentication", "auto" first.
std::span<const char* const> Authentications() {
    return FindSetting(SECTION_POP, "Authentication")->choices;
}

int AuthenticationIndex(const std::string& value) {
    const auto choices = Authentications();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (value == choices[i]) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// What the box shows for a choice: the mechanism's own name.
QString AuthenticationText(std::size_t index) {
    if (index == 0) {
        return OptionText(IDS_POP_AUTH_AUTO);
    }
    const QString name = QString::fromLatin1(Authentications()[index]).toUpper();
    return name == QStringLiteral("USER") ? QStringLiteral("USER/PASS") : name;
}

void AddLabelled(QGridLayout& grid, int row, UINT nIDLabel, QWidget* control) {
    auto* label = new QLabel(OptionText(nIDLabel));
    label->setBuddy(control);
    grid.addWidget(label, row, 0);
    grid.addWidget(control, row, 1);
}

}  // namespace

CPPOpt2::CPPOpt2(CSettings& settings, IUiServices& ui)
    : COptionsPage(IDD_OPT_POP3, IDS_POP_CAPTION, HELP_TOPIC, ui),
      m_strLogin(settings.m_strUserName),
      m_strPassword(settings.m_strPassword),
      m_strServerName(settings.m_strServerName),
      m_nSecurity(std::clamp(settings.m_nSecurity, SECURITY_NONE, SECURITY_TLS)),
      m_nPort(std::clamp(settings.m_nPort, 0, PORT_MAX)),
      m_strCaFile(settings.m_strCaFile),
      m_bAskAlways(settings.m_bAlwaysAskPassword),
      m_bAskAtStartup(settings.m_bAskPasswordAtStartup),
      m_bSavePassword(settings.m_bSavePassword),
      m_nPasswordStore(settings.m_strPasswordStore == PASSWORD_STORE_KEYRING ? 0 : 1),
      m_nAuthentication(AuthenticationIndex(settings.m_strAuthentication)),
      m_settings(settings) {
    auto* layout = new QVBoxLayout(this);

    auto* server = new QGridLayout(AddGroup(*layout, IDS_POP_GROUP_SERVER));
    AddEdit(*server, 0, IDS_POP_LOGIN, IDC_POP_LOGIN);
    AddEdit(*server, 1, IDS_POP_PASSWORD, IDC_POP_PASSWORD)->setEchoMode(QLineEdit::Password);
    AddEdit(*server, 2, IDS_POP_SERVER, IDC_POP_SERVER);

    auto* security = new QComboBox;
    security->setObjectName(ControlName(IDC_POP_SECURITY));
    for (UINT id : {IDS_POP_SECURITY_NONE, IDS_POP_SECURITY_STLS, IDS_POP_SECURITY_TLS}) {
        security->addItem(OptionText(id));
    }
    AddLabelled(*server, 3, IDS_POP_SECURITY, security);

    auto* port = new QSpinBox;
    port->setObjectName(ControlName(IDC_POP_PORT));
    port->setRange(0, PORT_MAX);
    port->setSpecialValueText(OptionText(IDS_POP_PORT_DEFAULT));
    AddLabelled(*server, 4, IDS_POP_PORT, port);

    auto* caRow = new QHBoxLayout;
    QLineEdit* caFile = NewEdit(IDC_POP_CA_FILE);
    QPushButton* caBrowse = NewButton(IDS_POP_CA_BROWSE, IDC_POP_CA_BROWSE);
    caRow->addWidget(caFile);
    caRow->addWidget(caBrowse);
    auto* caLabel = new QLabel(OptionText(IDS_POP_CA_FILE));
    caLabel->setBuddy(caFile);
    server->addWidget(caLabel, 5, 0);
    server->addLayout(caRow, 5, 1);

    auto* authentication = new QComboBox;
    authentication->setObjectName(ControlName(IDC_POP_AUTHENTICATION));
    for (std::size_t i = 0; i < Authentications().size(); ++i) {
        authentication->addItem(AuthenticationText(i));
    }
    AddLabelled(*server, 6, IDS_POP_AUTHENTICATION, authentication);
    // The sign-in takes the names as they stand in the fields, committed or not.
    server->addWidget(
        new COAuthSignInControl(
            settings, ui,
            [this] {
                UpdateData(true);
                return COAuthSignInControl::SAccountFields{m_strLogin, m_strServerName};
            }),
        7, 1);

    auto* password = new QVBoxLayout(AddGroup(*layout, IDS_POP_GROUP_PASSWORD));
    AddCheck(*password, IDS_POP_ASK_ALWAYS, IDC_POP_ASK_ALWAYS);
    AddCheck(*password, IDS_POP_ASK_AT_STARTUP, IDC_POP_ASK_AT_STARTUP);
    AddCheck(*password, IDS_POP_SAVE_PASSWORD, IDC_POP_SAVE_PASSWORD);
    auto* store = new QComboBox;
    store->setObjectName(ControlName(IDC_POP_PASSWORD_STORE));
    for (UINT id : {IDS_POP_STORE_KEYRING, IDS_POP_STORE_FILE}) {
        store->addItem(OptionText(id));
    }
    auto* storeRow = new QHBoxLayout;
    auto* storeLabel = new QLabel(OptionText(IDS_POP_PASSWORD_STORE));
    storeLabel->setBuddy(store);
    storeRow->addWidget(storeLabel);
    storeRow->addWidget(store, 1);
    password->addLayout(storeRow);
    layout->addStretch();

    connect(caBrowse, &QPushButton::clicked, this, &CPPOpt2::OnBrowseCaFile);
    FinishConstruction();
}

void CPPOpt2::DoDataExchange(CDataExchange& dx) {
    dx.ProtocolText(IDC_POP_LOGIN, m_strLogin);
    dx.ProtocolText(IDC_POP_PASSWORD, m_strPassword);
    dx.ProtocolText(IDC_POP_SERVER, m_strServerName);
    dx.Choice(IDC_POP_SECURITY, m_nSecurity);
    dx.Number(IDC_POP_PORT, m_nPort);
    dx.Text(IDC_POP_CA_FILE, m_strCaFile);
    dx.Check(IDC_POP_ASK_ALWAYS, m_bAskAlways);
    dx.Check(IDC_POP_ASK_AT_STARTUP, m_bAskAtStartup);
    dx.Check(IDC_POP_SAVE_PASSWORD, m_bSavePassword);
    dx.Choice(IDC_POP_PASSWORD_STORE, m_nPasswordStore);
    dx.Choice(IDC_POP_AUTHENTICATION, m_nAuthentication);
}

void CPPOpt2::Commit() {
    m_settings.m_strUserName = m_strLogin;
    m_settings.m_strPassword = m_strPassword;
    m_settings.m_strServerName = m_strServerName;
    m_settings.m_nSecurity = m_nSecurity;
    m_settings.m_nPort = m_nPort;
    m_settings.m_strCaFile = m_strCaFile;
    m_settings.m_bAlwaysAskPassword = m_bAskAlways;
    m_settings.m_bAskPasswordAtStartup = m_bAskAtStartup;
    m_settings.m_bSavePassword = m_bSavePassword;
    m_settings.m_strPasswordStore =
        PASSWORD_STORES.at(static_cast<std::size_t>(std::clamp(m_nPasswordStore, 0, 1)));
    const auto choices = Authentications();
    m_settings.m_strAuthentication = choices[static_cast<std::size_t>(
        std::clamp(m_nAuthentication, 0, static_cast<int>(choices.size()) - 1))];
}

std::span<const SControlHelp> CPPOpt2::ControlHelpTable() const {
    return CONTROL_HELP;
}

void CPPOpt2::OnBrowseCaFile() {
    SFileDialogRequest request =
        FileRequest(IDS_POP_CA_BROWSE_TITLE, IDS_POP_CA_FILTER_NAME, IDS_POP_CA_FILTER_PATTERN);
    request.filters.push_back({OptionText(IDS_DLG_ALL_FILES_NAME).toStdString(),
                               OptionText(IDS_DLG_ALL_FILES_PATTERN).toStdString()});
    BrowseInto(m_strCaFile, request, EPathUse::PLAIN_FILE);
}
