// The password store on a session without a secret service: an answer, not a failure.
#include "sync/passwordstore.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes a call that answers through a callback look synchronous: the event loop runs until the
// callback fills the slot. The slot is shared, not a local, because a callback that comes after
// the timeout would otherwise write into a frame that is gone.
PasswordStore::Answer Await(const std::function<void(PasswordStore::Callback)>& call) {
    auto answer = std::make_shared<std::optional<PasswordStore::Answer>>();
    call([answer](const PasswordStore::Answer& a) { *answer = a; });
    // The wait ends as soon as the answer is there, so the full minute is spent only when none
    // comes.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 60000)) {
        ADD_FAILURE() << "the store never answered";
        return {};
    }
    return **answer;
}

// Runs a read and then a write against a store with no service behind it. Both must end in
// NoStore; the label tells which of the two set-ups failed.
void ExpectNoStore(PasswordStore& store, const char* where) {
    const QString key = PasswordStore::KeyFor(QUrl(QStringLiteral("https://dav.example/x/")),
                                              QStringLiteral("alice"));
    const PasswordStore::Answer read = Await([&](auto done) { store.Read(key, done); });
    EXPECT_EQ(read.outcome, PasswordStore::Outcome::NoStore) << where << read.message.toStdString();
    EXPECT_TRUE(read.password.isEmpty());
    const PasswordStore::Answer write =
        Await([&](auto done) { store.Write(key, QStringLiteral("s3cret"), done); });
    EXPECT_EQ(write.outcome, PasswordStore::Outcome::NoStore) << where;
    // The message is text that may be shown or logged, so it must not carry the password it was
    // given.
    EXPECT_FALSE(write.message.contains(QStringLiteral("s3cret")));
}

TEST(PasswordStore, NoSecretServiceIsAnAnswerWithOrWithoutABus) {
    // One store object goes through both halves, so the second also covers a store that has
    // already met a missing bus.
    PasswordStore store;
    // No session bus at all, as over ssh.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("bus"));
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Nothing listens in the fresh directory yet, so a connection to this path fails. The daemon
    // below is started on the same path, and the variable need not change between the halves.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toUtf8());
    ExpectNoStore(store, "no bus: ");

    // A bus on which nothing offers the Secret Service.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--address=unix:path=") + socket});
    ASSERT_TRUE(bus.waitForStarted(10000)) << bus.errorString().toStdString();
    // A started process is not yet a listening one: the socket file shows that the daemon has come
    // far enough to be tried.
    const QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket) && !deadline.hasExpired()) QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(socket));
    ExpectNoStore(store, "bus without the service: ");

    bus.terminate();
    bus.waitForFinished(10000);
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

TEST(PasswordStore, KeyIsOneUserOnOneOrigin) {
    // The user comes from the second argument, so bob and his password drop out of the URL, as do
    // path, query and fragment. Scheme, host and the port 8443 stay.
    const QString key = PasswordStore::KeyFor(
        QUrl(QStringLiteral("https://bob:pw@dav.example:8443/cal/bob/tasks/?x#y")),
        QStringLiteral("alice"));
    EXPECT_EQ(key, QStringLiteral("alice@https://dav.example:8443"));
}

}  // namespace
