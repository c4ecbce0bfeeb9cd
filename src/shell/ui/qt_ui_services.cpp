// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "mailbox/data_files.h"
#include "mailbox/ui/delete_dlg.h"
#include "mailbox/ui/quick_view_dlg.h"
#include "platform/desktop_notifier.h"
#include "platform/notification_sender.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "platform/ui/gui_thread_calls.h"
#include "platform/ui/wave_file.h"
#include "platform/ui/wave_player.h"
#include "res/string_ids.h"
#include "settings/private_folder.h"
#include "settings/ui/password_dlg.h"

namespace {

// Answers the program's requests for dialogs, sounds, help and desktop notifications, with the
// work done on the GUI thread whichever thread asks. Such a request wraps its work in OnGuiThread,
// which hands it to m_pCalls and returns either the work's result or the refusal given with it.
// The setters store their values directly, without that step, and the wrapped work reads them
// later. Dialogs take their owner from DialogParent, which gives none while the main window is out
// of sight.
QMessageBox::Icon IconOf(unsigned icon) {
    switch (icon) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::Warning;
    }
}

QStringList NameFilters(const std::vector<SFileFilter>& filters) {
    QStringList names;
    for (const SFileFilter& filter : filters) {
        // Qt reads the patterns from the parentheses: the name "Sounds" with the pattern "*.wav"
        // becomes "Sounds (*.wav)". Both values go into one arg() call, so a "%2" inside a name is
        // not replaced in turn.
        names << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.strName),
                                               QString::fromStdString(filter.strPattern));
    }
    return names;
}

}  // namespace

CQtUiServices::CQtUiServices(const QDBusConnection& bus)
    : m_pCalls(std::make_unique<CGuiThreadCalls>()),
      m_pNotifier(std::make_unique<CDesktopNotifier>(bus, TableText(IDS_APP_NAME))),
      m_pWavePlayer(std::make_unique<CWavePlayer>()) {}

CQtUiServices::CQtUiServices() : CQtUiServices(QDBusConnection::sessionBus()) {}

// Defined here because the header only declares the types held by the unique_ptr members, and
// deleting them needs the full types.
CQtUiServices::~CQtUiServices() = default;

template <typename Result, typename Work>
Result CQtUiServices::OnGuiThread(Work work, Result refused) {
    // Starts as the refusal and is overwritten only if the work runs, so work that is dropped
    // needs no separate signal.
    Result result = refused;
    // The work refers to locals of this call and of its caller. That holds only because Run keeps
    // the calling thread here until the work is done or refused.
    m_pCalls->Run([&result, &work] { result = work(); });
    return result;
}

template <typename Work>
void CQtUiServices::OnGuiThread(Work work) {
    m_pCalls->Run(work);
}

void CQtUiServices::SetMainWindow(QWidget* window) {
    m_pMainWindow = window;
}

void CQtUiServices::SetHelpHandler(std::function<void(unsigned)> handler) {
    m_helpHandler = std::move(handler);
}

void CQtUiServices::SetNotificationActivatedHandler(std::function<void()> handler) {
    m_pNotifier->SetActivatedHandler(std::move(handler));
}

