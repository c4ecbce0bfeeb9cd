// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

#include "mailbox/ui/delete_dlg.h"
#include "mailbox/ui/quick_view_dlg.h"
#include "platform/notification_sender.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/wave_player.h"
#include "res/dialog_ids.h"
#include "settings/memory_profile_store.h"
#include "settings/settings.h"
#include "settings/ui/password_dlg.h"
#include "support/temp_dir.h"
#include "support/ui/private_session_bus.h"
#include "support/ui/qt_test_app.h"
#include "support/ui/wave_writer.h"

namespace {

// The message box that is showing now, if any.
QMessageBox* ShownMessageBox() {
    // A box may have no parent or belong to the main window; as a window it is among the top-level
    // widgets either way.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Answers the next message box with `answer` once it shows, after `look` has seen it.
void AnswerMessageBox(QMessageBox::StandardButton answer,
                      std::function<void(QMessageBox&)> look = nullptr) {
    // Activation arrives from the window system after the box shows; wait for it before
    // looking, then answer in any case so that the test cannot hang.
    auto shownFor = std::make_shared<QElapsedTimer>();
    // The step is tried again as long as it returns false. The timer is held by a shared pointer
    // because the step outlives this function and may be copied; each copy must see the same start
    // time.
    WhenLoopRuns(
        [answer, look, shownFor] {
            QMessageBox* box = ShownMessageBox();
            if (box == nullptr) {
                return false;
            }
            // The time counts from the first sight of the box, not from this call, so work done
            // before the box opens does not use up the wait for activation.
            if (!shownFor->isValid()) {
                shownFor->start();
            }
            if (!box->isActiveWindow() && shownFor->elapsed() < ACTIVATION_LIMIT_MS) {
                return false;
            }
            // The look comes before the click, as the click closes the box and lets the waiting
            // MessageBox call return.
            if (look) {
                look(*box);
            }
            box->button(answer)->click();
            return true;
        },
        2 * ACTIVATION_LIMIT_MS);
}

// Waits, with the event loop running, for a call made on another thread.
template <typename T>
T Await(std::future<T>& result) {
    // Asking with a timeout of zero never blocks. A plain get() here would stop the GUI thread
    // while the worker waits for that same thread to show its dialog, and neither would go on.
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

class QtUiServicesTest : public ::testing::Test {
protected:
    QtUiServicesTest() { TestApplication(); }

    // No notification service on this bus unless a test starts one.
    CPrivateSessionBus m_bus;
    // Declared after m_bus, so the bus exists when its connection is handed over and is destroyed
    // only after the services.
    CQtUiServices m_services{m_bus.Connection()};
};

TEST_F(QtUiServicesTest, AMessageBoxIsRaisedWhileTheMainWindowIsMinimised) {
    QWidget mainWindow;
    mainWindow.show();
    mainWindow.showMinimized();
    // The window system may carry out the change of state later, so the test goes on only once the
    // window reports itself minimised.
    ASSERT_TRUE(PumpEventsUntil([&] { return mainWindow.isMinimized(); }));
    m_services.SetMainWindow(&mainWindow);

    // The checks inside the callback count only if it ran; this flag proves that it did.
    bool seen = false;
    // MessageBox blocks until the box is answered, so the answer is arranged first here and in the
    // tests below.
    AnswerMessageBox(QMessageBox::Yes, [&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Larkbell"));
        EXPECT_EQ(box.text(), QStringLiteral("Hang up the line?"));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.parentWidget(), nullptr);  // not hidden with the minimised window
        EXPECT_TRUE(box.isActiveWindow());
        EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    });
    EXPECT_EQ(m_services.MessageBox("Hang up the line?", MB_YESNO, 0), IDYES);
    EXPECT_TRUE(seen);
}

TEST_F(QtUiServicesTest, AMessageBoxBelongsToTheShownMainWindow) {
    QWidget mainWindow;
    mainWindow.show();
    m_services.SetMainWindow(&mainWindow);
    QWidget* parent = nullptr;
    AnswerMessageBox(QMessageBox::Ok, [&](QMessageBox& box) { parent = box.parentWidget(); });
    EXPECT_EQ(m_services.MessageBox("Error", MB_OK, 0), IDOK);
    EXPECT_EQ(parent, &mainWindow);
}

// One row of the table: the style passed in, the icon that must show, the button that gets pressed
// and the value that must come back.
struct SBoxCase {
    unsigned style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    int result;
};

TEST_F(QtUiServicesTest, StylesGiveTheirIconsButtonsAndAnswers) {
    // Without icon bits the icon follows from the buttons: a warning for OK, a question for Yes
    // and No. Icon bits take precedence, as the last row shows, where a Yes/No box has the warning
    // icon.
    const SBoxCase cases[] = {
        {MB_OK, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, IDOK},
        {MB_YESNO, QMessageBox::Question, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::Question, QMessageBox::No, IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::No, IDNO},
    };
    for (const SBoxCase& c : cases) {
        // Fresh values in every round, so that a box which was never looked at cannot pass with
        // what the previous one left.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        AnswerMessageBox(c.press, [&](QMessageBox& box) {
            icon = box.icon();
            buttons = box.standardButtons();
        });
        EXPECT_EQ(m_services.MessageBox("text", c.style, 0), c.result) << c.style;
        EXPECT_EQ(icon, c.icon) << c.style;
        // The mask strips the icon bits: MB_YESNO | MB_ICONEXCLAMATION still counts as a Yes/No
        // box here.
        const bool yesNo = (c.style & MB_TYPEMASK) == MB_YESNO;
        EXPECT_EQ(buttons, yesNo ? QMessageBox::Yes | QMessageBox::No
                                 : QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST_F(QtUiServicesTest, EscapeAnswersNoInAYesNoBox) {
    // AnswerMessageBox would click a button itself, so this test watches for the box on its own
    // and sends only the key. Returning true once the box was found ends the watching.
    WhenLoopRuns([] {
        QMessageBox* box = ShownMessageBox();
        if (box != nullptr) {
            QTest::keyClick(box, Qt::Key_Escape);
        }
        return box != nullptr;
    });
    EXPECT_EQ(m_services.MessageBox("Delete?", MB_YESNO, 0), IDNO);
}

TEST_F(QtUiServicesTest, MessageTextsArePlainText) {
    QString shown;
    // It starts as AutoText, the mode in which Qt would take the tags for markup, so the check can
    // pass only if the box itself is set to plain text.
    Qt::TextFormat format = Qt::AutoText;
    AnswerMessageBox(QMessageBox::Ok, [&](QMessageBox& box) {
        shown = box.text();
        format = box.textFormat();
    });
    m_services.MessageBox("-ERR <b>locked</b> & busy", MB_OK, 0);
    EXPECT_EQ(shown, QStringLiteral("-ERR <b>locked</b> & busy"));
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(QtUiServicesTest, AMessageBoxFromAWorkerIsShownOnTheGuiThread) {
    const QThread* guiThread = QThread::currentThread();
    const QThread* boxThread = nullptr;
    // A widget belongs to the thread that created it, so box.thread() tells where the box was
    // made.
    AnswerMessageBox(QMessageBox::No, [&](QMessageBox& box) { boxThread = box.thread(); });
    // The async policy forces a real second thread; a deferred call would run on this one, inside
    // get().
    auto result = std::async(std::launch::async,
                             [&] { return m_services.MessageBox("Hang up?", MB_YESNO, 0); });
    EXPECT_EQ(Await(result), IDNO);
    EXPECT_EQ(boxThread, guiThread);
}

TEST_F(QtUiServicesTest, AfterTheApplicationQuitsAWorkerIsAnsweredAtOnce) {
    // An exit takes effect only in a running loop, so it is queued to fire as soon as exec() has
    // started.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // No box is shown and nobody answers: the worker must not wait.
    auto answer = std::async(std::launch::async, [&] {
        return std::tuple{m_services.MessageBox("Hang up?", MB_YESNO, 0),
                          m_services.MessageBox("Error", MB_OK, 0),
                          m_services.RunDeleteDialog(SDeleteDialogFields{}),
                          m_services.AskPassword().ok};
    });
    // A plain get() instead of Await: no event loop runs any more, so a worker that passed its
    // question on to this thread would hang here. The answers are the refusing ones: No, Cancel
    // and no password; a box with nothing but OK gives OK.
    EXPECT_EQ(answer.get(), std::tuple(IDNO, IDOK, IDCANCEL, false));
}

TEST_F(QtUiServicesTest, F1InABoxWithAHelpContextOpensThatTopic) {
    std::vector<unsigned> topics;
    m_services.SetHelpHandler([&](unsigned topic) { topics.push_back(topic); });
    // F1 is pressed while the box is open, and OK is clicked afterwards, so asking for help must
    // leave the box standing. The topic is the last argument of MessageBox, 1 here.
    AnswerMessageBox(QMessageBox::Ok, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_F1); });
    m_services.MessageBox("New mail", MB_OK, 1);
    EXPECT_EQ(topics, std::vector<unsigned>{1});
}

TEST_F(QtUiServicesTest, ShowHelpCallsTheHookOnceSet) {
    m_services.ShowHelp(7);  // no hook yet: nothing happens
    std::vector<unsigned> topics;
    m_services.SetHelpHandler([&](unsigned topic) { topics.push_back(topic); });
    // Topic 0 is handed to the handler like any other number; it does not mean that there is no
    // topic.
    m_services.ShowHelp(0);
    auto fromWorker = std::async(std::launch::async, [&] {
        m_services.ShowHelp(125);  // runs on the GUI thread
        return true;
    });
    // The worker's call needs this thread's event loop to reach the handler, so the loop is kept
    // running until the worker is done.
    EXPECT_TRUE(Await(fromWorker));
    EXPECT_EQ(topics, (std::vector<unsigned>{0, 125}));
}

TEST_F(QtUiServicesTest, TheDeleteDialogFromTheWorkerAnswersWithItsResult) {
    SDeleteDialogFields fields{"ann@example.org", "today", "Hello", 42};
    for (const auto& [button, result] :
         {std::pair{IDC_DELETE_CONFIRM, 6}, std::pair{IDC_DELETE_CANCEL, 7}}) {
        QString from;
        // The capture makes a copy of its own because a lambda cannot portably capture a
        // structured binding by reference.
        AnswerModal<CDeleteDlg>([&, button = button](CDeleteDlg& dialog) {
            // The text is read before the click, since the click ends the dialog.
            from = FindControl<QLineEdit>(dialog, IDC_MAIL_FROM)->text();
            FindControl<QPushButton>(dialog, button)->click();
        });
        auto answer =
            std::async(std::launch::async, [&] { return m_services.RunDeleteDialog(fields); });
        EXPECT_EQ(Await(answer), result);
        EXPECT_EQ(from, QStringLiteral("ann@example.org"));
    }
}

TEST_F(QtUiServicesTest, TheQuickViewFromTheWorkerReturnsWhenClosed) {
    SQuickViewFields fields;
    fields.strSubject = "Report";
    fields.strHeader = "Subject: Report\r\n\r\n";
    fields.strBody = "body\r\n";
    fields.strReaderHeader = "Subject: Report\r\n";
    // The reader's text differs from the raw body so that the check at the end can tell which of
    // the two the dialog shows.
    fields.strReaderText = "body as read\r\n";
    QString body;
    AnswerModal<CQuickViewDlg>([&](CQuickViewDlg& dialog) {
        body = FindControl<QPlainTextEdit>(dialog, IDC_QUICK_BODY)->toPlainText();
        FindControl<QPushButton>(dialog, IDOK)->click();
    });
    auto done = std::async(std::launch::async, [&] {
        m_services.RunQuickViewDialog(fields);
        return true;
    });
    EXPECT_TRUE(Await(done));
    // The dialog shows the reader's text, not strBody, and the edit control gives line ends back
    // as a single "\n" where the field had "\r\n".
    EXPECT_EQ(body, QStringLiteral("body as read\n"));
}

TEST_F(QtUiServicesTest, AskPasswordGivesTheTypedAnswer) {
    AnswerModal<CPasswordDlg>([](CPasswordDlg& dialog) {
        QTest::keyClicks(FindControl<QLineEdit>(dialog, IDC_PWD_PASSWORD), "hunter2");
        // Return goes to the dialog rather than to a button, so this also covers accepting the
        // password by keyboard alone.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    const SPasswordAnswer answer = m_services.AskPassword();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.strPassword, "hunter2");

    // Asking again on the same services shows that a cancelled dialog gives an empty password and
    // not the one typed before.
    AnswerModal<CPasswordDlg>([](CPasswordDlg& dialog) { dialog.reject(); });
    const SPasswordAnswer cancelled = m_services.AskPassword();
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.strPassword, "");
}

TEST_F(QtUiServicesTest, PlayWaveNeedsAWaveFileAndAnAudioOutput) {
    CTempDir dir;
    WriteFileBytes(dir / "tone.wav", WaveBytes(50));
    WriteFileBytes(dir / "text.wav", "this is not a wave file");
    const std::string tone = (dir / "tone.wav").string();
    // Both ways of playing must report a missing, broken or unnamed file through the return value;
    // playing in the background is no excuse for answering true first and failing later.
    for (bool synchronous : {false, true}) {
        EXPECT_FALSE(m_services.PlayWave((dir / "missing.wav").string(), synchronous));
        EXPECT_FALSE(m_services.PlayWave((dir / "text.wav").string(), synchronous));
        EXPECT_FALSE(m_services.PlayWave("", synchronous));
        // Where the machine has no sound output the file cannot be played, and says so.
        EXPECT_EQ(m_services.PlayWave(tone, synchronous), HasAudioOutput()) << synchronous;
        // A bare name not in the working directory is the bundled sound.
        EXPECT_EQ(m_services.PlayWave("newmail.wav", synchronous), HasAudioOutput());
    }
}

TEST_F(QtUiServicesTest, NoNotificationServiceMeansNoNotification) {
    ASSERT_TRUE(m_bus.IsRunning());
    EXPECT_FALSE(m_services.ShowDesktopNotification("Larkbell", "2 new messages"));

    // No connection was ever made under this name, so Qt gives an object that is not connected.
    // This is the second way to fail: above, the bus runs but nobody on it offers the service.
    CQtUiServices disconnected(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(disconnected.ShowDesktopNotification("Larkbell", "2 new messages"));
}

TEST_F(QtUiServicesTest, NotificationsReachTheServiceAndTheirActionOpensTheWindow) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    int activations = 0;
    m_services.SetNotificationActivatedHandler([&] { ++activations; });

    // Sent from a worker, so the call has to work away from the GUI thread too.
    auto shown = std::async(std::launch::async, [&] {
        return m_services.ShowDesktopNotification("New mail", "From: A <a@example.org> & B");
    });
    ASSERT_TRUE(Await(shown));

    const auto calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    const QVariantList& args = calls[0];
    // The arguments are read by position below, so a call of another length has to stop the test
    // here.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Larkbell"));
    // An id of 0 replaces nothing; this is the first notification.
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[3].toString(), QStringLiteral("New mail"));
    // The template reads markup in bodies: the text is escaped to show as it stands.
    EXPECT_EQ(args[4].toString(), QStringLiteral("From: A &lt;a@example.org&gt; &amp; B"));
    // The actions are a flat list of keys and labels in turn, so the first entry is a key. It is
    // the one that EmitActionInvoked has to name below to open the window.
    EXPECT_EQ(args[5].toStringList().value(0), QStringLiteral("default"));
    const QVariantMap hints = args[6].toMap();
    EXPECT_EQ(hints.value(QStringLiteral("category")).toString(), QStringLiteral("email.arrived"));
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("larkbell"));
    EXPECT_TRUE(hints.value(QStringLiteral("suppress-sound")).toBool());

    // The mock server numbers its notifications from 1.
    ASSERT_TRUE(m_bus.EmitActionInvoked(99, QStringLiteral("default")));  // not ours
    ASSERT_TRUE(m_bus.EmitActionInvoked(1, QStringLiteral("other")));     // not the default
    ASSERT_TRUE(m_bus.EmitActionInvoked(1, QStringLiteral("default")));
    ASSERT_TRUE(PumpEventsUntil([&] { return activations > 0; }));
    // The two signals that must be ignored were sent before the right one. Once that one has been
    // counted they have been handled as well, so a count of exactly 1 shows that neither got
    // through.
    EXPECT_EQ(activations, 1);
}

TEST_F(QtUiServicesTest, ANotificationReplacesTheOneBeforeWhileThatIsOpen) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "1 new message"));
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "2 new messages"));
    const auto calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][1].toUInt(), 0u);
    // The mock server numbers its notifications from 1.
    EXPECT_EQ(calls[1][1].toUInt(), 1u);
}

