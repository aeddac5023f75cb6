// Failures caused for real: a server killed or frozen mid-request, and a plain-HTTP server on
// another address of this machine that must never see the password.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include "sync/caldavclient_fixture.h"

namespace {

using CalDavFailures = CalDavTest;

TEST_P(CalDavFailures, ServerKilledMidRequestIsNetworkErrorAndWorksAgainAfterRestart) {
    const std::unique_ptr<CalDavServer> server = MakeServer(kind());
    CalDavServer& own = *server;
    ASSERT_TRUE(own.start()) << own.error().toStdString();
    DavTestClient dav(SettingsFor(own));
    const QUrl tasks = NewCollection(dav, own, QStringLiteral("killed"));
    ASSERT_TRUE(dav.put(tasks.resolved(QUrl(QStringLiteral("a.ics"))), Vtodo("a", "a")).error.ok());

    // Frozen, the server takes the connection and never answers: the request is in flight.
    ASSERT_TRUE(own.freeze()) << own.error().toStdString();
    std::optional<DavError> answer;
    dav.client().ListEtags(tasks, [&](const DavError& e, const QList<DavItem>&) { answer = e; });
    QTest::qWait(300);
    ASSERT_FALSE(answer);
    ASSERT_TRUE(own.kill()) << own.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(answer->kind, DavError::Network) << *answer;

    ASSERT_TRUE(own.restart()) << own.error().toStdString();
    const DavTestClient::Items after = dav.listEtags(tasks);
    ASSERT_TRUE(after.error.ok()) << after.error;
    EXPECT_EQ(after.items.size(), 1);
}

TEST_P(CalDavFailures, ServerThatNeverAnswersEndsInTimeout) {
    DavSettings settings = SettingsFor(server());
    settings.timeoutMs = 1000;
    DavTestClient dav(settings);
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("frozen"));
    ASSERT_TRUE(server().freeze()) << server().error().toStdString();
    const DavTestClient::Synced synced = dav.syncCollection(tasks, {});
    ASSERT_TRUE(server().thaw()) << server().error().toStdString();
    EXPECT_EQ(synced.error.kind, DavError::Timeout) << synced.error;
}

// An address of this machine that is not loopback, for a server the rules treat as remote.
QHostAddress OtherAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a;
    }
    return {};
}

TEST_P(CalDavFailures, PlainHttpToAnotherMachineNeverCarriesThePassword) {
    const QHostAddress address = OtherAddress();
    if (address.isNull()) GTEST_SKIP() << "no address but loopback on this machine";
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(address, 0)) << listener.errorString().toStdString();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.toString());
    url.setPort(listener.serverPort());
    url.setPath(QStringLiteral("/"));

    struct Case {
        const char* name;
        bool allowPlainHttp;
    };
    for (const Case c : {Case{"NotAllowed", false}, Case{"AllowedButWithPassword", true}}) {
        DavSettings settings = SettingsFor(server());
        settings.allowPlainHttp = c.allowPlainHttp;
        DavTestClient dav(settings);
        EXPECT_EQ(dav.discover(url).error.kind, DavError::PlainHttpRefused) << c.name;
        // Nothing reached the address, not even a connection.
        QTest::qWait(200);
        EXPECT_FALSE(listener.hasPendingConnections()) << c.name;
    }

    // Allowed and without a password the request does go out, and carries no credentials.
    DavSettings anonymous;
    anonymous.allowPlainHttp = true;
    anonymous.timeoutMs = 20000;
    DavTestClient dav(anonymous);
    std::optional<DavError> answer;
    dav.client().Discover(
        url, [&](const DavError& e, const QList<CollectionInfo>&, const QUrl&) { answer = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingConnections(); }, 20000));
    QTcpSocket* peer = listener.nextPendingConnection();
    QByteArray request;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            request += peer->readAll();
            return request.contains("\r\n\r\n");
        },
        20000));
    EXPECT_TRUE(request.startsWith("PROPFIND ")) << request.toStdString();
    EXPECT_FALSE(request.toLower().contains("authorization")) << request.toStdString();
    // Qt sends a request again once when the connection drops before an answer: nothing may
    // listen any more for the call to end.
    listener.close();
    peer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
}

ON_EVERY_SERVER(CalDavFailures);

}  // namespace
