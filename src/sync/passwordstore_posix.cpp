/*
 * Handles a read, write or removal in two stages: the session bus is asked whether a secret store
 * runs or can be started, and only then does a QtKeychain job start. WhenStoreReachable is the
 * gate: it runs the ReadNow, WriteNow or RemoveNow step handed to it, or answers NoStore. The
 * job's finished signal then brings the result, which AnswerOf translates. A PasswordStore
 * destroyed while waiting no longer calls back.
 */
#include "sync/passwordstore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {

PasswordStore::Answer AnswerOf(const QKeychain::Job& job) {
    PasswordStore::Answer answer;
    answer.message = job.errorString();
    switch (job.error()) {
        case QKeychain::NoError:
            answer.outcome = PasswordStore::Outcome::Done;
            answer.message.clear();
            break;
        case QKeychain::EntryNotFound:
            answer.outcome = PasswordStore::Outcome::NotStored;
            break;
        // QtKeychain's own reports of a missing store join the bus check's answer here; a locked
        // store or a refusal falls to the default and stays Failed, with its message.
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            answer.outcome = PasswordStore::Outcome::NoStore;
            break;
        default:
            answer.outcome = PasswordStore::Outcome::Failed;
            break;
    }
    return answer;
}

// Every job: deleted once it has answered, and never kept in a file when the store is missing.
template <class Job>
Job* NewJob(const QString& service, const QString& key) {
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// The names under which a secret store answers on the session bus: the Secret Service, and
// KWallet, which QtKeychain speaks to directly on KDE.
const QStringList kStoreNames{QStringLiteral("org.freedesktop.secrets"),
                              QStringLiteral("org.kde.kwalletd6"),
                              QStringLiteral("org.kde.kwalletd5")};

}  // namespace

// QtKeychain reports a missing store as an unnamed error, in words that differ with the backend
// and the language; the bus says it plainly: no session bus, or no store running or startable.
void PasswordStore::WhenStoreReachable(std::function<void()> run, Callback done) {
    // The random part keeps overlapping requests apart: connectToBus returns the existing
    // connection when a name is taken, and the first request to finish would disconnect the
    // others.
    const QString name = QStringLiteral("quonda-keychain-") + QUuid::createUuid().toString();
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    const auto noStore = [done](const QString& why) { done(Answer{Outcome::NoStore, {}, why}); };
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        QDBusConnection::disconnectFromBus(name);
        noStore(QStringLiteral("no session bus: %1").arg(why));
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(bus.interface()->asyncCall(QStringLiteral("ListNames")), this);
    // A store that is installed but not yet running is absent from ListNames and appears only in
    // this list.
    auto* activatable = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("ListActivatableNames")), this);
    // Both copies of collect share these and outlive this function, hence the shared pointers.
    auto answered = std::make_shared<int>(0);
    auto names = std::make_shared<QStringList>();
    const auto collect = [=](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QStringList> reply = *call;
        // A failed reply adds no names but still counts below: one failure leaves the other list
        // to decide, two end in NoStore.
        if (!reply.isError()) *names << reply.value();
        call->deleteLater();
        if (++*answered < 2) return;
        QDBusConnection::disconnectFromBus(name);
        for (const QString& store : kStoreNames) {
            if (names->contains(store)) {
                run();
                return;
            }
        }
        noStore(QStringLiteral("no secret service on the session bus"));
    };
    connect(watcher, &QDBusPendingCallWatcher::finished, this, collect);
    connect(activatable, &QDBusPendingCallWatcher::finished, this, collect);
}

// The callback goes both into the step and beside it, but one request uses just one of them: the
// step's after the job, or the gate's with NoStore.
void PasswordStore::Read(const QString& key, Callback done) {
    WhenStoreReachable([=] { ReadNow(key, done); }, done);
}

void PasswordStore::ReadNow(const QString& key, Callback done) {
    auto* job = NewJob<QKeychain::ReadPasswordJob>(m_service, key);
    // Connected before start so that the result cannot be missed; the job deletes itself only
    // after this handler, so its text can still be read here.
    connect(job, &QKeychain::Job::finished, this, [job, done](QKeychain::Job*) {
        Answer answer = AnswerOf(*job);
        if (answer.outcome == Outcome::Done) answer.password = job->textData();
        done(answer);
    });
    job->start();
}

void PasswordStore::Write(const QString& key, const QString& password, Callback done) {
    WhenStoreReachable([=] { WriteNow(key, password, done); }, done);
}

void PasswordStore::WriteNow(const QString& key, const QString& password, Callback done) {
    auto* job = NewJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this,
            [job, done](QKeychain::Job*) { done(AnswerOf(*job)); });
    job->start();
}

void PasswordStore::Remove(const QString& key, Callback done) {
    WhenStoreReachable([=] { RemoveNow(key, done); }, done);
}

// Removing the same key twice answers Done both times, without the job's error text.
void PasswordStore::RemoveNow(const QString& key, Callback done) {
    auto* job = NewJob<QKeychain::DeletePasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this, [job, done](QKeychain::Job*) {
        Answer answer = AnswerOf(*job);
        // Gone is what was asked for.
        if (answer.outcome == Outcome::NotStored) answer = Answer{Outcome::Done, {}, {}};
        done(answer);
    });
    job->start();
}
