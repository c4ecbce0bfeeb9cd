// SPDX-License-Identifier: GPL-3.0-or-later
// Passing desktop notifications through the freedesktop.org notification service on D-Bus.
// The window links it; the terminal program reaches it through the module "notify"
// (platform/notification_sender.h).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <set>
#include <string>

// `text` with the characters that the notification servers' markup gives a meaning (& < > "
// ') written as entities, so that it shows exactly as it stands.
QString EscapeNotificationMarkup(const QString& text);

class CDesktopNotifier final : public QObject {
    Q_OBJECT

public:
    // Talks to the service on `connection` (normally the session bus) as the program
    // `appName`.
    CDesktopNotifier(const QDBusConnection& connection, QString appName, QObject* parent = nullptr);

    // Shows a notification of the category "email.arrived" for the desktop entry "larkbell",
    // in place of the one shown last when that is still open,
    // without a sound of its own (the program plays its own), with a default action. The
    // body is escaped when the server reads markup in bodies; the summary is never markup.
    // Waits for the server's answer; false when there is no bus, no service or an error.
    bool Show(const QString& title, const QString& text);

    // A notification of the program's own beside the new-mail ones: it replaces none of them
    // and is never replaced by the next Show; without the new-mail category, activated as
    // they are. False as Show.
    bool ShowNotice(const QString& title, const QString& text);

    // Keeps the id of the notification shown last, with the bus name of the server that gave
    // it, in the file `path` (0600; nothing is kept while its folder is missing), and takes
    // the id kept there for this notifier's first notification: so the next run of the
    // program (a `--check` a minute later, the window after it) replaces that notification
    // instead of adding one beside it. An id from another server (one started since numbers
    // anew, and the id may be another program's) is never used. Empty: nothing is kept.
    void KeepLastIn(std::string path);

    // Called when the user activates one of our notifications (clicks it). GUI thread.
    void SetActivatedHandler(std::function<void()> handler);

private slots:
    void OnActionInvoked(uint id, const QString& actionKey);
    void OnNotificationClosed(uint id, uint reason);

private:
    bool ServerReadsBodyMarkup();
    // Sends one notification replacing `replaces` (0: none); its id, or 0 on failure.
    uint Notify(const QString& title, const QString& text, uint replaces, bool bNewMail);
    // Who the notification server is, asked once: its unique bus name with the bus's own id
    // and the server process's id and start time. Unique names repeat on every new bus
    // (each session's first clients are ":1.0", ":1.1", ...), so the name alone would take a
    // server of another session for the one that gave an id. Empty when unknown.
    QString ServerOwner();
    // The id to replace with the first notification: the one kept by an earlier run for the
    // same server, else 0.
    uint KeptId();
    // Writes `id` with the server's name to the kept file.
    void Keep(uint id);

    QDBusConnection m_connection;
    const QString m_strAppName;
    std::set<uint> m_ids;  // notifications shown and not yet closed
    uint m_nLastId = 0;
    std::string m_strKeptFile;  // empty: nothing kept
    QString m_strServerOwner;
    std::function<void()> m_activated;
};
