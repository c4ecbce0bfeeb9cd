// SPDX-License-Identifier: GPL-3.0-or-later
// The UI services of the desktop front end: Qt message boxes and dialogs, Qt Multimedia
// sound, the desktop's beep, browser and notification service. Every call may come from any
// thread (the worker shows the mail flows' dialogs); the work is done on the GUI thread and
// a call from another thread waits for it there. Once the application quits, calls from
// other threads return at once with the answer that does nothing: No, Cancel, false.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui_services.h"

class CDesktopNotifier;
class CGuiThreadCalls;
class CWavePlayer;
class QDBusConnection;

class CQtUiServices final : public IUiServices {
public:
    // The constructing thread must be the GUI thread, with a QApplication that outlives this.
    // Notifications go to the service on `bus`.
    explicit CQtUiServices(const QDBusConnection& bus);
    // Notifications go to the session bus.
    CQtUiServices();
    ~CQtUiServices() override;
    CQtUiServices(const CQtUiServices&) = delete;
    CQtUiServices& operator=(const CQtUiServices&) = delete;

    // The window that owns the dialogs and that the flows bring forward; may be null, and
    // may be destroyed later (it is then forgotten). GUI thread.
    void SetMainWindow(QWidget* window);

    // What ShowHelp does; until set it does nothing. GUI thread.
    void SetHelpHandler(std::function<void(unsigned topic)> handler);

    // What the activation of one of our desktop notifications does (normally: show the main
    // window). GUI thread.
    void SetNotificationActivatedHandler(std::function<void()> handler);

    // Keeps the id of the last desktop notification in `stateFolder` (made when missing),
    // so that the next run of the program replaces it, at each notification for which
    // `wanted` (asked on the GUI thread; none: always) holds. Not kept unless called.
    void KeepNotificationsIn(const std::string& stateFolder, std::function<bool()> wanted = {});

    // A box with the application name as caption, the icon of EffectiveMessageBoxIcon, OK or
    // Yes and No, the text as plain text; raised and activated even when the main window is
    // minimised or hidden (it then stands alone, above other windows). With a help context,
    // F1 in the box opens that help topic. Escape answers No in a Yes/No box.
    int MessageBox(const std::string& text, unsigned style, unsigned helpContext) override;

    // CDeleteDlg, after the main window has been brought forward.
    int RunDeleteDialog(const SDeleteDialogFields& fields) override;

    // CQuickViewDlg, after the main window has been brought forward.
    void RunQuickViewDialog(const SQuickViewFields& fields) override;

    // CPasswordDlg; the caller applies the answer (AskPassword in shell/password_prompt.h).
    SPasswordAnswer AskPassword() override;
    SPasswordAnswer AskPasswordFor(const std::string& account) override;
    SPasswordAnswer AskPasswordToSave(const std::string& account, bool bSave) override;

    // `path` as ResolveWaveFile resolves it (the bundled sounds included), through CWavePlayer.
    bool PlayWave(const std::string& path, bool synchronous) override;

    void Beep() override;
    bool ShowDesktopNotification(const std::string& title, const std::string& text) override;
    bool ShowDesktopNotice(const std::string& title, const std::string& text) override;
    bool OpenWebAddress(const std::string& url) override;
    void ShowHelp(unsigned topic) override;

    // A QFileDialog over the modal dialog that is open (normally the options sheet), else
    // over the main window, with the request's title and filters ("Name (patterns)"), any
    // file name accepted; it opens at `strInitialPath` when one is given. With
    // `bExecutablesOnly` it lists folders and files that may be run.
    std::optional<std::string> BrowseForFile(const SFileDialogRequest& request) override;

private:
    // Runs `work` on the GUI thread and returns its result; from another thread the caller
    // waits until the GUI thread has run it, and gets `refused` when it never will.
    template <typename Result, typename Work>
    Result OnGuiThread(Work work, Result refused);
    template <typename Work>
    void OnGuiThread(Work work);

    // The parent for a dialog: the main window while it is shown and not minimised, else
    // none, so that the dialog is a window of its own that the desktop shows.
    QWidget* DialogParent() const;
    void BringMainWindowForward();
    int ShowMessageBox(const std::string& text, unsigned style, unsigned helpContext);

    std::unique_ptr<CGuiThreadCalls> m_pCalls;
    QPointer<QWidget> m_pMainWindow;
    std::function<void(unsigned)> m_helpHandler;
    std::unique_ptr<CDesktopNotifier> m_pNotifier;
    std::unique_ptr<CWavePlayer> m_pWavePlayer;
    std::string m_strStateFolder;        // where the last notification's id is kept; empty: nowhere
    std::function<bool()> m_keepWanted;  // whether it is kept now; empty: always
};
