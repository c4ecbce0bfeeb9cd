// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

// Builds the About box as a row: the application icon, when one is set, beside a column of labels
// that ends with the OK button. AboutProgramLine joins two table strings and the version for the
// first label. The home page label is the one with rich text, and the libraries label appears only
// when there is text for it.
constexpr int ICON_SIZE = 32;

}  // namespace

std::string AboutProgramLine(const std::string& version) {
    return LoadString(IDS_APP_NAME) + LoadString(IDS_ABOUT_PROGRAM_MIDDLE) + version;
}

CAboutDlg::CAboutDlg(const std::string& version, const std::string& libraries, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(TableText(IDS_ABOUT_CAPTION));
    auto* layout = new QHBoxLayout(this);

    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        auto* picture = new QLabel;
        picture->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));
        picture->setAlignment(Qt::AlignTop);
        layout->addWidget(picture);
    }

    auto* texts = new QVBoxLayout;
    auto* program = new QLabel(QString::fromStdString(AboutProgramLine(version)));
    program->setObjectName(ControlName(IDC_ABOUT_PROGRAM));
    // Plain text stops QLabel from guessing the format, so a "<" in the version shows as typed.
    program->setTextFormat(Qt::PlainText);
    texts->addWidget(program);
    auto* description = new QLabel(TableText(IDS_ABOUT_DESCRIPTION));
    description->setTextFormat(Qt::PlainText);
    texts->addWidget(description);
    auto* licence = new QLabel(TableText(IDS_ABOUT_LICENCE));
    licence->setObjectName(QStringLiteral("aboutLicence"));
    licence->setTextFormat(Qt::PlainText);
    licence->setWordWrap(true);
    texts->addWidget(licence);
    // The address goes into markup twice, as link target and as visible text, so its special
    // characters are escaped first.
    const QString address = QString::fromStdString(LoadString(IDS_URL_HOME)).toHtmlEscaped();
    auto* homePage = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    homePage->setObjectName(QStringLiteral("aboutHomePage"));
    homePage->setTextFormat(Qt::RichText);
    // A click is handed to the desktop's link handler, so no slot is needed here.
    homePage->setOpenExternalLinks(true);
    homePage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    texts->addWidget(homePage);
    if (!libraries.empty()) {
        QString line = TableText(IDS_ABOUT_LIBRARIES);
        // The table text marks the place with %s, which QString::arg does not fill, hence the
        // replacement.
        line.replace(QStringLiteral("%s"), QString::fromStdString(libraries));
        auto* built = new QLabel(line);
        built->setObjectName(QStringLiteral("aboutLibraries"));
        built->setTextFormat(Qt::PlainText);
        built->setWordWrap(true);
        texts->addWidget(built);
    }
    // Takes up the spare height, which keeps the button at the bottom.
    texts->addStretch();

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(TableText(IDS_DLG_OK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(ControlName(IDOK));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(buttons);
    // Only here do the column's labels and buttons get the dialog as their parent, which shows and
    // later deletes them.
    layout->addLayout(texts);
}
