// SPDX-License-Identifier: GPL-3.0-or-later
// The module "goa": the desktop's online accounts with Qt DBus.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "mail/online_accounts.h"
#include "platform/core_application.h"

namespace {

// Asks the desktop's online accounts over D-Bus whether an address has a mail account with OAuth
// 2.0, and for its access token. HasAccount and Token both run through OnBus, which opens a
// separate named connection for one question. Accounts filters the service's objects by address,
// and AskToken tries the matches in turn until one gives a token. Method calls to the service are
// polled so that a cancel is noticed, while the lookup of the service name before them blocks.
const QString SERVICE = QStringLiteral("org.gnome.OnlineAccounts");
const QString ROOT = QStringLiteral("/org/gnome/OnlineAccounts");
const QString ACCOUNT = QStringLiteral("org.gnome.OnlineAccounts.Account");
const QString MAIL = QStringLiteral("org.gnome.OnlineAccounts.Mail");
const QString OAUTH2 = QStringLiteral("org.gnome.OnlineAccounts.OAuth2Based");

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// Bounds how late a raised cancel flag is noticed, and also how late a finished answer is picked
// up.
constexpr auto CANCEL_SLICE = std::chrono::milliseconds(50);

// Qt keeps connections in a process-wide table by name. A shared name would hand two threads the
// same connection, and one closing it would disturb the other; the atomic counter keeps the names
// apart.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("larkbell-online-accounts-%1").arg(++counter);
}

// `message`'s answer, asked of `bus` within `timeoutMs`; an error answer when `cancel` is
// raised first.
QDBusMessage Call(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs,
                  const std::atomic<bool>& cancel) {
    QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    // Ends without a cancel too, since Qt finishes the pending call with an error once timeoutMs
    // has passed.
    while (!pending.isFinished()) {
        if (cancel.load()) {
            // This reply is made locally and looks like any other error, so callers that must tell
            // a cancel from a failure look at the flag themselves.
            return message.createErrorReply(QDBusError::Other, QStringLiteral("cancelled"));
        }
        std::this_thread::sleep_for(CANCEL_SLICE);
    }
    return pending.reply();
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
        // A missing property reads as false, so an account counts as enabled unless it says
        // otherwise.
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

// The matching accounts on `bus`; none when the service is not there or does not answer.
QList<QDBusObjectPath> Accounts(const QDBusConnection& bus, const QString& mailAddress,
                                int timeoutMs, const std::atomic<bool>& cancel) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return {};
    }
    // A service that is not running but can be started by the bus counts as present; the call
    // below then starts it.
    const bool bThere = bus.interface()->isServiceRegistered(SERVICE).value() ||
                        bus.interface()->activatableServiceNames().value().contains(SERVICE);
    if (!bThere) {
        return {};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        SERVICE, ROOT, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    // An error, a timeout, a cancel or an answer of another type all make this reply invalid, and
    // the caller sees an empty list.
    const QDBusReply<ManagedObjects> objects(Call(bus, call, timeoutMs, cancel));
    return objects.isValid() ? MatchingAccounts(objects.value(), mailAddress)
                             : QList<QDBusObjectPath>();
}

SOnlineAccountToken AskToken(const QDBusConnection& bus, const QString& mailAddress, int timeoutMs,
                             const std::atomic<bool>& cancel) {
    SOnlineAccountToken answer;
    // The time limit applies to each call by itself: with 5000 ms, listing the objects and asking
    // two accounts can take about 15 seconds.
    for (const QDBusObjectPath& account : Accounts(bus, mailAddress, timeoutMs, cancel)) {
        const QDBusMessage reply =
            Call(bus,
                 QDBusMessage::createMethodCall(SERVICE, account.path(), OAUTH2,
                                                QStringLiteral("GetAccessToken")),
                 timeoutMs, cancel);
        // Must come before the reply is examined, or the local "cancelled" error would be reported
        // as a failure of the account.
        if (cancel.load()) {
            answer.status = SOnlineAccountToken::CANCELLED;
            return answer;
        }
        const QList<QVariant> values = reply.arguments();
        // Accepts only a reply with two values, a non-empty token and its lifetime; anything else
        // counts as a failure of this account.
        if (reply.type() == QDBusMessage::ReplyMessage && values.size() == 2 &&
            !values.at(0).toString().isEmpty()) {
            answer.status = SOnlineAccountToken::OK;
            answer.strAccessToken = values.at(0).toString().toStdString();
            // A negative lifetime becomes 0, as does a value that is not a number.
            answer.nExpiresIn = std::max(0, values.at(1).toInt());
            return answer;
        }
        // Another account with the same address may still answer.
        answer = Failed(reply.type() == QDBusMessage::ErrorMessage
                            ? reply.errorMessage()
                            : QStringLiteral("an answer without a token"));
    }
    // Catches a cancel raised while the accounts were being listed, when the list is empty and the
    // loop never runs. After failures only, the answer describes the last account tried.
    if (cancel.load()) {
        answer.status = SOnlineAccountToken::CANCELLED;
    }
    return answer;
}

// Runs `ask` on a connection of its own to the bus at `busAddress`.
template <typename Result>
Result OnBus(const std::string& busAddress,
             const std::function<Result(const QDBusConnection&)>& ask) {
    // Held until the function returns, so that it outlives the connection opened below.
    const std::unique_ptr<QCoreApplication> app = MakeCoreApplicationIfNone();
    // Qt can unpack the nested maps of the object list only after both types are registered;
    // registering them again on later calls does no harm.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    const QString name = NextConnectionName();
    Result result{};
    {
        // The inner block destroys this object before disconnectFromBus runs, because Qt closes a
        // connection only when nothing refers to it any more.
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
        result = ask(bus);
    }
    QDBusConnection::disconnectFromBus(name);
    return result;
}

bool HasAccount(const std::string& busAddress, const std::string& mailAddress, int timeoutMs) {
    // The question has no cancel flag of its own, so this one stays false and only the timeout
    // ends the wait for the object list.
    const std::atomic<bool> never{false};
    return OnBus<bool>(busAddress, [&](const QDBusConnection& bus) {
        return !Accounts(bus, QString::fromStdString(mailAddress), timeoutMs, never).isEmpty();
    });
}

SOnlineAccountToken Token(const std::string& busAddress, const std::string& mailAddress,
                          int timeoutMs, const std::atomic<bool>& cancel) {
    // Capturing by reference is sound because OnBus calls the lambda before it returns.
    return OnBus<SOnlineAccountToken>(busAddress, [&](const QDBusConnection& bus) {
        return AskToken(bus, QString::fromStdString(mailAddress), timeoutMs, cancel);
    });
}

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name when the module is
// loaded.
extern "C" __attribute__((visibility("default"))) const SGoaModuleEntries* larkbell_goa_entries() {
    static const SGoaModuleEntries entries = {GOA_MODULE_VERSION, HasAccount, Token};
    return &entries;
}
