// SPDX-License-Identifier: GPL-3.0-or-later
// The module "goa": OnlineAccountToken with Qt DBus.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <atomic>
#include <map>

#include "mail/online_accounts.h"
#include "platform/core_application.h"

namespace {

const QString SERVICE = QStringLiteral("org.gnome.OnlineAccounts");
const QString ROOT = QStringLiteral("/org/gnome/OnlineAccounts");
const QString ACCOUNT = QStringLiteral("org.gnome.OnlineAccounts.Account");
const QString MAIL = QStringLiteral("org.gnome.OnlineAccounts.Mail");
const QString OAUTH2 = QStringLiteral("org.gnome.OnlineAccounts.OAuth2Based");

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-online-accounts-%1").arg(++counter);
}

// The account objects that serve mail for `mailAddress` and sign in with OAuth 2.0.
QList<QDBusObjectPath> MatchingAccounts(const ManagedObjects& objects, const QString& mailAddress) {
    QList<QDBusObjectPath> found;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const Interfaces& interfaces = object.value();
        if (!interfaces.contains(MAIL) || !interfaces.contains(OAUTH2)) {
            continue;
        }
        const QString address =
            interfaces.value(MAIL).value(QStringLiteral("EmailAddress")).toString();
        const bool bMailDisabled =
            interfaces.value(ACCOUNT).value(QStringLiteral("MailDisabled")).toBool();
        if (!bMailDisabled && address.compare(mailAddress, Qt::CaseInsensitive) == 0) {
            found.append(object.key());
        }
    }
    return found;
}

SOnlineAccountToken Failed(const QString& error) {
    SOnlineAccountToken answer;
    answer.status = SOnlineAccountToken::FAILED;
    answer.strError = "the desktop's online accounts gave no token: " + error.toStdString();
    return answer;
}

SOnlineAccountToken Ask(const QDBusConnection& bus, const QString& mailAddress, int timeoutMs) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return {};
    }
    const bool bThere = bus.interface()->isServiceRegistered(SERVICE).value() ||
                        bus.interface()->activatableServiceNames().value().contains(SERVICE);
    if (!bThere) {
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        SERVICE, ROOT, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusReply<ManagedObjects> objects = bus.call(call, QDBus::Block, timeoutMs);
    if (!objects.isValid()) {
        return Failed(objects.error().message());
    }
    const QList<QDBusObjectPath> accounts = MatchingAccounts(objects.value(), mailAddress);
    if (accounts.isEmpty()) {
        return {};
    }
    SOnlineAccountToken answer;
    for (const QDBusObjectPath& account : accounts) {
        QDBusMessage ask = QDBusMessage::createMethodCall(SERVICE, account.path(), OAUTH2,
                                                          QStringLiteral("GetAccessToken"));
        const QDBusMessage reply = bus.call(ask, QDBus::Block, timeoutMs);
        const QList<QVariant> values = reply.arguments();
        if (reply.type() == QDBusMessage::ReplyMessage && values.size() == 2 &&
            !values.at(0).toString().isEmpty()) {
            answer.status = SOnlineAccountToken::OK;
            answer.strAccessToken = values.at(0).toString().toStdString();
            answer.nExpiresIn = std::max(0, values.at(1).toInt());
            return answer;
        }
        // Another account with the same address may still answer.
        answer = Failed(reply.type() == QDBusMessage::ErrorMessage
                            ? reply.errorMessage()
                            : QStringLiteral("an answer without a token"));
    }
    return answer;
}

SOnlineAccountToken Token(const std::string& busAddress, const std::string& mailAddress,
                          int timeoutMs) {
    const std::unique_ptr<QCoreApplication> app = MakeCoreApplicationIfNone();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    const QString name = NextConnectionName();
    SOnlineAccountToken answer;
    {
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
        answer = Ask(bus, QString::fromStdString(mailAddress), timeoutMs);
    }
    QDBusConnection::disconnectFromBus(name);
    return answer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const SGoaModuleEntries* larkbell_goa_entries() {
    static const SGoaModuleEntries entries = {GOA_MODULE_VERSION, Token};
    return &entries;
}
