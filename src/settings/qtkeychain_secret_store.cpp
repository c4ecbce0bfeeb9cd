// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qtkeychain_secret_store.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <functional>

#include <qt6keychain/keychain.h>

#include "platform/core_application.h"
#include "platform/mutex.h"
#include "settings/setting_descriptor.h"

namespace {

// Keeps secrets in the desktop's Secret Service by running QtKeychain jobs on a separate Qt thread
// while the calling thread waits with a time limit. Read, Write and Remove first check for a
// session bus, then give Run two functions: one makes the job, the other turns the finished job
// into an SSecretResult. Both run on the keyring thread, and the result comes back through a
// shared SPendingAnswer. Answers and IsLocked go past QtKeychain and ask the service directly over
// a D-Bus connection of their own. The thread is made by the first Run and lives until the
// destructor.
const QString SECRETS_NAME = QStringLiteral("org.freedesktop.secrets");
// Qt keeps connections by name, so a separate name lets the probes disconnect without closing the
// shared session connection that others in the process may use.
const QString PROBE_CONNECTION = QStringLiteral("larkbell-secret-service-probe");

// An unset variable and an empty one both give "", which SessionBusAddress treats as absent.
std::string Environment(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

// The session bus's address: the environment's, else the socket of the user's session.
std::string SessionBusAddress() {
    const std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty()) {
        return address;
    }
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    struct stat info {};
    // Only a socket counts, not a plain file of that name. With XDG_RUNTIME_DIR=/run/user/1000 the
    // address becomes "unix:path=/run/user/1000/bus".
    if (!runtime.empty() && ::stat((runtime + "/bus").c_str(), &info) == 0 &&
        S_ISSOCK(info.st_mode)) {
        return "unix:path=" + runtime + "/bus";
    }
    // An empty address is the sign for "no bus" that HasSessionBus tests.
    return std::string();
}

SSecretResult Failed(const QString& error) {
    return {SSecretResult::FAILED, "", error.toStdString()};
}

// One operation's answer, shared by the caller that waits for it and the keyring thread that
// gives it, which may come after the caller gave up waiting.
struct SPendingAnswer {
    CMutex mutex;
    std::condition_variable done;
    // Tells a real answer from a spurious wake-up, and lets a caller that starts waiting late see
    // that the answer is already there.
    bool bFinished GUARDED_BY(mutex) = false;
    SSecretResult result GUARDED_BY(mutex);
};

// Leaves strSecret empty even on success; Read fills it in from the job itself. NOT_FOUND stays
// apart from FAILED because Read and Remove treat it specially.
SSecretResult ErrorOf(QKeychain::Job& job) {
    switch (job.error()) {
        case QKeychain::NoError:
            return {SSecretResult::OK, "", ""};
        case QKeychain::EntryNotFound:
            return {SSecretResult::NOT_FOUND, "", ""};
        case QKeychain::AccessDeniedByUser:
            return Failed(QStringLiteral("the keyring was not unlocked"));
        default:
            return Failed(job.errorString().isEmpty() ? QStringLiteral("unknown error")
                                                      : job.errorString());
    }
}

}  // namespace

CQtKeychainSecretStore::CQtKeychainSecretStore(int timeoutMs) : m_nTimeoutMs(timeoutMs) {}

CQtKeychainSecretStore::~CQtKeychainSecretStore() {
    // Null when no operation ever reached Run.
    if (m_pThread) {
        // A job still waiting for the keyring is left to the process's end.
        m_pThread->quit();
        // Destroying a QThread that still runs aborts the process. Once it has ended, the members
        // can go in reverse order: context, thread, application.
        m_pThread->wait();
    }
}

