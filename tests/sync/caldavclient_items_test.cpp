// Reading and writing a collection's items on each real server: incremental fetch, listing,
// multiget in batches, conditional writes.
#include <gtest/gtest.h>

#include <QMap>
#include <QNetworkReply>
#include <QSet>

#include "sync/caldavclient_fixture.h"

namespace {

using CalDavItems = CalDavTest;

// The URL of an item in a collection. The collection's URL must end in a slash, or its last
// segment is replaced: /alice/x/ with a.ics gives /alice/x/a.ics, but /alice/x gives /alice/a.ics.
// Names are read as Latin-1, so keep them ASCII.
QUrl Item(const QUrl& collection, const char* name) {
    return collection.resolved(QUrl(QString::fromLatin1(name)));
}

// Turns a list into a map of href to etag, so that comparisons ignore the order in which a server
// lists its items. An href given twice collapses into its last entry, so a test that cares about
// doubles must count the list as well.
QMap<QString, QByteArray> Etags(const QList<DavItem>& items) {
    QMap<QString, QByteArray> etags;
    for (const DavItem& item : items) etags.insert(item.href, item.etag);
    return etags;
}

// Each item's body as a plain GET answers it, path -> bytes.
QMap<QString, QByteArray> GetAll(const CalDavServer& on, const QUrl& collection,
                                 const QStringList& paths) {
    // Bypasses the client under test, so its answers can be checked against what the server itself
    // hands out. All requests start at once and a counter tells when the last is done; with no
    // paths the wait ends immediately.
    QNetworkAccessManager network;
    QMap<QString, QByteArray> bodies;
    int waiting = 0;
    for (const QString& path : paths) {
        QNetworkRequest request(CalDavClient::ItemUrl(collection, path));
        const QByteArray pair = (on.user() + ':' + on.password()).toUtf8();
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
        QNetworkReply* reply = network.get(request);
        ++waiting;
        // The reply and the path are captured by value, as the loop has moved on by the time the
        // signal comes. The map and the counter are captured by reference and stay alive because
        // the function waits below.
        QObject::connect(reply, &QNetworkReply::finished, [&, reply, path] {
            // A failed GET is recorded but still counts down, so one bad item doesn't hold up the
            // wait until its timeout.
            EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
            bodies.insert(path, reply->readAll());
            reply->deleteLater();
            --waiting;
        });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting == 0; }, 120000));
    return bodies;
}

TEST_P(CalDavItems, SyncCollectionFromScratchThenOnlyWhatChanged) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("sync"));
    QMap<QString, QByteArray> etags;
    for (const char* name : {"a.ics", "b.ics", "c.ics"}) {
        const DavTestClient::Written w = dav.put(Item(tasks, name), Vtodo(name, name));
        ASSERT_TRUE(w.error.ok()) << w.error;
        // Keyed by path because the client reports hrefs as paths, not as full URLs.
        etags.insert(Item(tasks, name).path(), w.etag);
    }

    // Without a token the server reports the whole collection: every item counts as changed and
    // none as removed.
    const DavTestClient::Synced first = dav.syncCollection(tasks, {});
    ASSERT_TRUE(first.error.ok()) << first.error;
    EXPECT_EQ(Etags(first.changed), etags);
    EXPECT_TRUE(first.removed.isEmpty());
    ASSERT_FALSE(first.token.isEmpty());
    // The same token as the collection's property, which a first sync reads instead.
    const DavTestClient::Written current = dav.currentToken(tasks);
    ASSERT_TRUE(current.error.ok()) << current.error;
    // This helper returns its value in the etag field, which here holds the sync token.
    EXPECT_EQ(current.etag, first.token);

    // Between the two syncs one item is replaced, one deleted and one added, while a.ics stays
    // untouched and so must be absent from the next answer.
    const DavTestClient::Written b = dav.put(Item(tasks, "b.ics"), Vtodo("b.ics", "b again"),
                                             etags[Item(tasks, "b.ics").path()]);
    ASSERT_TRUE(b.error.ok()) << b.error;
    ASSERT_TRUE(dav.remove(Item(tasks, "c.ics")).ok());
    const DavTestClient::Written d = dav.put(Item(tasks, "d.ics"), Vtodo("d.ics", "d"));
    ASSERT_TRUE(d.error.ok()) << d.error;

    const DavTestClient::Synced next = dav.syncCollection(tasks, first.token);
    ASSERT_TRUE(next.error.ok()) << next.error;
    EXPECT_EQ(Etags(next.changed),
              (QMap<QString, QByteArray>{{Item(tasks, "b.ics").path(), b.etag},
                                         {Item(tasks, "d.ics").path(), d.etag}}));
    EXPECT_EQ(next.removed, QStringList{Item(tasks, "c.ics").path()});
    // The token has to move on with the changes, or the next sync would report the same ones
    // again.
    EXPECT_NE(next.token, first.token);

    // Syncing from the newest token with nothing written in between must give an empty answer, not
    // an error.
    const DavTestClient::Synced quiet = dav.syncCollection(tasks, next.token);
    ASSERT_TRUE(quiet.error.ok()) << quiet.error;
    EXPECT_TRUE(quiet.changed.isEmpty());
    EXPECT_TRUE(quiet.removed.isEmpty());
}

