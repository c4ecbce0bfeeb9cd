// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/notify_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"
#include "settings/ui/option_texts.h"

namespace {

// Edits the sound, beep, message box and desktop notification settings on copies taken by the
// constructor, which reach CSettings only in Commit. DoDataExchange links each copy with its
// control in both directions. Play and Browse work on the copy of the file name, so a file can be
// chosen and heard before anything is committed.
constexpr unsigned HELP_TOPIC = 10003;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_NOT_WAVE_FILE, 3002}, SControlHelp{IDC_NOT_BEEP, 3004},
    SControlHelp{IDC_NOT_PLAY_WAVE, 3001}, SControlHelp{IDC_NOT_MESSAGE_BOX, 3005},
    SControlHelp{IDC_NOT_BROWSE, 504},     SControlHelp{IDC_NOT_DESKTOP, 3006},
};

}  // namespace

CPPOpt3::CPPOpt3(CSettings& settings, IUiServices& ui)
    : COptionsPage(IDD_OPT_NOTIFY, IDS_NOT_CAPTION, HELP_TOPIC, ui),
      m_strWaveFilename(settings.m_strWaveFilename),
      m_bSpeakerBeep(settings.m_bSpeakerBeep),
      m_bPlayWave(settings.m_bPlayWave),
      m_bMessageBox(settings.m_bMessageBox),
      m_bDesktopNotification(settings.m_bDesktopNotification),
      m_settings(settings) {
    auto* layout = new QVBoxLayout(this);

    auto* sound = new QVBoxLayout(AddGroup(*layout, IDS_NOT_GROUP_SOUND));
    auto* playRow = new QHBoxLayout;
    // AddCheck is handed a vertical layout wherever this page uses it, so the check box gets one
    // of its own to stand in the same row as Play.
    auto* playWave = new QVBoxLayout;
    AddCheck(*playWave, IDS_NOT_PLAY_WAVE, IDC_NOT_PLAY_WAVE);
    playRow->addLayout(playWave);
    // Pushes Play to the right end of the row, away from the check box.
    playRow->addStretch();
    QPushButton* play = NewButton(IDS_NOT_PLAY, IDC_NOT_PLAY);
    playRow->addWidget(play);
    sound->addLayout(playRow);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(NewEdit(IDC_NOT_WAVE_FILE));
    QPushButton* browse = NewButton(IDS_NOT_BROWSE, IDC_NOT_BROWSE);
    fileRow->addWidget(browse);
    sound->addLayout(fileRow);

    auto* other = new QVBoxLayout(AddGroup(*layout, IDS_NOT_GROUP_UNDER_EQUIPPED));
    AddCheck(*other, IDS_NOT_BEEP, IDC_NOT_BEEP);
    AddCheck(*other, IDS_NOT_MESSAGE_BOX, IDC_NOT_MESSAGE_BOX);
    AddCheck(*other, IDS_NOT_DESKTOP, IDC_NOT_DESKTOP);
    layout->addStretch();

    connect(play, &QPushButton::clicked, this, &CPPOpt3::OnPlay);
    connect(browse, &QPushButton::clicked, this, &CPPOpt3::OnBrowse);
    FinishConstruction();
}

// None of these calls can fail, so any file name is accepted here; one that cannot be played shows
// up only when it is played.
void CPPOpt3::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_NOT_WAVE_FILE, m_strWaveFilename);
    dx.Check(IDC_NOT_BEEP, m_bSpeakerBeep);
    dx.Check(IDC_NOT_PLAY_WAVE, m_bPlayWave);
    dx.Check(IDC_NOT_MESSAGE_BOX, m_bMessageBox);
    dx.Check(IDC_NOT_DESKTOP, m_bDesktopNotification);
}

// Does not read the controls: the fields must already have been brought up to date by a saving
// exchange.
void CPPOpt3::Commit() {
    m_settings.m_strWaveFilename = m_strWaveFilename;
    m_settings.m_bSpeakerBeep = m_bSpeakerBeep;
    m_settings.m_bPlayWave = m_bPlayWave;
    m_settings.m_bMessageBox = m_bMessageBox;
    m_settings.m_bDesktopNotification = m_bDesktopNotification;
}

std::span<const SControlHelp> CPPOpt3::ControlHelpTable() const {
    // The array has static storage, so the returned span does not dangle.
    return CONTROL_HELP;
}

void CPPOpt3::OnPlay() {
    // Reads the controls first, so that the name now in the edit box is played and not the one
    // from the last exchange. This updates the page's fields only; the settings keep their old
    // values.
    if (!UpdateData(true)) {
        return;
    }
    if (!m_ui.PlayWave(m_strWaveFilename, true)) {
        m_ui.MessageBox(LoadString(IDS_ERR_PLAY_SOUND), MB_OK | MB_ICONEXCLAMATION, 0);
    }
}

// The result is later handed to PlayWave as a file name and not run as a command, hence PLAIN_FILE
// where the mail reader page asks for command forms.
void CPPOpt3::OnBrowse() {
    BrowseInto(m_strWaveFilename,
               FileRequest(IDS_NOT_BROWSE_TITLE, IDS_NOT_FILTER_NAME, IDS_NOT_FILTER_PATTERN),
               EPathUse::PLAIN_FILE);
}
