// The password store on Windows against the Credential Manager itself, under a service name of
// the test's own: what is written is read back as it was, a missing one is NotStored, a
// removed one is gone, and a password longer than the store takes is refused in words.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QUuid>
#include <optional>

#include "sync/passwordstore.h"

namespace {

PasswordStore::Answer Await(const std::function<void(PasswordStore::Callback)>& call) {
    auto answer = std::make_shared<std::optional<PasswordStore::Answer>>();
    call([answer](const PasswordStore::Answer& a) { *answer = a; });
    EXPECT_FALSE(answer->has_value()) << "answered before the event loop ran";
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000)) {
        ADD_FAILURE() << "the store never answered";
        return {};
    }
    return **answer;
}

TEST(CredentialManager, KeepsReadsAndRemovesAPasswordOfItsServiceAlone) {
    int argc = 1;
    char name[] = "passwordstore_win_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    using Outcome = PasswordStore::Outcome;
    PasswordStore store(QStringLiteral("QuondaTest-") + QUuid::createUuid().toString());
    PasswordStore other(QStringLiteral("QuondaTest-") + QUuid::createUuid().toString());
    const QString key = PasswordStore::KeyFor(QUrl(QStringLiteral("https://dav.example/x/")),
                                              QStringLiteral("アリス"));

    EXPECT_EQ(Await([&](auto done) { store.Read(key, done); }).outcome, Outcome::NotStored);
    // Japanese, a space and characters outside the BMP travel as they are.
    const QString secret = QStringLiteral("パス ワード 😀 x");
    const auto written = Await([&](auto done) { store.Write(key, secret, done); });
    EXPECT_EQ(written.outcome, Outcome::Done) << written.message.toStdString();
    const auto read = Await([&](auto done) { store.Read(key, done); });
    EXPECT_EQ(read.outcome, Outcome::Done);
    EXPECT_EQ(read.password, secret);
    EXPECT_EQ(Await([&](auto done) { other.Read(key, done); }).outcome, Outcome::NotStored);

    const auto tooLong =
        Await([&](auto done) { store.Write(key, QString(2000, QLatin1Char('p')), done); });
    EXPECT_EQ(tooLong.outcome, Outcome::Failed);
    EXPECT_FALSE(tooLong.message.isEmpty());
    EXPECT_FALSE(tooLong.message.contains(QLatin1String("ppp")));
    EXPECT_EQ(Await([&](auto done) { store.Read(key, done); }).password, secret)
        << "a refused write keeps the password before it";

    EXPECT_EQ(Await([&](auto done) { store.Remove(key, done); }).outcome, Outcome::Done);
    EXPECT_EQ(Await([&](auto done) { store.Read(key, done); }).outcome, Outcome::NotStored);
    // Gone is what was asked for.
    EXPECT_EQ(Await([&](auto done) { store.Remove(key, done); }).outcome, Outcome::Done);
}

}  // namespace