TEST_P(CalDavItems, ForgottenTokenIsRefusedAndListingStillServes) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("forgotten"));
    const DavTestClient::Written a = dav.put(Item(tasks, "a.ics"), Vtodo("a", "a"));
    ASSERT_TRUE(a.error.ok()) << a.error;

    // Radicale names the precondition; Xandikos, asked for a commit its store does not hold,
    // fails with a 500.
    const bool radicale = kind() == ServerKind::Radicale;
    // Neither token was ever handed out by this server, which stands for one it has since
    // forgotten.
    const DavTestClient::Synced stale =
        dav.syncCollection(tasks, radicale ? "http://radicale.org/ns/sync/" + QByteArray(64, 'e')
                                           : QByteArray(40, 'e'));
    // The two servers fail in different ways, so code that falls back to a listing can't wait for
    // SyncTokenInvalid alone.
    EXPECT_EQ(stale.error.kind, radicale ? DavError::SyncTokenInvalid : DavError::Server)
        << stale.error;

    // A listing needs no token, so it still works after the refusal and gives the same etag as the
    // write did.
    const DavTestClient::Items listed = dav.listEtags(tasks);
    ASSERT_TRUE(listed.error.ok()) << listed.error;
    EXPECT_EQ(Etags(listed.items),
              (QMap<QString, QByteArray>{{Item(tasks, "a.ics").path(), a.etag}}));
}

TEST_P(CalDavItems, MultigetOfManyItemsInBatchesGivesEveryBodyAsStored) {
    DavSettings settings = SettingsFor(server());
    // 300 items in batches of 64 make four full batches (256 items) and a fifth of 44.
    settings.multigetBatch = 64;  // several batches, the last one short
    DavTestClient dav(settings);
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("many"));

    // Written all at once: the client keeps them in flight together.
    QMap<QString, QByteArray> bodies;
    int waiting = 0;
    // The summary line is well over the 75 octets after which iCalendar folds: for item 0 it takes
    // 8 for SUMMARY:, 10 for the Japanese word and its space, 2 for the number and its space, and
    // 90 for the x's, 110 in all.
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = "t" + QByteArray::number(i) + ".ics";
        const QUrl url = Item(tasks, name.constData());
        // Long, folded and non-ASCII lines, as other programs write them.
        const QByteArray body =
            Vtodo(name, "タスク " + QByteArray::number(i) + " " + QByteArray(90, 'x'));
        // The keys are the paths that multiget and the plain GETs are asked for below.
        bodies.insert(url.path(), body);
        ++waiting;
        dav.client().Put(url, body, {}, [&waiting](const DavError& e, const QByteArray&) {
            EXPECT_TRUE(e.ok()) << e;
            --waiting;
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting == 0; }, 120000));

    const DavTestClient::Items got = dav.multiget(tasks, bodies.keys());
    ASSERT_TRUE(got.error.ok()) << got.error;
    ASSERT_EQ(got.items.size(), 300);
    // The server stores its own serialisation (it folds long lines): the bodies are compared
    // with what a plain GET of each item gives.
    const QMap<QString, QByteArray> stored = GetAll(server(), tasks, bodies.keys());
    // The etags come from a separate listing, so multiget and listing must agree on each item's
    // version.
    const QMap<QString, QByteArray> etags = Etags(dav.listEtags(tasks).items);
    // The count of 300 alone would also hold if one item came twice and another not at all; 300
    // different hrefs rule that out.
    QSet<QString> seen;
    for (const DavItem& item : got.items) {
        EXPECT_EQ(item.data.toStdString(), stored.value(item.href).toStdString());
        EXPECT_EQ(item.etag, etags.value(item.href)) << item.href.toStdString();
        seen.insert(item.href);
    }
    EXPECT_EQ(seen.size(), 300);

    // An href gone meanwhile is simply not in the answer.
    const QStringList some{bodies.firstKey(), tasks.path() + QStringLiteral("never-was.ics")};
    // A missing item makes the answer shorter but is no error, so callers have to compare what
    // they asked for with what they got.
    const DavTestClient::Items partial = dav.multiget(tasks, some);
    ASSERT_TRUE(partial.error.ok()) << partial.error;
    ASSERT_EQ(partial.items.size(), 1);
    EXPECT_EQ(partial.items[0].href, bodies.firstKey());
}

