// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/checking_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>
#include <cstdint>

#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "settings/settings.h"
#include "settings/ui/option_texts.h"

namespace {

constexpr unsigned HELP_TOPIC = 10002;
constexpr std::uint32_t SECONDS_PER_MINUTE = 60;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_CHK_ON_STARTUP, 2001}, SControlHelp{IDC_CHK_START_HIDDEN, 2002},
    SControlHelp{IDC_CHK_AUTO, 2003},       SControlHelp{IDC_CHK_MINUTES, 2004},
    SControlHelp{IDC_CHK_SECONDS, 2004},    SControlHelp{IDC_CHK_REMEMBER, 2005},
};

}  // namespace

CPPOpt1::CPPOpt1(CSettings& settings, IUiServices& ui)
    : COptionsPage(IDD_OPT_CHECKING, IDS_CHK_CAPTION, HELP_TOPIC, ui),
      m_bCheckOnStartup(settings.m_bCheckOnStartup),
      m_bAutoNotify(settings.m_bAutoNotify),
      m_nMinutes(static_cast<int>(settings.m_dwUpdateInterval / SECONDS_PER_MINUTE)),
      m_nSeconds(static_cast<int>(settings.m_dwUpdateInterval % SECONDS_PER_MINUTE)),
      m_bStartHidden(settings.m_bStartHidden),
      m_bRememberSeenMail(settings.m_bRememberSeenMail),
      m_settings(settings) {
    auto* layout = new QVBoxLayout(this);

    auto* startup = new QVBoxLayout(AddGroup(*layout, IDS_CHK_GROUP_STARTUP));
    AddCheck(*startup, IDS_CHK_ON_STARTUP, IDC_CHK_ON_STARTUP);
    AddCheck(*startup, IDS_CHK_START_HIDDEN, IDC_CHK_START_HIDDEN);

    auto* automatic = new QVBoxLayout(AddGroup(*layout, IDS_CHK_GROUP_AUTO));
    QCheckBox* autoCheck = AddCheck(*automatic, IDS_CHK_AUTO, IDC_CHK_AUTO);
    auto* line = new QHBoxLayout;
    QLineEdit* minutes = NewEdit(IDC_CHK_MINUTES);
    QLineEdit* seconds = NewEdit(IDC_CHK_SECONDS);
    // Room for a few digits, as the numbers are small.
    const int width = minutes->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    minutes->setFixedWidth(width);
    seconds->setFixedWidth(width);
    auto* every = new QLabel(OptionText(IDS_CHK_CHECK_EVERY));
    every->setBuddy(minutes);
    line->addWidget(every);
    line->addWidget(minutes);
    line->addWidget(new QLabel(OptionText(IDS_CHK_MINUTES_AND)));
    line->addWidget(seconds);
    line->addWidget(new QLabel(OptionText(IDS_CHK_SECONDS)));
    line->addStretch();
    automatic->addLayout(line);
    AddCheck(*automatic, IDS_CHK_REMEMBER, IDC_CHK_REMEMBER);
    m_pAutoOffNote = new QLabel(OptionText(IDS_CHK_AUTO_OFF));
    m_pAutoOffNote->setObjectName(QStringLiteral("autoOffNote"));
    m_pAutoOffNote->setTextFormat(Qt::PlainText);
    m_pAutoOffNote->setWordWrap(true);
    automatic->addWidget(m_pAutoOffNote);
    layout->addStretch();

    FinishConstruction();
    // Follows the box as the user changes it, from the value the page opened with.
    m_pAutoOffNote->setVisible(!m_bAutoNotify);
    connect(autoCheck, &QCheckBox::toggled, m_pAutoOffNote,
            [note = m_pAutoOffNote](bool bOn) { note->setVisible(!bOn); });
}

void CPPOpt1::DoDataExchange(CDataExchange& dx) {
    dx.Check(IDC_CHK_ON_STARTUP, m_bCheckOnStartup);
    dx.Check(IDC_CHK_AUTO, m_bAutoNotify);
    dx.Integer(IDC_CHK_MINUTES, m_nMinutes, 0, INTERVAL_MINUTES_MAX);
    dx.Integer(IDC_CHK_SECONDS, m_nSeconds, 0, INTERVAL_SECONDS_MAX);
    dx.Check(IDC_CHK_START_HIDDEN, m_bStartHidden);
    dx.Check(IDC_CHK_REMEMBER, m_bRememberSeenMail);
}

void CPPOpt1::Commit() {
    m_settings.m_bCheckOnStartup = m_bCheckOnStartup;
    m_settings.m_bAutoNotify = m_bAutoNotify;
    // Unchecked fields (a page never shown) hold the quotient and remainder of a 32-bit
    // interval, so the sum is computed wide and always fits again.
    const std::int64_t interval =
        static_cast<std::int64_t>(m_nMinutes) * SECONDS_PER_MINUTE + m_nSeconds;
    m_settings.m_dwUpdateInterval = static_cast<std::uint32_t>(interval);
    m_settings.m_bStartHidden = m_bStartHidden;
    m_settings.m_bRememberSeenMail = m_bRememberSeenMail;
}

std::span<const SControlHelp> CPPOpt1::ControlHelpTable() const {
    return CONTROL_HELP;
}