SSecretResult CQtKeychainSecretStore::Run(
    const std::function<QKeychain::Job*()>& makeJob,
    const std::function<SSecretResult(QKeychain::Job&)>& answer) {
    // Comes before the thread, because Qt's event loops need an application object.
    if (!m_pApp) {
        m_pApp = MakeCoreApplicationIfNone();
    }
    if (!m_pThread) {
        // The jobs run on a thread of their own with its own event loop, so waiting for one
        // never runs the caller's events (a window's timers, its closing) in the middle.
        m_pThread = std::make_unique<QThread>();
        // Made without a parent, since Qt does not move an object that has one to another thread.
        // The thread this object belongs to decides where the queued calls below run.
        m_pContext = std::make_unique<QObject>();
        m_pContext->moveToThread(m_pThread.get());
        m_pThread->start();
    }
    // Shared, not on the stack: after a timeout this frame is gone, yet the job may still finish
    // and write its answer.
    auto pending = std::make_shared<SPendingAnswer>();
    // The lambda holds copies of both functions, because Run may have returned before they are
    // called.
    QMetaObject::invokeMethod(
        m_pContext.get(),
        [pending, makeJob, answer] {
            // Owned by itself from start() on: it deletes itself once it has finished.
            QKeychain::Job* job = makeJob();
            // Connected before start(), so that even a job that finishes at once is heard.
            QObject::connect(job, &QKeychain::Job::finished,
                             [pending, answer](QKeychain::Job* done) {
                                 const CMutexLock lock(pending->mutex);
                                 // Whatever the caller needs is copied out of the job here, as the
                                 // job deletes itself afterwards.
                                 pending->result = answer(*done);
                                 pending->bFinished = true;
                                 pending->done.notify_all();
                             });
            job->start();
        },
        Qt::QueuedConnection);
    // An answer given before this lock is taken is not lost: bFinished is then already true and
    // the wait has nothing to wait for.
    const CMutexLock lock(pending->mutex);
    const auto finished = [&pending]() REQUIRES(pending->mutex) { return pending->bFinished; };
    // Giving up does not cancel the job. A Write reported as timed out may still reach the keyring
    // later.
    if (!pending->mutex.WaitFor(pending->done, std::chrono::milliseconds(m_nTimeoutMs), finished)) {
        // Whole seconds, rounded down: 120000 ms gives "120 s", 1500 ms gives "1 s".
        return {SSecretResult::FAILED, "",
                "no answer within " + std::to_string(m_nTimeoutMs / 1000) + " s"};
    }
    return pending->result;
}

// Looks only at the address and connects to nothing, so true does not mean that a bus answers.
// `reason` is set only when the result is false.
bool CQtKeychainSecretStore::HasSessionBus(std::string& reason) const {
    if (SessionBusAddress().empty()) {
        // Asking would make the D-Bus library start a bus of its own.
        reason = "no desktop session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return false;
    }
    return true;
}

bool CQtKeychainSecretStore::Answers() {
    std::string reason;
    if (!HasSessionBus(reason)) {
        return false;
    }
    bool bAnswers = false;
    {
        // The inner block drops this handle before disconnectFromBus, since a connection stays
        // open while a QDBusConnection still refers to it.
        const QDBusConnection bus = QDBusConnection::connectToBus(
            QString::fromStdString(SessionBusAddress()), PROBE_CONNECTION);
        if (bus.isConnected() && bus.interface() != nullptr) {
            // A service that is installed but not running counts too, as the bus starts it on the
            // first call.
            bAnswers = bus.interface()->isServiceRegistered(SECRETS_NAME).value() ||
                       bus.interface()->activatableServiceNames().value().contains(SECRETS_NAME);
        }
        // The short circuit keeps HasDefaultCollection from calling a service that nobody offers.
        bAnswers = bAnswers && HasDefaultCollection(bus);
    }
    // Frees the name, so the next probe connects afresh instead of getting this connection back.
    QDBusConnection::disconnectFromBus(PROBE_CONNECTION);
    return bAnswers;
}

bool CQtKeychainSecretStore::HasDefaultCollection(const QDBusConnection& bus) const {
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(
                     SECRETS_NAME, QStringLiteral("/org/freedesktop/secrets"),
                     QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"))
                     << QStringLiteral("default"),
                 QDBus::Block, m_nTimeoutMs);
    // A call that times out also arrives as an error message, and so gives false.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A service without aliases stores where it likes; only a missing answer is a no.
        return reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
    }
    if (reply.arguments().size() != 1) {
        return false;
    }
    // "/" names no collection. A fresh keyring daemon that nobody has unlocked has none, yet
    // may name "login" as the default all the same: the collection must be one it has.
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    // A second blocking call with the same limit, so this method can take up to twice
    // m_nTimeoutMs.
    const QDBusMessage collections = bus.call(
        QDBusMessage::createMethodCall(SECRETS_NAME, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
            << QStringLiteral("org.freedesktop.Secret.Service") << QStringLiteral("Collections"),
        QDBus::Block, m_nTimeoutMs);
    if (path == QStringLiteral("/") || collections.arguments().size() != 1) {
        return false;
    }
    // Properties.Get wraps its value in a variant, which has to be opened before the list of paths
    // can be read.
    const QDBusVariant value = qdbus_cast<QDBusVariant>(collections.arguments().at(0));
    return qdbus_cast<QList<QDBusObjectPath>>(value.variant()).contains(QDBusObjectPath(path));
}