TEST_P(CalDavItems, FetchAllGivesEveryTaskWithItsBodyAndNoEvent) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("all"));
    QStringList paths;
    for (const char* name : {"a.ics", "b.ics", "c.ics"}) {
        ASSERT_TRUE(dav.put(Item(tasks, name), Vtodo(name, name)).error.ok());
        paths << Item(tasks, name).path();
    }
    // The event goes into the same collection as the tasks, so leaving it out is the work of the
    // fetch and not of the choice of collection.
    const QByteArray event =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quonda tests//EN\r\nBEGIN:VEVENT\r\n"
        "UID:e\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240102T100000Z\r\nSUMMARY:meeting\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(dav.put(Item(tasks, "e.ics"), event).error.ok());

    const DavTestClient::Items all = dav.fetchAll(tasks);
    ASSERT_TRUE(all.error.ok()) << all.error;
    const QMap<QString, QByteArray> stored = GetAll(server(), tasks, paths);
    // As the fetch gives three items, this also shows that the listing leaves the event out.
    EXPECT_EQ(Etags(all.items), Etags(dav.listEtags(tasks).items));
    ASSERT_EQ(all.items.size(), 3);
    for (const DavItem& item : all.items)
        EXPECT_EQ(item.data.toStdString(), stored.value(item.href).toStdString());
}

// Asked of each item itself: what a report since a token may never name, an item made and
// deleted after it, is seen gone.
TEST_P(CalDavItems, EachItemAskedItselfGivesItsEtagOrIsGone) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("asked"));
    const DavTestClient::Written a = dav.put(Item(tasks, "a.ics"), Vtodo("a", "a"));
    ASSERT_TRUE(a.error.ok()) << a.error;
    ASSERT_TRUE(dav.put(Item(tasks, "b.ics"), Vtodo("b", "b")).error.ok());
    ASSERT_TRUE(dav.remove(Item(tasks, "b.ics")).ok());
    // One item that exists, one made and deleted, and one that never was.
    const QStringList hrefs = {Item(tasks, "a.ics").path(), Item(tasks, "b.ics").path(),
                               Item(tasks, "never.ics").path()};
    // The pair keeps its own copy of the changes, so they can be read after the callback has
    // returned.
    std::optional<std::pair<DavError, SyncChanges>> answer;
    dav.client().ItemEtags(tasks, hrefs, [&](const DavError& e, const SyncChanges& looked) {
        answer.emplace(e, looked);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    ASSERT_TRUE(answer->first.ok()) << answer->first;
    const auto& members = answer->second.members;
    // Each href asked for gets an entry, the missing ones too, unlike multiget, which leaves them
    // out. Checked first because the lookups below need all three entries.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(SyncChanges::FateOf(members.at(hrefs[0])), SyncChanges::Present);
    EXPECT_EQ(members.at(hrefs[0]).etag, a.etag);
    EXPECT_EQ(SyncChanges::FateOf(members.at(hrefs[1])), SyncChanges::Gone);
    // An item that never existed looks the same as a deleted one.
    EXPECT_EQ(SyncChanges::FateOf(members.at(hrefs[2])), SyncChanges::Gone);
}

// Plays two devices writing one item. A put without an etag may only create, and a put with one
// may only replace that very version; whatever else it meets is refused and left as it is.
TEST_P(CalDavItems, WritesNeverGoOverAVersionNotSeen) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl tasks = NewCollection(dav, server(), QStringLiteral("race"));
    const QUrl url = Item(tasks, "race.ics");

    const DavTestClient::Written made = dav.put(url, Vtodo("race", "one"));
    ASSERT_TRUE(made.error.ok()) << made.error;
    // The conditional writes below depend on having a real etag from the first one.
    ASSERT_FALSE(made.etag.isEmpty());
    // Another device made the same item first.
    EXPECT_EQ(dav.put(url, Vtodo("race", "mine")).error.kind, DavError::PreconditionFailed);

    const DavTestClient::Written second = dav.put(url, Vtodo("race", "two"), made.etag);
    ASSERT_TRUE(second.error.ok()) << second.error;
    EXPECT_NE(second.etag, made.etag);
    // A device still holding the first version.
    const DavTestClient::Written stale = dav.put(url, Vtodo("race", "stale"), made.etag);
    EXPECT_EQ(stale.error.kind, DavError::PreconditionFailed) << stale.error;
    EXPECT_EQ(stale.error.httpStatus, 412);
    // Deleting with an outdated etag is refused too, so a change made elsewhere isn't lost to a
    // delete.
    EXPECT_EQ(dav.remove(url, made.etag).kind, DavError::PreconditionFailed);

    // Read back to show that the refused writes left no trace: the summary is still two, neither
    // mine nor stale.
    const DavTestClient::Items kept = dav.multiget(tasks, {url.path()});
    ASSERT_EQ(kept.items.size(), 1);
    EXPECT_TRUE(kept.items[0].data.contains("SUMMARY:two")) << kept.items[0].data.toStdString();
    EXPECT_TRUE(dav.remove(url, second.etag).ok());
    // A remove without an etag sets no condition, unlike a put without one, so the missing item
    // itself is what is reported.
    EXPECT_EQ(dav.remove(url).kind, DavError::NotFound);
}

ON_EVERY_SERVER(CalDavItems);

}  // namespace
