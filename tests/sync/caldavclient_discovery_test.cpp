// Finding and making task collections on a real Radicale.
#include <gtest/gtest.h>

#include <QNetworkReply>

#include "sync/caldavclient_fixture.h"

namespace {

using CalDavDiscovery = CalDavTest;

const CollectionInfo* Named(const QList<CollectionInfo>& found, const QString& name) {
    for (const CollectionInfo& c : found) {
        if (c.displayName == name) return &c;
    }
    return nullptr;
}

TEST_F(CalDavDiscovery, MadeCollectionIsFoundFromRootPrincipalAndItself) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl made = NewCollection(dav, server(), QStringLiteral("買い物 & errands"));
    ASSERT_FALSE(made.isEmpty());

    struct Case {
        const char* name;
        QUrl url;
    };
    QUrl withoutSlash = made;
    withoutSlash.setPath(made.path().chopped(1));
    const Case cases[] = {
        {"ServerRoot", server().rootUrl()},
        {"ServerWithoutPath", QUrl(server().rootUrl().toString().chopped(1))},
        {"Principal", server().principalUrl()},
        {"Collection", made},
        {"CollectionWithoutSlash", withoutSlash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DavTestClient::Discovered found = dav.discover(c.url);
        ASSERT_TRUE(found.error.ok()) << found.error;
        EXPECT_EQ(found.homeSet, server().principalUrl());
        const CollectionInfo* tasks = Named(found.collections, QStringLiteral("買い物 & errands"));
        ASSERT_NE(tasks, nullptr);
        EXPECT_EQ(tasks->url, made);
        EXPECT_TRUE(tasks->holdsTasks);
        EXPECT_TRUE(tasks->offersSyncCollection);
    }
}

TEST_F(CalDavDiscovery, CollectionForEventsOnlyIsFoundButHoldsNoTasks) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl home = dav.discover(server().principalUrl()).homeSet;
    // An events calendar as a calendar program makes it: this client only makes task ones.
    const QUrl events = home.resolved(QUrl(QStringLiteral("events-only/")));
    QNetworkAccessManager network;
    QNetworkRequest request(events);
    const QByteArray pair = (server().user() + ':' + server().password()).toUtf8();
    request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    QNetworkReply* reply = network.sendCustomRequest(
        request, "MKCALENDAR",
        "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
        "<d:displayname>Events</d:displayname><c:supported-calendar-component-set>"
        "<c:comp name=\"VEVENT\"/></c:supported-calendar-component-set></d:prop></d:set>"
        "</c:mkcalendar>");
    ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
        << reply->errorString().toStdString();
    reply->deleteLater();

    const DavTestClient::Discovered found = dav.discover(server().rootUrl());
    ASSERT_TRUE(found.error.ok()) << found.error;
    const CollectionInfo* info = Named(found.collections, QStringLiteral("Events"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->holdsTasks);
}

TEST_F(CalDavDiscovery, WrongPasswordIsLoginRefused) {
    DavSettings settings = SettingsFor(server());
    settings.password = QStringLiteral("not-") + settings.password;
    DavTestClient dav(settings);
    const DavTestClient::Discovered found = dav.discover(server().rootUrl());
    EXPECT_EQ(found.error.kind, DavError::LoginRefused) << found.error;
    EXPECT_EQ(found.error.httpStatus, 401);
    EXPECT_FALSE(found.error.message.contains(settings.password));
}

TEST_F(CalDavDiscovery, NothingListeningIsANetworkError) {
    RadicaleServer gone;
    ASSERT_TRUE(gone.start()) << gone.error().toStdString();
    const QUrl url = gone.rootUrl();
    gone.stop();
    DavTestClient dav(SettingsFor(gone));
    EXPECT_EQ(dav.discover(url).error.kind, DavError::Network);
}

}  // namespace