// Used by Read after NOT_FOUND. When the search itself fails the answer is false, and NOT_FOUND
// stands.
bool CQtKeychainSecretStore::IsLocked(const std::string& key) const {
    bool bLocked = false;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(
            QString::fromStdString(SessionBusAddress()), PROBE_CONNECTION);
        // QtDBus can send a string map as an argument only once its type is registered;
        // registering it again does no harm.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        // The attributes under which QtKeychain keeps its items.
        const QMap<QString, QString> attributes = {
            {QStringLiteral("server"), QString::fromLatin1(SECRET_SERVICE_NAME)},
            {QStringLiteral("user"), QString::fromStdString(key)}};
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall(SECRETS_NAME, QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("SearchItems"))
                << QVariant::fromValue(attributes),
            QDBus::Block, m_nTimeoutMs);
        // SearchItems answers with two lists, the unlocked items and then the locked ones; index 1
        // is the locked list.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
            bLocked = !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
        }
    }
    QDBusConnection::disconnectFromBus(PROBE_CONNECTION);
    return bLocked;
}

SSecretResult CQtKeychainSecretStore::Read(const std::string& key) {
    std::string reason;
    if (!HasSessionBus(reason)) {
        return {SSecretResult::FAILED, "", reason};
    }
    const SSecretResult result = Run(
        [key] {
            auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(SECRET_SERVICE_NAME));
            job->setKey(QString::fromStdString(key));
            return job;
        },
        [](QKeychain::Job& done) {
            SSecretResult answer = ErrorOf(done);
            if (answer.status == SSecretResult::OK) {
                // Taken as bytes, not as text, so a secret that Write stored as binary comes back
                // unchanged.
                const QByteArray secret =
                    static_cast<QKeychain::ReadPasswordJob&>(done).binaryData();
                // The explicit length keeps zero bytes inside the secret.
                answer.strSecret.assign(secret.constData(),
                                        static_cast<std::size_t>(secret.size()));
            }
            return answer;
        });
    // A keyring that stayed locked (its unlock prompt dismissed or impossible) reads as if
    // the item were not there: tell the two apart.
    if (result.status == SSecretResult::NOT_FOUND && IsLocked(key)) {
        return {SSecretResult::FAILED, "", "the keyring is locked and was not unlocked"};
    }
    return result;
}

SSecretResult CQtKeychainSecretStore::Write(const std::string& key, const std::string& secret) {
    std::string reason;
    if (!HasSessionBus(reason)) {
        return {SSecretResult::FAILED, "", reason};
    }
    return Run(
        [key, secret] {
            auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(SECRET_SERVICE_NAME));
            job->setKey(QString::fromStdString(key));
            // Text items are what other programs (secret-tool, mpop, Seahorse) show as they are.
            if (IsUtf8Text(secret)) {
                // fromStdString decodes UTF-8 and would replace invalid bytes, so only a secret
                // that passed IsUtf8Text may go this way.
                job->setTextData(QString::fromStdString(secret));
            } else {
                job->setBinaryData(
                    QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
            }
            return job;
        },
        [](QKeychain::Job& done) { return ErrorOf(done); });
}

SSecretResult CQtKeychainSecretStore::Remove(const std::string& key) {
    std::string reason;
    if (!HasSessionBus(reason)) {
        return {SSecretResult::FAILED, "", reason};
    }
    return Run(
        [key] {
            auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(SECRET_SERVICE_NAME));
            job->setKey(QString::fromStdString(key));
            return job;
        },
        [](QKeychain::Job& done) {
            SSecretResult answer = ErrorOf(done);
            // Makes removal repeatable: the wanted state, no item under the key, is already
            // reached.
            return answer.status == SSecretResult::NOT_FOUND
                       ? SSecretResult{SSecretResult::OK, "", ""}
                       : answer;
        });
}

// C linkage keeps the symbol's name unmangled, so it can be looked up as KEYRING_MODULE_ENTRIES;
// default visibility exports it even when the module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) const SKeyringModuleEntries*
larkbell_keyring_entries() {
    // Static, so the returned pointer stays valid while the module is loaded. The maker captures
    // nothing, which is what lets it become a plain function pointer.
    static const SKeyringModuleEntries entries = {
        KEYRING_MODULE_VERSION, [](int timeoutMs) -> std::unique_ptr<ISecretStore> {
            // The store's code lives in this module, which must therefore stay loaded as long as a
            // store made here exists.
            return std::make_unique<CQtKeychainSecretStore>(timeoutMs);
        }};
    return &entries;
}
