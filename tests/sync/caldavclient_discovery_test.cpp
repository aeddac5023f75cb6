// Finding and making task collections on each real server.
#include <gtest/gtest.h>

#include <QNetworkReply>

#include "sync/caldavclient_fixture.h"
#include "sync/linking.h"

namespace {

using CalDavDiscovery = CalDavTest;

// Gives the first collection with this display name, or nullptr when there is none. Names need not
// be unique, and the suite's server also holds the collections of earlier tests, so each test
// picks a name of its own. The pointer points into the list passed in: keep that list in a
// variable while using it, never pass a temporary.
const CollectionInfo* Named(const QList<CollectionInfo>& found, const QString& name) {
    for (const CollectionInfo& c : found) {
        if (c.displayName == name) return &c;
    }
    return nullptr;
}

// Discovery must end at the same home and the same collection whichever URL a user types. The name
// mixes Japanese and an ampersand, so it only comes back equal if it survives XML escaping on the
// way out and on the way in.
TEST_P(CalDavDiscovery, MadeCollectionIsFoundFromRootPrincipalAndItself) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl made = NewCollection(dav, server(), QStringLiteral("買い物 & errands"));
    ASSERT_FALSE(made.isEmpty());

    struct Case {
        const char* name;
        QUrl url;
    };
    // Works on a copy, since the untouched URL is what each answer is compared with. Chopping one
    // character relies on the collection's path ending in a slash: /x/work/ becomes /x/work.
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
        // Held in a local for the whole pass, because the pointer from Named below points into its
        // list.
        const DavTestClient::Discovered found = dav.discover(c.url);
        ASSERT_TRUE(found.error.ok()) << found.error;
        EXPECT_EQ(found.homeSet, server().homeSetUrl());
        const CollectionInfo* tasks = Named(found.collections, QStringLiteral("買い物 & errands"));
        ASSERT_NE(tasks, nullptr);
        // Also holds for the case typed without its slash: the client reports the collection's
        // full URL, not the one it was given.
        EXPECT_EQ(tasks->url, made);
        EXPECT_TRUE(tasks->holdsTasks);
        EXPECT_TRUE(tasks->offersSyncCollection);
    }
}

TEST_P(CalDavDiscovery, CollectionForEventsOnlyIsFoundButHoldsNoTasks) {
    if (kind() == ServerKind::Xandikos)
        GTEST_SKIP() << "every calendar of Xandikos takes every component";
    DavTestClient dav(SettingsFor(server()));
    // Resolving a relative URL replaces whatever follows the last slash, so the home must end in
    // one: /alice/ gives /alice/events-only/, while /alice would give /events-only/.
    const QUrl home = dav.discover(server().principalUrl()).homeSet;
    // An events calendar as a calendar program makes it: this client only makes task ones.
    const QUrl events = home.resolved(QUrl(QStringLiteral("events-only/")));
    // A plain Qt client, outside the class under test, sets the scene. It is declared before the
    // reply because it owns the replies it hands out.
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
    // The wait runs the event loop, without which the reply would never finish.
    ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
    // 201 means the collection was really made. The path is fixed, so this succeeds only once per
    // storage: MKCALENDAR on an existing collection is refused.
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
        << reply->errorString().toStdString();
    reply->deleteLater();

    const DavTestClient::Discovered found = dav.discover(server().rootUrl());
    ASSERT_TRUE(found.error.ok()) << found.error;
    const CollectionInfo* info = Named(found.collections, QStringLiteral("Events"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->holdsTasks);

    // A list named like it is linked to a task collection of its own, made for it.
    std::optional<std::pair<DavError, CollectionInfo>> linked;
    // The callback writes to a local by reference, so the test must wait for it before leaving.
    // The optional tells "not called yet" from "called with an error".
    FindOrMakeCollection(dav.client(), server().rootUrl(), {}, QStringLiteral("Events"),
                         [&](const DavError& e, const CollectionInfo& c) { linked.emplace(e, c); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return linked.has_value(); }, 60000));
    ASSERT_TRUE(linked->first.ok()) << linked->first;
    // Two collections now share one display name, so the URL is what tells them apart.
    EXPECT_NE(linked->second.url, events);
    EXPECT_EQ(linked->second.displayName, QStringLiteral("Events"));
}

TEST_P(CalDavDiscovery, WrongPasswordIsLoginRefused) {
    if (!server().checksPassword()) GTEST_SKIP() << server().name() << " checks no password";
    DavSettings settings = SettingsFor(server());
    // Derived from the right password, so it differs from it whatever the options say:
    // wonderland-7 becomes not-wonderland-7.
    settings.password = QStringLiteral("not-") + settings.password;
    DavTestClient dav(settings);
    const DavTestClient::Discovered found = dav.discover(server().rootUrl());
    EXPECT_EQ(found.error.kind, DavError::LoginRefused) << found.error;
    EXPECT_EQ(found.error.httpStatus, 401);
    // Error messages may be shown or logged, so the password that was tried must not appear in
    // them.
    EXPECT_FALSE(found.error.message.contains(settings.password));
}