int CQtUiServices::MessageBox(const std::string& text, unsigned style, unsigned helpContext) {
    // The mask strips the icon and other bits, so that only the kind of buttons decides. A box
    // with a single button has no negative answer, so OK stands for its refusal.
    const int refused = (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    return OnGuiThread([&] { return ShowMessageBox(text, style, helpContext); }, refused);
}

int CQtUiServices::RunDeleteDialog(const SDeleteDialogFields& fields) {
    return OnGuiThread(
        [&] {
            // Done before the dialog is made, so that it opens over a window already in front. A
            // minimised or hidden main window is left as it is, and the dialog then has no parent.
            BringMainWindowForward();
            CDeleteDlg dialog(DialogParent(), fields.strFrom, fields.strDate, fields.strSubject,
                              fields.dwSize);
            return dialog.exec();
        },
        IDCANCEL);
}

void CQtUiServices::RunQuickViewDialog(const SQuickViewFields& fields) {
    OnGuiThread([&] {
        BringMainWindowForward();
        CQuickViewDlg dialog(DialogParent(), fields);
        dialog.exec();
    });
}

SPasswordAnswer CQtUiServices::AskPassword() {
    return AskPasswordFor(std::string());
}

SPasswordAnswer CQtUiServices::AskPasswordToSave(const std::string& account, bool bSave) {
    return OnGuiThread(
        [&] {
            CPasswordDlg dialog(DialogParent(), account);
            dialog.ShowSavePassword(bSave);
            SPasswordAnswer answer;
            answer.ok = dialog.exec() == QDialog::Accepted;
            // Copied after Cancel as well, so the caller must look at `ok` before using the
            // password.
            answer.strPassword = dialog.Password();
            // After Cancel the tick is ignored and the caller's own value goes back, so cancelling
            // cannot change the setting. The refusal below does the same.
            answer.bSave = answer.ok ? dialog.SavePassword() : bSave;
            return answer;
        },
        SPasswordAnswer{false, {}, bSave});
}

SPasswordAnswer CQtUiServices::AskPasswordFor(const std::string& account) {
    return OnGuiThread(
        [&] {
            CPasswordDlg dialog(DialogParent(), account);
            SPasswordAnswer answer;
            answer.ok = dialog.exec() == QDialog::Accepted;
            answer.strPassword = dialog.Password();
            return answer;
        },
        SPasswordAnswer{});
}

bool CQtUiServices::PlayWave(const std::string& path, bool synchronous) {
    return OnGuiThread(
        [&] {
            const auto file = ResolveWaveFile(path);
            // A path that cannot be resolved gives false, the same answer as a call refused at
            // shutdown.
            if (!file) {
                return false;
            }
            return synchronous ? m_pWavePlayer->PlaySync(*file) : m_pWavePlayer->PlayAsync(*file);
        },
        false);
}

void CQtUiServices::Beep() {
    OnGuiThread([] { QApplication::beep(); });
}

void CQtUiServices::KeepNotificationsIn(const std::string& stateFolder,
                                        std::function<bool()> wanted) {
    // Nothing is created or asked yet. Each ShowDesktopNotification evaluates both values anew, so
    // a changed setting takes effect with the next notification.
    m_strStateFolder = stateFolder;
    m_keepWanted = std::move(wanted);
}

bool CQtUiServices::ShowDesktopNotification(const std::string& title, const std::string& text) {
    return OnGuiThread(
        [&] {
            // The order matters: MakePrivateFolders comes last, so that no folder appears on disk
            // while keeping is not wanted. If the folder cannot be made, the notification is still
            // shown, only its id is not kept.
            const bool bKept = !m_strStateFolder.empty() && (!m_keepWanted || m_keepWanted()) &&
                               MakePrivateFolders(m_strStateFolder);
            // Set before each Show, with an empty path when nothing is to be kept, so that a path
            // from an earlier notification does not stay in force.
            m_pNotifier->KeepLastIn(bKept ? m_strStateFolder + "/" + KEPT_NOTIFICATION_FILE
                                          : std::string());
            return m_pNotifier->Show(DisplayText(title), DisplayText(text));
        },
        false);
}

bool CQtUiServices::ShowDesktopNotice(const std::string& title, const std::string& text) {
    // Leaves the place set by KeepLastIn as it was; only ShowDesktopNotification changes it.
    return OnGuiThread(
        [&] { return m_pNotifier->ShowNotice(DisplayText(title), DisplayText(text)); }, false);
}

bool CQtUiServices::OpenWebAddress(const std::string& url) {
    // True means that the desktop accepted the request, not that the page was loaded.
    return OnGuiThread([&] { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
                       false);
}

void CQtUiServices::ShowHelp(unsigned topic) {
    OnGuiThread([&] {
        if (m_helpHandler) {
            m_helpHandler(topic);
        }
    });
}

std::optional<std::string> CQtUiServices::BrowseForFile(const SFileDialogRequest& request) {
    return OnGuiThread(
        [&]() -> std::optional<std::string> {
            QWidget* parent = QApplication::activeModalWidget();
            QFileDialog dialog(parent != nullptr ? parent : DialogParent(),
                               QString::fromStdString(request.strTitle));
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // Lets the user type a name that does not exist yet, so the caller cannot take the
            // returned path for an existing file.
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setNameFilters(NameFilters(request.filters));
            if (request.bExecutablesOnly) {
                // The desktop's own dialogs know no such filter; Qt's does.
                dialog.setOption(QFileDialog::DontUseNativeDialog, true);
                dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable |
                                 QDir::NoDotAndDotDot);
            }
            if (!request.strInitialPath.empty()) {
                // File names are converted with decodeName here and encodeName on the way back, so
                // that they follow the file system's encoding, unlike the title and filters, which
                // are UTF-8 text.
                dialog.selectFile(QFile::decodeName(request.strInitialPath.c_str()));
            }
            // The second test guards constFirst below, which must not be called on an empty list.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
                return std::nullopt;
            }
            return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
        },
        std::optional<std::string>());
}

QWidget* CQtUiServices::DialogParent() const {
    QWidget* window = m_pMainWindow.data();
    if (window == nullptr || !window->isVisible() || window->isMinimized()) {
        return nullptr;
    }
    return window;
}

void CQtUiServices::BringMainWindowForward() {
    if (QWidget* window = DialogParent()) {
        BringToFront(*window);
    }
}

int CQtUiServices::ShowMessageBox(const std::string& text, unsigned style, unsigned helpContext) {
    const bool yesNo = (style & MB_TYPEMASK) == MB_YESNO;
    // Asked once, so that the box's owner and the decision to keep it on top rest on the same
    // answer.
    QWidget* parent = DialogParent();
    QMessageBox box(IconOf(EffectiveMessageBoxIcon(style)), TableText(IDS_APP_NAME),
                    DisplayText(text), yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    parent);
    // By default Qt guesses the format, and a text that looks like HTML would be shown as markup.
    box.setTextFormat(Qt::PlainText);
    // Enter answers Yes in a Yes/No box.
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    if (parent == nullptr) {
        // Standing alone while the program is minimised or in the tray: keep it in sight.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    if (helpContext != 0) {
        // Belongs to the box, so F1 works only while the box is open and the shortcut goes away
        // with it. Help opens without closing the box.
        auto* help = new QShortcut(QKeySequence::HelpContents, &box);
        QObject::connect(help, &QShortcut::activated, &box, [this, helpContext] {
            if (m_helpHandler) {
                m_helpHandler(helpContext);
            }
        });
    }
    // Runs once exec() has started its event loop, when the box is on screen; raising it earlier
    // would act on a window not yet shown.
    QTimer::singleShot(0, &box, [&box] { BringToFront(box); });
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // An OK box closed with Escape ends here too, since its single button also serves as the
        // escape button.
        default:
            return IDOK;
    }
}