// The window started after a `--check` (or after its own last run) replaces the notification
// that run left, through the id kept in the state folder.
TEST_F(QtUiServicesTest, TheWindowReplacesTheNotificationThatTheRunBeforeLeft) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    const CTempDir state;
    {
        // The first services object is gone at the end of this block, so nothing but the state
        // folder can carry the id over to m_services.
        CQtUiServices before(m_bus.Connection());
        before.KeepNotificationsIn(state.Path().string());
        ASSERT_TRUE(before.ShowDesktopNotification("New mail", "1 new message"));
    }
    // The folder is set before the first notification, because that is the call which has to name
    // the old id.
    m_services.KeepNotificationsIn(state.Path().string());
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "2 new messages"));
    const auto calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][1].toUInt(), 0u);
    EXPECT_EQ(calls[1][1].toUInt(), 1u);
}

// While the profile is set to remember nothing, no id is kept for the next run.
TEST_F(QtUiServicesTest, NoIdIsKeptWhileTheProfileRemembersNothing) {
    ASSERT_TRUE(m_bus.StartNotificationServer());
    const CTempDir state;
    bool bRemember = false;
    // The flag is captured by reference and changes between the two notifications: the services
    // must ask again each time and not keep the answer from this call.
    m_services.KeepNotificationsIn(state.Path().string(), [&bRemember] { return bRemember; });
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "1 new message"));
    // The notification itself was shown all the same; only the file with its id is left out.
    EXPECT_FALSE(std::filesystem::exists(state / KEPT_NOTIFICATION_FILE));
    bRemember = true;
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "2 new messages"));
    EXPECT_TRUE(std::filesystem::exists(state / KEPT_NOTIFICATION_FILE));
}

