// The sync's plan as values: what a server's answers make of the snapshot, the names of new
// items, what answers to writes leave in the state, and the state kept in the end.
#include "sync/syncplan.h"

#include <gtest/gtest.h>

#include "sync/caldavclient_fixture.h"

namespace {

// Feeds hand-built answers to the functions that plan a sync and compares the values they leave,
// with no server running. The usual path starts at a last state, turns it into a snapshot, lets
// changes, look-ups or fetched bodies alter that snapshot, and ends in the state to keep. Writes
// take a second path: a plan pairs a write with the entry it concerns, and the answer to the write
// alters both. The closing tests cover the step before these, where a status and a body are sorted
// into what they mean.
const QUrl kCollection(QStringLiteral("https://dav.example/cal/alice/tasks/"));

// The uid doubles as the task's text, so a test can tell entries apart by either. An empty href
// stands for an item that has no name on the server yet.
SyncedItem Entry(const char* uid, const char* href, const char* etag) {
    SyncedItem item;
    item.uid = uid;
    item.href = QString::fromLatin1(href);
    item.etag = etag;
    item.task.text = uid;
    return item;
}

SyncState StateOf(std::vector<SyncedItem> items) {
    SyncState state{kCollection, "token-1", std::move(items), {}};
    // The loop reads state.items because the parameter was moved from one line earlier. The text
    // of the copy tells later whether an object came from this state or from the snapshot.
    for (const SyncedItem& item : state.items) state.objects[item.href] = "old copy of " + item.uid;
    return state;
}

// A plan of one write concerning entry 0.
MergeResult PlanOf(const SyncedItem& entry, ServerWrite::Kind kind,
                   std::optional<SyncedItem> onFailure) {
    MergeResult plan;
    plan.items = {entry};
    ServerWrite write;
    write.kind = kind;
    write.href = entry.href;
    write.uid = entry.uid;
    // Only an update names the version it replaces; a create has none to name, so its ETag stays
    // empty.
    write.etag = kind == ServerWrite::Update ? entry.etag : QByteArray();
    // This is what the entry becomes again when the write is refused. With nullopt there is
    // nothing to go back to, and the entry loses its href instead.
    write.onFailure = std::move(onFailure);
    plan.writes = {write};
    return plan;
}

TEST(SyncPlan, TheNextStateHoldsTheTokenWhileSomethingMustComeAgain) {
    const SyncState last = StateOf({Entry("a", "/cal/alice/tasks/a.ics", "\"1\"")});
    struct Case {
        const char* name;
        int leftForRoom;
        bool unseen;
        QByteArray token;
        // The default lets the cases that are not about this flag leave it out.
        bool madeAfterToken = false;
    };
    // Items made here that no token passes: none is kept, the next sync lists anew.
    for (const Case& c :
         {Case{"NothingLeft", 0, false, "token-2"}, Case{"LeftForRoom", 3, false, "token-1"},
          Case{"AMemberUnseen", 0, true, "token-1"}, Case{"MadeAfterToken", 0, false, "", true},
          Case{"MadeAfterTokenAndUnseen", 0, true, "", true}}) {
        ServerSnapshot snapshot = SnapshotOf(last);
        // The unseen href belongs to no entry of the last state; it holds the token back all the
        // same.
        if (c.unseen) snapshot.unseen.insert(QStringLiteral("/cal/alice/tasks/x.ics"));
        MergeResult plan;
        plan.items = last.items;
        plan.leftForRoom = c.leftForRoom;
        // Keeping token-1 makes the next sync ask from the old point, so what was left out is
        // reported again; token-2 would skip it. The empty token outranks both, as the last case
        // shows: unseen alone gives token-1, but together with madeAfterToken it gives none.
        EXPECT_EQ(NextState(last, plan, snapshot, "token-2", c.madeAfterToken).syncToken, c.token)
            << c.name;
    }
}

TEST(SyncPlan, TheNextStateKeepsEntriesWithANameAndTheNewestCopyOfEach) {
    const SyncState last = StateOf({Entry("a", "/cal/alice/tasks/a.ics", "\"1\""),
                                    Entry("b", "/cal/alice/tasks/b.ics", "\"1\"")});
    ServerSnapshot snapshot = SnapshotOf(last);
    snapshot.items["/cal/alice/tasks/a.ics"].object = "new copy of a";
    // With no body in the snapshot, b must fall back on the copy of the last state, while a takes
    // the newer one set above.
    snapshot.items["/cal/alice/tasks/b.ics"].object.clear();
    MergeResult plan;
    plan.items = last.items;
    // Three entries go in and two come out: without an href there is nothing on the server for the
    // next sync to compare this one with.
    plan.items.push_back(Entry("c", "", ""));  // a create the server refused
    const SyncState next = NextState(last, plan, snapshot, "token-2");
    ASSERT_EQ(next.items.size(), 2u);
    EXPECT_EQ(next.collection, kCollection);
    EXPECT_EQ(next.objects.at("/cal/alice/tasks/a.ics"), "new copy of a");
    EXPECT_EQ(next.objects.at("/cal/alice/tasks/b.ics"), "old copy of b");
}

TEST(SyncPlan, NewItemsAreNamedAfterTheirUidAndNothingElseIsRenamed) {
    MergeResult plan;
    // The entries are a create without a name, a create that already has one, and an update. Only
    // the first may be given a name.
    plan.items = {Entry("new", "", ""), Entry("again", "/cal/alice/tasks/old-name.ics", ""),
                  Entry("kept", "/cal/alice/tasks/kept.ics", "\"4\"")};
    for (size_t i = 0; i < plan.items.size(); ++i) {
        ServerWrite write;
        write.kind = i == 2 ? ServerWrite::Update : ServerWrite::Create;
        write.href = plan.items[i].href;
        write.uid = plan.items[i].uid;
        // The index ties the write to its entry, which is how a new name reaches both of them.
        write.item = i;
        plan.writes.push_back(write);
    }
    // Unlike kCollection, this URL has no slash at its end, and the name must still land inside
    // the folder: /cal/alice/tasks/new.ics. Hrefs hold the path alone, without scheme and host.
    NameNewItems(plan, QUrl(QStringLiteral("https://dav.example/cal/alice/tasks")));
    EXPECT_EQ(plan.writes[0].href, "/cal/alice/tasks/new.ics");
    EXPECT_EQ(plan.items[0].href, "/cal/alice/tasks/new.ics");
    EXPECT_EQ(plan.writes[1].href, "/cal/alice/tasks/old-name.ics");
    EXPECT_EQ(plan.writes[2].href, "/cal/alice/tasks/kept.ics");
}

TEST(SyncPlan, WhatAnAnswerToAWriteLeavesInTheState) {
    const SyncedItem made = Entry("made", "/cal/alice/tasks/made.ics", "");
    const SyncedItem changed = Entry("changed", "/cal/alice/tasks/changed.ics", "\"2\"");
    SyncedItem before = changed;
    before.task.text = "as the server holds it";

    // Taken: the new ETag, and the copy as sent for the next write to change.
    MergeResult plan = PlanOf(changed, ServerWrite::Update, before);
    // The snapshot starts empty, so the object checked below can only have come from TakeWritten.
    ServerSnapshot snapshot;
    TakeWritten(plan, snapshot, 0, "sent copy", "\"3\"");
    EXPECT_EQ(plan.items[0].etag, "\"3\"");
    EXPECT_EQ(snapshot.items[changed.href].object, "sent copy");

    // Refused: a change goes back to what the server holds, so it is seen again; a task made
    // here keeps no name, so it is not taken as deleted there.
    plan = PlanOf(changed, ServerWrite::Update, before);
    TakeRefused(plan, 0);
    EXPECT_EQ(plan.items[0].task.text, CString("as the server holds it"));
    plan = PlanOf(made, ServerWrite::Create, std::nullopt);
    TakeRefused(plan, 0);
    EXPECT_TRUE(plan.items[0].href.isEmpty());

    // Refused for its UID: only a task made is made again, as a copy of its own.
    plan = PlanOf(changed, ServerWrite::Update, before);
    // An update concerns an item the server already has, so a second one under a new UID would
    // double it. The false return tells the caller that nothing was renamed.
    EXPECT_FALSE(RenameForCopy(plan, 0, "copy", kCollection));
    // The fallback here is the entry itself, still named made.ics. The check after the last
    // refusal depends on it: the href ends up empty only if the rename gave up this fallback too.
    plan = PlanOf(made, ServerWrite::Create, made);
    ASSERT_TRUE(RenameForCopy(plan, 0, "copy", kCollection));
    EXPECT_EQ(plan.writes[0].href, "/cal/alice/tasks/copy.ics");
    EXPECT_EQ(plan.items[0].href, "/cal/alice/tasks/copy.ics");
    EXPECT_EQ(plan.items[0].uid, "copy");
    // The renamed write is still a create, so it names no version to replace.
    EXPECT_TRUE(plan.writes[0].etag.isEmpty());
    TakeRefused(plan, 0);
    EXPECT_TRUE(plan.items[0].href.isEmpty()) << "the copy, refused, is no longer the old item";
}

TEST(SyncPlan, WritesToAnUnseenItemAreWithheldAsIfRefused) {
    const SyncedItem changed = Entry("changed", "/cal/alice/tasks/changed.ics", "\"2\"");
    SyncedItem before = changed;
    before.task.text = "as last seen";
    MergeResult plan = PlanOf(changed, ServerWrite::Update, before);
    // The write is dropped before it is sent, and the entry goes back to its fallback. Were the
    // changed text kept, the state would claim the server holds something it was never sent.
    WithholdUnseen(plan, {changed.href});
    EXPECT_TRUE(plan.writes.empty());
    EXPECT_EQ(plan.items[0].task.text, CString("as last seen"));
}

TEST(SyncPlan, WhatAFetchLeavesOutIsGoneOnlyWhenEveryTaskWasAnswered) {
    const QString a = QStringLiteral("/cal/alice/tasks/a.ics");
    const QString event = QStringLiteral("/cal/alice/tasks/event.ics");
    // The body holds a VEVENT and no VTODO, so it is a valid calendar object but not a task.
    const QByteArray anEvent =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:"
        "VCALENDAR\r\n";
    for (const Answered answered : {Answered::Everything, Answered::AsAsked}) {
        ServerSnapshot snapshot =
            SnapshotOf(StateOf({Entry("a", "/cal/alice/tasks/a.ics", "\"1\""),
                                Entry("e", "/cal/alice/tasks/event.ics", "\"1\"")}));
        // Two hrefs are asked for and only the event is answered. If the answer covers everything,
        // the silence about a means it is gone; if it is only as asked, a stays and is marked
        // unseen.
        TakeBodies(snapshot, {DavItem{event, "\"2\"", anEvent}}, {a, event}, answered, CTime(0));
        EXPECT_EQ(snapshot.items.count(event), 0u) << "an event is no task";
        EXPECT_EQ(snapshot.items.count(a), answered == Answered::AsAsked ? 1u : 0u);
        EXPECT_EQ(snapshot.unseen.contains(a), answered == Answered::AsAsked);
    }
}

TEST(SyncPlan, ChangesSayWhatIsGoneWhatToFetchAndWhatWasNotSeen) {
    const SyncState last =
        StateOf({Entry("same", "/t/same.ics", "\"1\""), Entry("newer", "/t/newer.ics", "\"1\""),
                 Entry("gone", "/t/gone.ics", "\"1\""), Entry("hidden", "/t/hidden.ics", "\"1\""),
                 Entry("unnamed", "/t/unnamed.ics", "\"1\"")});
    SyncChanges changes;
    // A member is an ETag and a status. This ETag equals the one in the last state, so there is
    // nothing to fetch; newer goes from 1 to 2 and is wanted.
    changes.members["/t/same.ics"] = {"\"1\"", 0};
    changes.members["/t/newer.ics"] = {"\"2\"", 200};
    changes.members["/t/new.ics"] = {"\"1\"", 0};
    changes.members["/t/gone.ics"] = {{}, 410};
    changes.members["/t/hidden.ics"] = {{}, 403};
    for (const bool fromScratch : {false, true}) {
        ServerSnapshot snapshot = SnapshotOf(last);
        const QStringList wanted = TakeChanges(snapshot, changes, fromScratch);
        // The list is compared in order, and that is the order of the hrefs, not of the lines
        // above: the dot in new.ics sorts before the e in newer.ics.
        EXPECT_EQ(wanted, (QStringList{"/t/new.ics", "/t/newer.ics"}));
        EXPECT_EQ(snapshot.items.count("/t/gone.ics"), 0u);
        EXPECT_EQ(snapshot.items.count("/t/hidden.ics"), 1u);
        EXPECT_TRUE(snapshot.unseen.contains("/t/hidden.ics"));
        // Only the 403 is kept as a refusal; the 410 is an answer in itself and removes the item.
        EXPECT_EQ(snapshot.refused, (std::map<QString, int>{{"/t/hidden.ics", 403}}));
        // The answer never mentions this item. In a list of changes that means unchanged, so it
        // stays; in a listing from scratch it means the item is no longer there.
        EXPECT_EQ(snapshot.items.count("/t/unnamed.ics"), fromScratch ? 0u : 1u) << fromScratch;
    }
}

// What the items said of themselves is newer than the changes: one the changes wanted and that
// is gone now is not fetched.
TEST(SyncPlan, ALookUpOverridesTheChangesAndAddsWhatItFoundChanged) {
    const SyncState last =
        StateOf({Entry("gone", "/t/gone.ics", "\"1\""), Entry("moved", "/t/moved.ics", "\"1\""),
                 Entry("same", "/t/same.ics", "\"1\"")});
    ServerSnapshot snapshot = SnapshotOf(last);
    SyncChanges changes;
    changes.members["/t/gone.ics"] = {"\"2\"", 0};
    changes.members["/t/new.ics"] = {"\"1\"", 0};
    // The changes do not mention moved and same, and since this is no listing from scratch both
    // stay in the snapshot for the look-up.
    const QStringList wanted = TakeChanges(snapshot, changes, false);
    SyncChanges looked;
    looked.members["/t/gone.ics"] = {{}, 404};
    looked.members["/t/moved.ics"] = {"\"3\"", 0};
    looked.members["/t/same.ics"] = {"\"1\"", 0};
    // gone leaves the wanted list because of its 404, and moved is added behind what was wanted
    // before; sorted by href it would come first.
    EXPECT_EQ(TakeLookUp(snapshot, looked, wanted), (QStringList{"/t/new.ics", "/t/moved.ics"}));
    EXPECT_EQ(snapshot.items.count("/t/gone.ics"), 0u);
    EXPECT_EQ(snapshot.items.count("/t/same.ics"), 1u);
}

// An upload the server confirmed marks its own task: by identity wherever the task went since,
// else where it stood while it still holds what was sent.
TEST(SyncPlan, AConfirmedUploadMarksItsOwnTaskHeld) {
    Task anonymous;
    anonymous.text = "anonymous";
    Task edited;
    edited.text = "edited since";
    Task moved;
    moved.text = "moved";
    moved.ledger.id = TaskId::Random();
    std::vector<Task> table = {anonymous, edited, moved};
    SyncedItem ofMoved;
    ofMoved.id = moved.ledger.id;
    // Slot 1 now holds the edited task, while the task with this identity stands at 2. Going by
    // slot would mark the wrong one.
    ofMoved.slot = 1;
    ofMoved.task = moved;
    SyncedItem ofAnonymous;
    ofAnonymous.slot = 0;
    ofAnonymous.task = anonymous;
    SyncedItem ofEdited;
    ofEdited.slot = 1;
    // The text sent was "edited" and the slot now holds "edited since", so the server does not
    // have this version and the task stays unmarked.
    ofEdited.task.text = "edited";
    const std::vector<SyncedItem> uploaded = {ofMoved, ofAnonymous, ofEdited};
    EXPECT_TRUE(MarkHeld(table, uploaded, 7));
    EXPECT_EQ(table[0].ledger.heldIn, 7u);
    EXPECT_EQ(table[1].ledger.heldIn, 0u);
    EXPECT_EQ(table[2].ledger.heldIn, 7u);
    EXPECT_FALSE(MarkHeld(table, uploaded, 7)) << "nothing more to mark";
}

TEST(ServerAnswers, AMemberIsGoneOnlyWhenReportedSo) {
    struct Case {
        SyncChanges::Member member;
        SyncChanges::Fate fate;
    };
    // An ETag makes a member present, and only 404 or 410 makes it gone. Anything else, even no
    // status at all, counts as unseen, so a server's passing failure removes no task.
    for (const Case& c :
         {Case{{"\"1\"", 0}, SyncChanges::Present}, Case{{"\"1\"", 200}, SyncChanges::Present},
          Case{{{}, 0}, SyncChanges::Unseen}, Case{{{}, 404}, SyncChanges::Gone},
          Case{{{}, 410}, SyncChanges::Gone}, Case{{{}, 403}, SyncChanges::Unseen},
          Case{{{}, 500}, SyncChanges::Unseen}})
        EXPECT_EQ(SyncChanges::FateOf(c.member), c.fate) << c.member.status;
}

TEST(ServerAnswers, RefusalsAreToldApartByStatusAndPrecondition) {
    const QByteArray uidConflict =
        "<d:error xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><c:no-uid-conflict>"
        "<d:href>/cal/alice/other/x.ics</d:href></c:no-uid-conflict></d:error>";
    const QByteArray badToken = "<error xmlns=\"DAV:\"><valid-sync-token/></error>";
    // The same element name as above, but in the DAV: namespace instead of CalDAV's, so it is no
    // UID conflict. Matching by local name alone would get this wrong.
    const QByteArray uidInDav = "<error xmlns=\"DAV:\"><no-uid-conflict/></error>";
    struct Case {
        int status;
        QByteArray body;
        DavError::Kind kind;
    };
    // The body decides for 403 and 409, and one that is not XML leaves a plain server error. 410
    // and 412 are told by their status alone.
    for (const Case& c :
         {Case{403, uidConflict, DavError::UidConflict},
          Case{409, uidConflict, DavError::UidConflict}, Case{403, uidInDav, DavError::Server},
          Case{403, badToken, DavError::SyncTokenInvalid}, Case{403, "Forbidden", DavError::Server},
          Case{410, {}, DavError::NotFound}, Case{412, {}, DavError::PreconditionFailed}})
        EXPECT_EQ(CalDavClient::KindOfStatus(c.status, c.body), c.kind)
            << c.status << c.body.data();
}

}  // namespace
