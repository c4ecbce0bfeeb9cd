// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/mail_reader_page.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "platform/mail_programs.h"
#include "platform/ui/dialog_controls.h"
#include "res/dialog_ids.h"
#include "settings/settings.h"
#include "settings/ui/option_texts.h"

namespace {

// Edits the command line of the external mail reader and the program to spawn, on copies of the
// settings, so that CSettings changes only in Commit. The constructor fills the copies and builds
// the controls, and DoDataExchange ties each copy to its control by id, in either direction. The
// Browse handlers put their choice into a copy as well, so it too waits for Commit.
constexpr unsigned HELP_TOPIC = 10005;

constexpr std::array CONTROL_HELP = {
    SControlHelp{IDC_RDR_READER, 5001},        SControlHelp{IDC_RDR_BROWSE_READER, 504},
    SControlHelp{IDC_RDR_BROWSE_PROGRAM, 504}, SControlHelp{IDC_RDR_SPAWN, 5002},
    SControlHelp{IDC_RDR_NOT_FIRST, 5003},
};

}  // namespace

CPPOpt5::CPPOpt5(CSettings& settings, IUiServices& ui)
    : COptionsPage(IDD_OPT_MAIL_READER, IDS_RDR_CAPTION, HELP_TOPIC, ui),
      m_strReader(settings.m_strExternalMailReader),
      m_strProgram(settings.m_strSpawnProgramFilename),
      m_bSpawnProgram(settings.m_bSpawnProgram),
      m_bNotOnFirstTransfer(settings.m_bSpawnNotOnFirstTransfer),
      m_settings(settings) {
    auto* layout = new QVBoxLayout(this);

    auto* reader = new QHBoxLayout(AddGroup(*layout, IDS_RDR_GROUP_READER));
    reader->addWidget(NewEdit(IDC_RDR_READER));
    QPushButton* browseReader = NewButton(IDS_RDR_BROWSE_READER, IDC_RDR_BROWSE_READER);
    reader->addWidget(browseReader);

    auto* paging = new QVBoxLayout(AddGroup(*layout, IDS_RDR_GROUP_PAGING));
    AddCheck(*paging, IDS_RDR_SPAWN, IDC_RDR_SPAWN);
    AddCheck(*paging, IDS_RDR_NOT_FIRST, IDC_RDR_NOT_FIRST);
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(NewEdit(IDC_RDR_PROGRAM));
    QPushButton* browseProgram = NewButton(IDS_RDR_BROWSE_PROGRAM, IDC_RDR_BROWSE_PROGRAM);
    programRow->addWidget(browseProgram);
    paging->addLayout(programRow);
    // Takes up the spare height, so that the groups stay together at the top of the page.
    layout->addStretch();

    connect(browseReader, &QPushButton::clicked, this, &CPPOpt5::OnBrowseReader);
    connect(browseProgram, &QPushButton::clicked, this, &CPPOpt5::OnBrowseProgram);
    // Comes last, when the controls exist under their ids and their signals are connected.
    FinishConstruction();
}

// Text and Check never call Fail, so nothing entered on this page is refused. A new setting needs
// a line here as well as in the constructor and in Commit.
void CPPOpt5::DoDataExchange(CDataExchange& dx) {
    dx.Text(IDC_RDR_READER, m_strReader);
    dx.Text(IDC_RDR_PROGRAM, m_strProgram);
    dx.Check(IDC_RDR_SPAWN, m_bSpawnProgram);
    dx.Check(IDC_RDR_NOT_FIRST, m_bNotOnFirstTransfer);
}

// Takes the fields as they stand without looking at the controls, so a saving exchange has to come
// first or the latest input is missed.
void CPPOpt5::Commit() {
    m_settings.m_strExternalMailReader = m_strReader;
    m_settings.m_strSpawnProgramFilename = m_strProgram;
    m_settings.m_bSpawnProgram = m_bSpawnProgram;
    m_settings.m_bSpawnNotOnFirstTransfer = m_bNotOnFirstTransfer;
}

std::span<const SControlHelp> CPPOpt5::ControlHelpTable() const {
    // The span refers to the constexpr array at namespace scope, so it stays valid after the
    // return.
    return CONTROL_HELP;
}

// Serves both Browse buttons, whose requests differ only in the title.
SFileDialogRequest CPPOpt5::ProgramRequest(UINT nIDTitle) {
    SFileDialogRequest request = FileRequest(nIDTitle, IDS_RDR_FILTER_NAME, IDS_RDR_FILTER_PATTERN);
    request.bExecutablesOnly = true;
    return request;
}

void CPPOpt5::OnBrowseReader() {
    const std::vector<SMailProgram> programs = InstalledMailPrograms();
    // With no mail program installed the menu would hold nothing but the entry for other files, so
    // the file dialog opens directly.
    if (programs.empty()) {
        BrowseInto(m_strReader, ProgramRequest(IDS_RDR_BROWSE_READER_TITLE),
                   EPathUse::COMMAND_LINE);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mailPrograms"));
    for (const SMailProgram& program : programs) {
        // The entry shows the program's name and carries its command as data, so the chosen action
        // is enough to fill the field later.
        menu.addAction(QString::fromStdString(program.strName))
            ->setData(QString::fromStdString(program.strCommand));
    }
    menu.addSeparator();
    QAction* other = menu.addAction(TableText(IDS_RDR_OTHER));
    auto* button = FindControl<QPushButton>(*this, IDC_RDR_BROWSE_READER);
    // Waits until the menu closes. It opens at the button's lower left corner, which for a button
    // 30 pixels high is its own point (0, 30), or at the mouse pointer if the button is not found.
    const QAction* chosen = menu.exec(
        button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    // The menu was closed without a choice, so the fields stay as they are.
    if (chosen == nullptr) {
        return;
    }
    if (chosen == other) {
        BrowseInto(m_strReader, ProgramRequest(IDS_RDR_BROWSE_READER_TITLE),
                   EPathUse::COMMAND_LINE);
        return;
    }
    // Brings what was typed on the page into the fields first, because the UpdateData(false) below
    // shows the fields again and would wipe out unsaved input. The new command is assigned after
    // this call, or the box's old text would replace it.
    if (!UpdateData(true)) {
        return;
    }
    m_strReader = chosen->data().toString().toStdString();
    SetModified(true);
    UpdateData(false);
}

// Goes straight to the file dialog, with no menu of installed programs.
void CPPOpt5::OnBrowseProgram() {
    BrowseInto(m_strProgram, ProgramRequest(IDS_RDR_BROWSE_PROGRAM_TITLE),
               EPathUse::COMMAND_TEMPLATE);
}