TEST_F(QtUiServicesTest, APlainTextServerGetsTheTextUnescaped) {
    // These are the capabilities the server announces. "body-markup" is not among them, so
    // entities such as "&amp;" would be shown literally and the text must go out as it is.
    ASSERT_TRUE(m_bus.StartNotificationServer(QStringLiteral("body actions")));
    ASSERT_TRUE(m_services.ShowDesktopNotification("New mail", "Tom & Jerry <t@j>"));
    const auto calls = m_bus.NotifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][4].toString(), QStringLiteral("Tom & Jerry <t@j>"));
}

TEST_F(QtUiServicesTest, TheFileDialogShowsTheRequestAndGivesAFileThatNeedNotExist) {
    CTempDir folder;
    const std::string chosen = (folder / "new.log").string();
    // The last field is the path to start from. Neither old.log nor new.log is ever created: the
    // first only leads the dialog to its folder, the second is the answer.
    const SFileDialogRequest request{"Choose a log",
                                     {{"Log Files", "*.log"}, {"All files", "*"}},
                                     (folder / "old.log").string()};
    for (bool accept : {true, false}) {
        AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose a log"));
            EXPECT_EQ(dialog.nameFilters(), QStringList({QStringLiteral("Log Files (*.log)"),
                                                         QStringLiteral("All files (*)")}));
            // The first filter of the request is the one selected at the start.
            EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Log Files (*.log)"));
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.Path().string());
            if (accept) {
                dialog.selectFile(QString::fromStdString(chosen));
                static_cast<QDialog&>(dialog).accept();  // as the Open button does
            } else {
                dialog.reject();
            }
        });
        const std::optional<std::string> answer = m_services.BrowseForFile(request);
        if (accept) {
            EXPECT_EQ(answer, chosen);
        } else {
            // Cancelling gives no value at all, which a caller can tell from any path, even an
            // empty one.
            EXPECT_EQ(answer, std::nullopt);
        }
    }
}

}  // namespace
