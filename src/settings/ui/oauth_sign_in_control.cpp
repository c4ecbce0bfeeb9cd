// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/oauth_sign_in_control.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QProgressDialog>
#include <atomic>
#include <thread>

#include "mail/oauth_sign_in.h"
#include "mail/oauth_tokens.h"
#include "platform/browser.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui_services.h"
#include "settings/oauth_provider.h"
#include "settings/settings.h"

namespace {

// Lets the user sign in with OAuth and shows whether a refresh token is kept. SignIn checks the
// account fields and the provider, then runs the blocking ::SignIn on a worker thread while a
// local event loop keeps the windows alive. The flag, the answer and the loop live on SignIn's
// stack and are shared with the worker by reference, so the thread must be joined before the
// answer is read or the method returns. Only after success are the tokens stored and the state
// line renewed.
QString Text(const char* text) {
    return QCoreApplication::translate("OAuthSignIn", text);
}

}  // namespace

COAuthSignInControl::COAuthSignInControl(CSettings& settings, IUiServices& ui, AccountFields fields)
    : m_settings(settings),
      m_ui(ui),
      m_fields(std::move(fields)),
      m_pButton(new QPushButton(Text(QT_TRANSLATE_NOOP("OAuthSignIn", "Sign I&n...")))),
      m_pState(new QLabel) {
    // Button and label are created without a parent; adding them to this layout makes them
    // children of the control, which then deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pButton->setObjectName(ControlName(IDC_POP_SIGN_IN));
    m_pState->setObjectName(QStringLiteral("signInState"));
    row->addWidget(m_pButton);
    row->addWidget(m_pState, 1);
    connect(m_pButton, &QPushButton::clicked, this, [this] { SignIn(); });
    ShowState();
}

// Judges only by whether a refresh token is stored, not by whether the provider would still accept
// it.
void COAuthSignInControl::ShowState() {
    m_pState->setText(m_settings.m_strOAuthRefreshToken.empty()
                          ? Text(QT_TRANSLATE_NOOP("OAuthSignIn", "Not signed in with OAuth 2.0"))
                          : Text(QT_TRANSLATE_NOOP("OAuthSignIn", "Signed in with OAuth 2.0")));
}

bool COAuthSignInControl::AskClientId() {
    bool bOk = false;
    const QString id = QInputDialog::getText(
        this, QCoreApplication::applicationName(),
        Text(QT_TRANSLATE_NOOP("OAuthSignIn",
                               "The provider needs the client id that you registered for "
                               "Larkbell (the README says how):")),
        QLineEdit::Normal, QString(), &bOk);
    // Cancelling and entering only blanks count alike, and the stored client id is left untouched.
    if (!bOk || id.trimmed().isEmpty()) {
        return false;
    }
    // The id stays in the settings object even when the sign-in then fails; this method does not
    // write the profile.
    m_settings.m_strOAuthClientId = id.trimmed().toStdString();
    return true;
}

bool COAuthSignInControl::SignIn() {
    const SAccountFields fields = m_fields();
    if (fields.strUser.empty() || fields.strServer.empty()) {
        m_ui.MessageBox(Text(QT_TRANSLATE_NOOP("OAuthSignIn",
                                               "Fill in the user name and the server name "
                                               "before signing in."))
                            .toStdString(),
                        MB_OK, 0);
        return false;
    }
    SOAuthProvider provider = OAuthProviderOf(m_settings, fields.strServer);
    if (provider.strClientId.empty()) {
        if (!AskClientId()) {
            return false;
        }
        // The provider is a copy made before the id was entered, so it has to be built again.
        provider = OAuthProviderOf(m_settings, fields.strServer);
    }
    if (std::string problem = OAuthProviderProblem(provider); !problem.empty()) {
        m_ui.MessageBox(problem, MB_OK, 0);
        return false;
    }

    // The sign-in waits for the browser on a thread of its own; the sheet goes on drawing.
    std::atomic<bool> cancel{false};
    STokenAnswer answer;
    QEventLoop loop;
    // A range of 0 to 0 gives a busy indicator, since the length of the wait is unknown.
    QProgressDialog waiting(
        Text(QT_TRANSLATE_NOOP("OAuthSignIn", "Sign in to your provider in the browser...")),
        Text(QT_TRANSLATE_NOOP("OAuthSignIn", "&Stop")), 0, 0, this);
    waiting.setWindowModality(Qt::WindowModal);
    waiting.setMinimumDuration(0);
    // Stop only raises the flag. The loop goes on until the worker has noticed it and returned,
    // because the worker still uses the locals of this method.
    connect(&waiting, &QProgressDialog::canceled, &loop, [&cancel] { cancel.store(true); });
    std::thread worker([&] {
        answer = ::SignIn(
            provider, fields.strUser,
            [](const std::string& url) { return OpenInBrowser(url) == 0; }, SIGN_IN_LIMIT, cancel);
        // Queued, so that the call waits in the event queue if the worker ends before exec has
        // started; a direct quit at that moment would have no effect.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.show();
    loop.exec();
    // Ends the worker's use of the locals and makes its answer visible to this thread, so no lock
    // is needed.
    worker.join();
    waiting.reset();

    if (answer.status != STokenAnswer::OK) {
        // A user who pressed Stop knows why it ended, so only other failures are reported.
        if (answer.status != STokenAnswer::CANCELLED) {
            m_ui.MessageBox(answer.strError, MB_OK, 0);
        }
        return false;
    }
    m_settings.m_strOAuthRefreshToken = answer.strRefreshToken;
    ProcessOAuthTokens().Keep({fields.strUser, provider, answer.strRefreshToken}, answer);
    // A failed write is reported but does not undo the sign-in: the token is already in the
    // settings object and with the process's tokens, so the result is still true.
    if (!m_settings.WriteProfile()) {
        m_ui.MessageBox(m_settings.WriteProblem(), MB_OK, 0);
    }
    ShowState();
    return true;
}