// A server that does not ask for the password, as Xandikos does not, or one that shows another
// view to a stranger, must have it with the first request: a client that waits to be asked
// would meet a 401 first on Radicale.
TEST_P(CalDavDiscovery, TheLoginTravelsWithTheFirstRequest) {
    if (!server().checksPassword()) GTEST_SKIP() << server().name() << " checks no password";
    // Measured before the first request, so that the check below reads only what this test caused.
    // The log of the shared server may already hold a 401 from the test with the wrong password.
    const qsizetype earlier = server().log().size();  // the suite shares the server
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("at once"));
    ASSERT_TRUE(dav.put(tasks.resolved(QUrl(QStringLiteral("a.ics"))), Vtodo("a", "a")).error.ok());
    ASSERT_TRUE(dav.syncCollection(tasks, {}).error.ok());
    const QString log = server().log().mid(earlier);
    // Shows that the log does record logins; on an empty log the check for a missing 401 would
    // pass without proving anything.
    EXPECT_TRUE(log.contains(QLatin1String("Successful login"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("401 Unauthorized"))) << log.toStdString();
}

// Xandikos may keep schedule inbox and outbox collections in the home, and the outbox claims
// VTODO among its components: only a calendar by its resource type holds the list, even one
// named like it.
TEST_P(CalDavDiscovery, ScheduleCollectionsInTheHomeAreNoTaskCollections) {
    if (kind() != ServerKind::Xandikos) GTEST_SKIP() << "Radicale makes no schedule collections";
    DavTestClient dav(SettingsFor(server()));
    const QUrl home = dav.discover(server().principalUrl()).homeSet;
    ASSERT_FALSE(home.isEmpty());
    QNetworkAccessManager network;
    // Both collections get the display name that the list asks for further down, so a match by
    // name alone would find them.
    for (const char* type : {"schedule-inbox", "schedule-outbox"}) {
        // Extended MKCOL, as a server makes them for scheduling.
        QNetworkRequest request(home.resolved(QUrl(QString::fromLatin1(type) + '/')));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/xml");
        QNetworkReply* reply = network.sendCustomRequest(
            request, "MKCOL",
            "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
            "<d:resourcetype><d:collection/><c:" +
                QByteArray(type) +
                "/></d:resourcetype><d:displayname>work</d:displayname></d:prop></d:set>"
                "</d:mkcol>");
        ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
            << type << ": " << reply->readAll().toStdString();
        reply->deleteLater();
    }
    const DavTestClient::Discovered found = dav.discover(server().rootUrl());
    ASSERT_TRUE(found.error.ok()) << found.error;
    for (const CollectionInfo& c : found.collections)
        EXPECT_FALSE(c.url.path().contains(QLatin1String("schedule-")))
            << c.url.toString().toStdString();

    std::optional<std::pair<DavError, CollectionInfo>> linked;
    // Nothing but schedule collections is expected to carry this name, so the call has to pass
    // them over and still come back with a collection named work.
    FindOrMakeCollection(dav.client(), server().rootUrl(), {}, QStringLiteral("work"),
                         [&](const DavError& e, const CollectionInfo& c) { linked.emplace(e, c); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return linked.has_value(); }, 60000));
    ASSERT_TRUE(linked->first.ok()) << linked->first;
    EXPECT_FALSE(linked->second.url.path().contains(QLatin1String("schedule-")));
    EXPECT_EQ(linked->second.displayName, QStringLiteral("work"));
}

TEST_P(CalDavDiscovery, NothingListeningIsANetworkError) {
    // A server of its own, as the suite's shared one should not be stopped under the other tests.
    const std::unique_ptr<CalDavServer> gone = MakeServer(kind());
    ASSERT_TRUE(gone->start()) << gone->error().toStdString();
    // Taken while the server runs, so the URL names a port that did answer and on which nothing
    // listens after the stop.
    const QUrl url = gone->rootUrl();
    gone->stop();
    DavTestClient dav(SettingsFor(*gone));
    EXPECT_EQ(dav.discover(url).error.kind, DavError::Network);
}

// A TEST_P runs only once its suite is instantiated. Each test then appears once per server, as in
// WrongPasswordIsLoginRefused/Radicale.
ON_EVERY_SERVER(CalDavDiscovery);

}  // namespace
