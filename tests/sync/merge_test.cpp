// The three-way merge of the sync, with tables and strings: no server, no file.
#include "sync/merge.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "store/ledger.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "sync/sortorder.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1735603200;  // 2024-12-31 09:00 JST

Task Tk(const char* text, int state = TASK_OPEN, int64_t time = kT0, int mark = 0, int showTime = 0,
        int64_t doneTime = 0) {
    Task t;
    t.text = text;
    t.state = state;
    t.time = CTime(time);
    t.mark = mark;
    t.showTime = showTime;
    t.doneTime = CTime(doneTime);
    return t;
}

std::string Show(const Task& t) {
    return t.text + "|s" + std::to_string(t.state) + "|m" + std::to_string(t.mark != 0) + "|t" +
           std::to_string(t.time.GetTime()) + (t.showTime ? "h" : "") +
           (t.state != TASK_OPEN ? "|d" + std::to_string(t.doneTime.GetTime()) : "");
}

std::vector<std::string> Show(const std::vector<Task>& table) {
    std::vector<std::string> out;
    for (const Task& t : table) out.push_back(Show(t));
    return out;
}

TaskId IdOf(size_t i) {
    return TaskId{1, static_cast<uint64_t>(i) + 1};
}

// A synced world of the given tasks: the state, the table and the server agree, and the ledger
// knows every task here since before the last sync.
struct World {
    std::vector<SyncedItem> base;
    std::vector<Task> local;
    std::vector<RemoteItem> remote;
};

World Synced(std::vector<Task> tasks) {
    World w;
    for (size_t i = 0; i < tasks.size(); ++i) {
        SyncedItem item;
        tasks[i].ledger.id = IdOf(i);
        tasks[i].ledger.created = kT0 - kDay;
        for (int64_t& t : tasks[i].ledger.changed) t = kT0 - kDay;
        item.id = IdOf(i);
        item.uid = "u" + QByteArray::number(static_cast<int>(i));
        item.href = "/c/" + QString::fromLatin1(item.uid) + ".ics";
        item.etag = "\"e0\"";
        item.task = tasks[i];
        item.slot = static_cast<int>(i);
        item.sortOrder = static_cast<qint64>(i);
        w.base.push_back(item);
        w.local.push_back(tasks[i]);
        RemoteItem r;
        r.href = item.href;
        r.etag = item.etag;
        r.uid = item.uid;
        r.task = tasks[i];
        if (r.task.state == TASK_OPEN) r.task.doneTime = CTime();
        r.sortOrder = item.sortOrder;
        r.lastModified = CTime(kT0);
        w.remote.push_back(r);
    }
    return w;
}

// The server's copy changed by another client at `when`.
void ChangeThere(World& w, size_t i, const Task& task, int64_t when) {
    w.remote[i].task = task;
    w.remote[i].etag = "\"e1\"";
    w.remote[i].lastModified = CTime(when);
}

MergeResult Merge(const World& w, int64_t localWritten = kT0 + kDay, int64_t now = kT0 + 2 * kDay) {
    MergeInput in;
    in.base = w.base;
    in.local = w.local;
    in.remote = w.remote;
    in.localWritten = CTime(localWritten);
    in.now = CTime(now);
    int n = 0;
    in.newUid = [n]() mutable { return "new" + QByteArray::number(n++); };
    return MergeSync(in);
}

TEST(Merge, NothingChangedWritesNothingHereOrThere) {
    World w = Synced({Tk("a"), Tk("b", TASK_DONE, kT0, 1, 1, kT0 + 60),
                      Tk("c", TASK_EXCLUDED, kT0, 0, 0, kT0 + 90)});
    // An open task's finish time is a leftover of an edit and no difference.
    w.local[0].doneTime = CTime(kT0 + 5);
    const MergeResult m = Merge(w);
    EXPECT_FALSE(m.tableChanged);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_EQ(m.received, 0);
    ASSERT_EQ(m.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.items[i].href, w.base[i].href);
        EXPECT_EQ(m.items[i].slot, static_cast<int>(i));
    }
}

struct OneSidedCase {
    const char* name;
    Task changed;
    unsigned fields;
};

class OneSidedChange : public ::testing::TestWithParam<OneSidedCase> {};

TEST_P(OneSidedChange, HereIsSentWithOnlyThatField) {
    World w = Synced({Tk("a"), Tk("b")});
    w.local[1] = GetParam().changed;
    const MergeResult m = Merge(w);
    EXPECT_FALSE(m.tableChanged);
    ASSERT_EQ(m.writes.size(), 1u);
    const ServerWrite& write = m.writes[0];
    EXPECT_EQ(write.kind, ServerWrite::Update);
    EXPECT_EQ(write.href, "/c/u1.ics");
    EXPECT_EQ(write.etag, "\"e0\"");
    EXPECT_EQ(write.fields, GetParam().fields);
    EXPECT_EQ(Show(write.task), Show(GetParam().changed));
    EXPECT_EQ(Show(m.items[write.item].task), Show(GetParam().changed));
}

TEST_P(OneSidedChange, ThereIsTakenHereWithoutAWrite) {
    World w = Synced({Tk("a"), Tk("b")});
    ChangeThere(w, 1, GetParam().changed, kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_TRUE(m.tableChanged);
    EXPECT_EQ(m.received, 1);
    EXPECT_EQ(Show(m.table), (std::vector<std::string>{Show(Tk("a")), Show(GetParam().changed)}));
    EXPECT_EQ(m.items[1].etag, "\"e1\"");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OneSidedChange,
    ::testing::Values(OneSidedCase{"Text", Tk("b2"), kSyncText},
                      OneSidedCase{"Finished", Tk("b", TASK_DONE, kT0, 0, 0, kT0 + 7),
                                   kSyncState | kSyncDoneTime},
                      OneSidedCase{"Excluded", Tk("b", TASK_EXCLUDED, kT0, 0, 0, kT0 + 7),
                                   kSyncState | kSyncDoneTime},
                      OneSidedCase{"Marked", Tk("b", TASK_OPEN, kT0, 1), kSyncMark},
                      OneSidedCase{"ItemTime", Tk("b", TASK_OPEN, kT0 + 61), kSyncTime},
                      OneSidedCase{"ShowTime", Tk("b", TASK_OPEN, kT0, 0, 1), kSyncTime},
                      OneSidedCase{"Edited", Tk("b3", TASK_OPEN, kT0 - kDay, 1, 1),
                                   kSyncText | kSyncMark | kSyncTime}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, ChangesToDifferentFieldsOnBothSidesAreBothKept) {
    World w = Synced({Tk("a"), Tk("b")});
    w.local[1] = Tk("b edited here");
    ChangeThere(w, 1, Tk("b", TASK_DONE, kT0, 0, 0, kT0 + 50), kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    const Task both = Tk("b edited here", TASK_DONE, kT0, 0, 0, kT0 + 50);
    EXPECT_EQ(Show(m.table[1]), Show(both));
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].fields, unsigned(kSyncText));
    EXPECT_EQ(m.writes[0].etag, "\"e1\"");  // against the server's new copy
    EXPECT_EQ(m.keptExcluded, 0);
}

TEST(Merge, TheSameChangeOnBothSidesIsNoConflict) {
    World w = Synced({Tk("a")});
    w.local[0] = Tk("a", TASK_DONE, kT0, 0, 0, kT0 + 9);
    ChangeThere(w, 0, w.local[0], kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_FALSE(m.tableChanged);
    EXPECT_EQ(m.keptExcluded, 0);
}

struct ConflictCase {
    const char* name;
    int64_t serverModified;
    int64_t changedHere;  // the ledger's time of the text's change; kUnknownTime: not known
    int64_t fileWritten;
    const char* winner;
    const char* loser;
};

class BothChangedTheText : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(BothChangedTheText, TheLaterWinsAndTheOtherIsKeptExcluded) {
    const ConflictCase& c = GetParam();
    World w = Synced({Tk("a"), Tk("b")});
    w.local[1].text = "here";
    w.local[1].ledger.SetChangedAt(TaskField::Text, c.changedHere);
    ChangeThere(w, 1, Tk("there"), c.serverModified);
    const int64_t now = kT0 + 10 * kDay;
    const MergeResult m = Merge(w, c.fileWritten, now);
    ASSERT_EQ(m.table.size(), 3u);
    EXPECT_EQ(m.table[1].ledger.id, IdOf(1));
    EXPECT_EQ(m.table[1].text, c.winner);
    EXPECT_EQ(Show(m.table[2]), Show(Tk(c.loser, TASK_EXCLUDED, kT0, 0, 0, now)));
    EXPECT_EQ(m.keptExcluded, 1);
    // The kept version travels as well, so that every device can find it.
    std::set<CString> created;
    for (const ServerWrite& write : m.writes)
        if (write.kind == ServerWrite::Create) created.insert(write.task.text);
    EXPECT_EQ(created, std::set<CString>{c.loser});
    const bool localWins = std::string(c.winner) == "here";
    EXPECT_EQ(m.writes.size(), localWins ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Conflicts, BothChangedTheText,
    ::testing::Values(ConflictCase{"ServerLater", kT0 + 3 * kDay, kT0 + 2 * kDay, kT0 + 2 * kDay,
                                   "there", "here"},
                      ConflictCase{"HereLater", kT0 + 2 * kDay, kT0 + 3 * kDay, kT0 + 3 * kDay,
                                   "here", "there"},
                      // When the change was made counts, not when the file was last written.
                      ConflictCase{"FileWrittenSinceButChangedBefore", kT0 + 3 * kDay,
                                   kT0 + 2 * kDay, kT0 + 4 * kDay, "there", "here"},
                      ConflictCase{"ChangedHereUnknownTakesTheFilesTime", kT0 + 3 * kDay,
                                   kUnknownTime, kT0 + 4 * kDay, "here", "there"}),
    [](const auto& info) { return std::string(info.param.name); });

// A daily series at nine, its date moved on both sides since the last sync, the last sync's
// occurrence the first day.
struct SeriesMoveCase {
    const char* name;
    int64_t here, hereChanged;
    int64_t there, thereChanged;
    int64_t shown;  // the date that stands, on both sides
    bool keptExcluded;
};

class BothMovedTheSeries : public ::testing::TestWithParam<SeriesMoveCase> {};

TEST_P(BothMovedTheSeries, AlongItsRhythmTheFurtherStandsElseTheLaterChange) {
    const SeriesMoveCase& c = GetParam();
    World w = Synced({Tk("water", TASK_OPEN, kT0, 0, 1)});
    w.local[0].time = CTime(c.here);
    w.local[0].ledger.SetChangedAt(TaskField::Time, c.hereChanged);
    ChangeThere(w, 0, Tk("water", TASK_OPEN, c.there, 0, 1), c.thereChanged);
    const QDateTime due = QDateTime::fromSecsSinceEpoch(c.there, Qt::UTC);
    w.remote[0].series =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
        "UID:u0\r\nDTSTAMP:20241201T000000Z\r\nSUMMARY:water\r\nDUE:" +
        due.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() +
        "\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const MergeResult m = Merge(w, kT0 + 5 * kDay, kT0 + 10 * kDay);
    EXPECT_EQ(m.table[0].time.GetTime(), c.shown);
    EXPECT_EQ(m.keptExcluded, c.keptExcluded ? 1 : 0);
    const bool sent = std::any_of(m.writes.begin(), m.writes.end(), [](const ServerWrite& write) {
        return write.kind == ServerWrite::Update && (write.fields & kSyncTime);
    });
    EXPECT_EQ(sent, c.shown != c.there);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothMovedTheSeries,
    ::testing::Values(
        // A finish here cut short, then two finishes there: however late the one here.
        SeriesMoveCase{"BehindThereLaterHere", kT0 + kDay, kT0 + 4 * kDay, kT0 + 2 * kDay,
                       kT0 + 3 * kDay, kT0 + 2 * kDay, false},
        SeriesMoveCase{"AheadHereEarlierHere", kT0 + 3 * kDay, kT0 + 2 * kDay, kT0 + kDay,
                       kT0 + 4 * kDay, kT0 + 3 * kDay, false},
        // Moved off its rhythm (two hours later): a change of the series like any other.
        SeriesMoveCase{"OffTheRhythmHereLater", kT0 + 7200, kT0 + 4 * kDay, kT0 + kDay,
                       kT0 + 3 * kDay, kT0 + 7200, true},
        SeriesMoveCase{"OffTheRhythmHereEarlier", kT0 + 7200, kT0 + 2 * kDay, kT0 + kDay,
                       kT0 + 3 * kDay, kT0 + kDay, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, DeletedThereUnchangedHereLeavesTheListsAsExcluded) {
    World w = Synced({Tk("open"), Tk("done", TASK_DONE, kT0, 0, 0, kT0 + 5)});
    w.remote.clear();
    const int64_t now = kT0 + 4 * kDay;
    const MergeResult m = Merge(w, kT0 + kDay, now);
    EXPECT_EQ(Show(m.table),
              (std::vector<std::string>{Show(Tk("open", TASK_EXCLUDED, kT0, 0, 0, now)),
                                        Show(Tk("done", TASK_EXCLUDED, kT0, 0, 0, kT0 + 5))}));
    EXPECT_TRUE(m.writes.empty());
    // Remembered as gone: the next sync neither sends them back nor changes them again.
    World next;
    next.base = m.items;
    next.local = m.table;
    const MergeResult again = Merge(next, kT0 + kDay, now + kDay);
    EXPECT_TRUE(again.writes.empty());
    EXPECT_FALSE(again.tableChanged);
}

TEST(Merge, DeletedThereChangedHereIsMadeAgainUnderItsName) {
    World w = Synced({Tk("a")});
    w.remote.clear();
    w.local[0] = Tk("a, changed");
    const MergeResult m = Merge(w);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
    EXPECT_EQ(m.writes[0].href, "/c/u0.ics");
    EXPECT_EQ(m.writes[0].uid, "u0");
    EXPECT_EQ(m.writes[0].task.text, "a, changed");
    EXPECT_FALSE(m.tableChanged);
}

// The record of the sync that uploaded them was lost; the ledger says this server held them,
// and the other client deleted them there since. A text or date changed here since comes back
// there; a task changed only in its state or mark leaves the lists.
TEST(Merge, DeletedThereWithoutARecordIsMadeAgainOnlyWhenItsTextOrDateChangedHere) {
    World w = Synced({Tk("edited here"), Tk("finished here", TASK_DONE, kT0, 0, 0, kT0 + 5)});
    w.base.clear();
    w.remote.clear();
    for (Task& t : w.local) t.ledger.heldIn = 5;
    w.local[0].ledger.editedSinceHeld = true;
    MergeInput in;
    in.local = w.local;
    in.localWritten = CTime(kT0 + kDay);
    in.now = CTime(kT0 + 2 * kDay);
    in.collectionTag = 5;
    in.newUid = [] { return QByteArray("new"); };
    const MergeResult m = MergeSync(in);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
    EXPECT_EQ(m.writes[0].task.text, "edited here");
    ASSERT_EQ(m.table.size(), 2u);
    EXPECT_EQ(m.table[0].state, TASK_OPEN);
    EXPECT_EQ(m.table[1].state, TASK_EXCLUDED);
    EXPECT_TRUE(m.table[1].ledger.goneThere);
}

TEST(Merge, NewThereJoinsInTheServersOrderAndNewHereIsCreatedAfterIt) {
    World w = Synced({Tk("a")});
    w.local.push_back(Tk("added here", TASK_OPEN, kT0 + 100));
    for (auto [name, order] : {std::pair{"second", 20}, std::pair{"first", 10}}) {
        RemoteItem r;
        r.href = QString("/c/") + name + ".ics";
        r.uid = name;
        r.etag = "\"x\"";
        r.task = Tk(name, TASK_OPEN, kT0 + 200);
        r.sortOrder = order;
        w.remote.push_back(r);
    }
    const MergeResult m = Merge(w);
    EXPECT_EQ(Show(m.table),
              (std::vector<std::string>{Show(Tk("a")), Show(Tk("first", TASK_OPEN, kT0 + 200)),
                                        Show(Tk("second", TASK_OPEN, kT0 + 200)),
                                        Show(Tk("added here", TASK_OPEN, kT0 + 100))}));
    EXPECT_EQ(m.received, 2);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
    EXPECT_EQ(m.writes[0].uid, "new0");
    EXPECT_EQ(m.writes[0].sortOrder, 20 + kSortOrderStep);
}

// A series finished here comes back open where it stands (its next occurrence): what comes from
// the server is placed around it as around any open task, or the lists end in different orders.
TEST(Merge, ASeriesFinishedHereKeepsItsPlaceAmongTheOpenTasks) {
    World w = Synced({Tk("a"), Tk("series")});
    w.remote[1].repeats = true;
    w.local[1].state = TASK_DONE;
    w.local[1].doneTime = CTime(kT0 + kDay);
    w.local[1].ledger.SetChangedAt(TaskField::State, kT0 + kDay);
    RemoteItem later;
    later.href = "/c/later.ics";
    later.uid = "later";
    later.etag = "\"x\"";
    later.task = Tk("later", TASK_OPEN, kT0 + 200);
    later.sortOrder = 5;
    w.remote.push_back(later);
    const MergeResult m = Merge(w);
    ASSERT_EQ(m.table.size(), 3u);
    EXPECT_EQ(m.table[0].text, "a");
    EXPECT_EQ(m.table[1].text, "series");
    EXPECT_EQ(m.table[2].text, "later");
}

// A sync cut short before its record was kept took a series here; another client then finished
// its occurrence. Found again with no record, the series stands at the server's next occurrence:
// the date here is no change to send (the server could not take it, and every sync failed).
TEST(Merge, ASeriesFoundAgainWithoutARecordStandsWhereTheServerMovedIt) {
    constexpr int64_t kFirst = 1798794000;  // 2027-01-01 09:00 UTC
    World w;
    Task here = Tk("water", TASK_OPEN, kFirst, 0, 1);
    here.ledger.id = IdOf(0);
    here.ledger.due = true;
    for (int64_t& t : here.ledger.changed) t = kT0 + kDay;
    w.local.push_back(here);
    RemoteItem there;
    there.href = "/c/series.ics";
    there.uid = "series";
    there.etag = "\"e1\"";
    there.task = Tk("water", TASK_OPEN, kFirst + kDay, 0, 1);
    there.task.ledger.due = true;
    there.lastModified = CTime(kT0);
    there.sortOrder = 0;
    there.repeats = true;
    there.series =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:series\r\n"
        "DTSTAMP:20250101T000000Z\r\nSUMMARY:water\r\nDUE:20270101T090000Z\r\n"
        "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:series\r\n"
        "DTSTAMP:20250101T000000Z\r\nRECURRENCE-ID:20270101T090000Z\r\nSUMMARY:water\r\n"
        "STATUS:COMPLETED\r\nCOMPLETED:20250101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    w.remote.push_back(there);
    const MergeResult m = Merge(w);
    ASSERT_EQ(m.table.size(), 1u);
    EXPECT_EQ(m.table[0].time.GetTime(), kFirst + kDay);
    for (const ServerWrite& write : m.writes) EXPECT_FALSE(write.fields & kSyncTime);
    EXPECT_EQ(m.keptExcluded, 0);
}

TEST(Merge, AMoveHereIsAnOrderChangeNotANewTask) {
    World w = Synced({Tk("a"), Tk("b"), Tk("c")});
    std::swap(w.local[0], w.local[1]);
    w.local[0].text = "b, edited after the move";
    const MergeResult m = Merge(w);
    EXPECT_FALSE(m.tableChanged);
    std::map<QString, unsigned> fields;
    for (const ServerWrite& write : m.writes) {
        EXPECT_EQ(write.kind, ServerWrite::Update);
        fields[write.href] = write.fields;
    }
    // Only the moved task is renumbered: the one edited, whose write carries it.
    EXPECT_EQ(fields, (std::map<QString, unsigned>{{"/c/u1.ics", kSyncSortOrder | kSyncText}}));
}

TEST(Merge, ALostStatePairsTasksByContent) {
    World w = Synced({Tk("a"), Tk("b"), Tk("a")});
    w.base.clear();
    w.remote[1].task = Tk("b", TASK_DONE, kT0, 0, 0, kT0 + 5);  // finished on another device
    w.remote[1].lastModified = CTime(kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    EXPECT_EQ(m.table.size(), 3u);
    EXPECT_EQ(m.table[1].state, TASK_DONE);
    EXPECT_TRUE(m.writes.empty());
    ASSERT_EQ(m.items.size(), 3u);
    std::set<QString> hrefs;
    for (const SyncedItem& item : m.items) hrefs.insert(item.href);
    EXPECT_EQ(hrefs.size(), 3u);
}

std::map<QString, CString> TextsSent(const MergeResult& m) {
    std::map<QString, CString> sent;
    for (const ServerWrite& write : m.writes)
        if (write.fields & kSyncText) sent[write.href] = write.task.text;
    return sent;
}

TEST(Merge, TasksMovedAndEditedAreToldApartByTheirIdentity) {
    // Alike in all but their texts, both moved and both edited: what they held says nothing of
    // which is which, their identities do.
    World w = Synced({Tk("a"), Tk("b"), Tk("c")});
    std::swap(w.local[0], w.local[1]);
    w.local[0].text = "b, edited";
    w.local[1].text = "a, edited";
    const MergeResult m = Merge(w);
    EXPECT_EQ(TextsSent(m),
              (std::map<QString, CString>{{"/c/u0.ics", "a, edited"}, {"/c/u1.ics", "b, edited"}}));
    for (const ServerWrite& write : m.writes) EXPECT_EQ(write.kind, ServerWrite::Update);
    EXPECT_FALSE(m.tableChanged);
    for (const SyncedItem& item : m.items) EXPECT_EQ(item.id, m.table[size_t(item.slot)].ledger.id);
}

TEST(Merge, ATaskMadeHereSinceIsNewHoweverLikeAKnownOne) {
    World w = Synced({Tk("a")});
    // The known one went from the file (another program wrote it) and one like it was added.
    Task added = Tk("a");
    added.ledger.id = TaskId{9, 9};
    added.ledger.created = kT0 + kDay;
    w.local = {added};
    const MergeResult m = Merge(w);
    // The known one comes back from the server, in its place in the server's order before the
    // one added since; the new one goes there.
    ASSERT_EQ(m.table.size(), 2u);
    EXPECT_EQ(m.table[0].ledger.id, IdOf(0));
    EXPECT_EQ(m.table[1].ledger.id, (TaskId{9, 9}));
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
}

TEST(Merge, WithoutIdentitiesToGoByTasksArePairedByContentOnce) {
    struct Case {
        const char* name;
        bool stateOfPreviousVersion;  // else: the ledger was made anew for the file
    };
    for (const Case c : {Case{"StateOfThePreviousVersion", true}, Case{"LedgerMadeAnew", false}}) {
        SCOPED_TRACE(c.name);
        World w = Synced({Tk("a"), Tk("b", TASK_OPEN, kT0 + 60), Tk("c", TASK_OPEN, kT0 + 120)});
        std::swap(w.local[0], w.local[2]);
        for (size_t i = 0; i < w.local.size(); ++i) {
            if (c.stateOfPreviousVersion) {
                w.base[i].id = TaskId();
            } else {
                w.local[i].ledger = LedgerEntry();
                w.local[i].ledger.id = TaskId{7, i + 1};
            }
        }
        const MergeResult m = Merge(w);
        EXPECT_FALSE(m.tableChanged);
        for (const ServerWrite& write : m.writes) {
            EXPECT_EQ(write.kind, ServerWrite::Update);
            EXPECT_EQ(write.fields, unsigned(kSyncSortOrder));
        }
        // From now on by identity.
        ASSERT_EQ(m.items.size(), 3u);
        for (const SyncedItem& item : m.items) {
            EXPECT_EQ(item.id, m.table[size_t(item.slot)].ledger.id);
            const std::map<QByteArray, CString> textOf{{"u0", "a"}, {"u1", "b"}, {"u2", "c"}};
            EXPECT_EQ(m.table[size_t(item.slot)].text, textOf.at(item.uid));
        }
    }
}

TEST(Merge, WhatComesFromTheServerCarriesTheServersChangeTimes) {
    World w = Synced({Tk("a"), Tk("b")});
    const int64_t there = kT0 + 3 * kDay;
    ChangeThere(w, 1, Tk("b, edited there", TASK_DONE, kT0, 0, 0, there - 5), there);
    RemoteItem fresh;
    fresh.href = "/c/fresh.ics";
    fresh.uid = "fresh";
    fresh.etag = "\"f\"";
    fresh.task = Tk("made there", TASK_OPEN, kT0 + 7);
    fresh.task.ledger.due = true;
    fresh.lastModified = CTime(there + 60);
    w.remote.push_back(fresh);
    MergeInput in;
    in.base = w.base;
    in.local = w.local;
    in.remote = w.remote;
    in.localWritten = CTime(kT0 + kDay);
    in.now = CTime(kT0 + 4 * kDay);
    in.newUid = [] { return QByteArray("n"); };
    in.newId = [] { return TaskId{5, 5}; };
    const MergeResult m = MergeSync(in);
    ASSERT_EQ(m.table.size(), 3u);
    const LedgerEntry& changed = m.table[1].ledger;
    EXPECT_EQ(changed.id, IdOf(1));
    EXPECT_EQ(changed.ChangedAt(TaskField::Text), there);
    EXPECT_EQ(changed.ChangedAt(TaskField::State), there);
    EXPECT_EQ(changed.ChangedAt(TaskField::Mark), kT0 - kDay);
    EXPECT_EQ(changed.ChangedAt(TaskField::Time), kT0 - kDay);
    const LedgerEntry& made = m.table[2].ledger;
    EXPECT_EQ(made.id, (TaskId{5, 5}));
    EXPECT_EQ(made.created, there + 60);
    EXPECT_EQ(made.ChangedAt(TaskField::Text), there + 60);
    EXPECT_TRUE(made.due);
    // The prints say what the tasks now hold, so that the save takes these times as they are.
    for (const Task& t : {m.table[1], m.table[2]})
        EXPECT_EQ(t.ledger.print, PrintOf(t.text, t.time, t.showTime, t.mark, t.state, t.doneTime));
    EXPECT_EQ(m.items.back().id, (TaskId{5, 5}));
}

// Another client kept only the day of a date-only task (DUE;VALUE=DATE without our seconds):
// read as its midnight, it is the same task on the same day, with or without a state.
TEST(Merge, ADayWithoutItsTimeOfDayIsNoChangeAndPairsByTheDay) {
    ScopedTimeZone tz("Asia/Tokyo");
    const int64_t midnight = 1735570800;  // 2024-12-31 00:00 in Tokyo; kT0 is 09:00 that day
    for (const bool withState : {true, false}) {
        SCOPED_TRACE(withState ? "with a state" : "without one");
        World w = Synced({Tk("dated"), Tk("timed", TASK_OPEN, kT0, 0, 1)});
        w.remote[0].task.time = CTime(midnight);
        w.remote[0].timeOfDayMadeUp = true;
        w.remote[0].etag = "\"e1\"";
        if (!withState) w.base.clear();
        const MergeResult m = Merge(w);
        EXPECT_FALSE(m.tableChanged);
        EXPECT_TRUE(m.writes.empty());
        EXPECT_EQ(m.table[0].time, CTime(kT0));
        EXPECT_EQ(m.items.size(), 2u);
    }
    // Another day is another date, the server's.
    World w = Synced({Tk("dated")});
    w.remote[0].task.time = CTime(midnight + kDay);
    w.remote[0].timeOfDayMadeUp = true;
    w.remote[0].etag = "\"e1\"";
    const MergeResult m = Merge(w);
    EXPECT_EQ(m.table[0].time, CTime(midnight + kDay));
}

// Another client finished the task without writing when (STATUS:COMPLETED, no COMPLETED): the
// finish time read was made up, so a task finished here too is the same task, not a change to
// write back over every device's, with or without a state.
TEST(Merge, AMadeUpFinishTimeIsNoChangeOfTheServers) {
    for (const bool withState : {true, false}) {
        SCOPED_TRACE(withState ? "with a state" : "without one");
        World w = Synced({Tk("done", TASK_DONE, kT0, 0, 0, kT0 + 60)});
        w.remote[0].task.doneTime = CTime(kT0 + kDay);
        w.remote[0].doneTimeMadeUp = true;
        w.remote[0].etag = "\"e1\"";
        if (!withState) w.base.clear();
        const MergeResult m = Merge(w);
        EXPECT_FALSE(m.tableChanged);
        EXPECT_TRUE(m.writes.empty());
        EXPECT_EQ(m.table[0].doneTime, CTime(kT0 + 60));
    }
    // Finished there while open here: the made-up time is the best there is.
    World w = Synced({Tk("open")});
    w.remote[0].task.state = TASK_DONE;
    w.remote[0].task.doneTime = CTime(kT0 + kDay);
    w.remote[0].doneTimeMadeUp = true;
    w.remote[0].etag = "\"e1\"";
    const MergeResult m = Merge(w);
    EXPECT_EQ(m.table[0].state, TASK_DONE);
    EXPECT_EQ(m.table[0].doneTime, CTime(kT0 + kDay));
}

TEST(Merge, WhetherTheDateIsDueTravelsAloneBothWays) {
    World w = Synced({Tk("made undue here"), Tk("made due there"), Tk("no date there")});
    for (SyncedItem& item : w.base) item.task.ledger.due = true;
    for (Task& t : w.local) t.ledger.due = true;
    w.base[1].task.ledger.due = false;
    w.local[1].ledger.due = false;
    w.local[0].ledger.due = false;
    w.remote[0].task.ledger.due = true;
    w.remote[1].task.ledger.due = true;
    w.remote[1].etag = "\"e1\"";
    w.remote[1].lastModified = CTime(kT0 + 3 * kDay);
    // An item without any date says nothing of the flag.
    w.remote[2].task.ledger.due = false;
    w.remote[2].timeDerived = true;
    const MergeResult m = Merge(w);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].href, "/c/u0.ics");
    EXPECT_EQ(m.writes[0].fields, unsigned(kSyncTime));
    EXPECT_FALSE(m.writes[0].task.ledger.due);
    EXPECT_TRUE(m.table[1].ledger.due);
    EXPECT_EQ(m.table[1].ledger.ChangedAt(TaskField::Time), kT0 + 3 * kDay);
    EXPECT_TRUE(m.table[2].ledger.due);
}

TEST(Merge, AMadeUpItemTimeIsNoChangeOfTheServers) {
    World w = Synced({Tk("no due")});
    w.base[0].timeDerived = true;
    w.remote[0].timeDerived = true;
    w.remote[0].task.time = CTime(kT0 + 999);  // arrived at another moment this time
    w.remote[0].etag = "\"e1\"";
    MergeResult m = Merge(w);
    EXPECT_FALSE(m.tableChanged);
    EXPECT_TRUE(m.writes.empty());
    // Edited here, it is written and is the server's from then on.
    w.local[0].time = CTime(kT0 + kDay);
    m = Merge(w);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].fields, unsigned(kSyncTime));
    EXPECT_FALSE(m.items[0].timeDerived);
}

TEST(Merge, ATaskOfAnUnknownStateStaysHere) {
    World w = Synced({Tk("a")});
    w.local.push_back(Tk("from an odd file", 3));
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_EQ(m.items.size(), 1u);
}

TEST(Merge, AFullTableTakesWhatFitsAndCountsTheRest) {
    World w = Synced({Tk("a")});
    for (const char* name : {"x", "y"}) {
        RemoteItem r;
        r.href = QString("/c/") + name;
        r.uid = name;
        r.task = Tk(name);
        w.remote.push_back(r);
    }
    MergeInput in;
    in.base = w.base;
    in.local = w.local;
    in.remote = w.remote;
    in.capacity = 2;
    in.newUid = [] { return QByteArray("n"); };
    const MergeResult m = MergeSync(in);
    EXPECT_EQ(m.table.size(), 2u);
    EXPECT_EQ(m.leftForRoom, 1);
    EXPECT_EQ(m.items.size(), 2u);  // the one left out is not known: the next sync takes it
}

// Two devices and a server, random commands on each and syncs among them, some cut short at
// random: once every device has synced twice more with nothing in between, everyone holds the
// same tasks, the server one item a task, and no text ever written is lost anywhere.
class Device {
public:
    std::vector<Task> table;
    std::vector<SyncedItem> state;
    int64_t written = 0;
};

struct Server {
    std::map<QString, RemoteItem> items;
    int etags = 0;
};

void ApplyTable(Device& d, const MergeResult& m, int64_t now) {
    if (!m.tableChanged) return;
    d.table = m.table;
    d.written = now;
}

// A sync, cut after `stepsAllowed` writes when that is not negative: the table is saved first,
// the state only once every write is through.
void SyncDevice(Device& d, Server& server, int64_t now, int& uidCounter, int stepsAllowed) {
    MergeInput in;
    in.base = d.state;
    in.local = d.table;
    in.localWritten = CTime(d.written);
    for (const auto& [href, item] : server.items) in.remote.push_back(item);
    in.now = CTime(now);
    in.newUid = [&] { return "g" + QByteArray::number(uidCounter++); };
    MergeResult m = MergeSync(in);
    ApplyTable(d, m, now);
    int done = 0;
    for (ServerWrite& w : m.writes) {
        if (stepsAllowed >= 0 && done++ >= stepsAllowed) return;  // the state is not written
        if (w.href.isEmpty()) w.href = "/c/" + QString::fromLatin1(w.uid) + ".ics";
        auto it = server.items.find(w.href);
        const bool ok = w.kind == ServerWrite::Create
                            ? it == server.items.end()
                            : it != server.items.end() && it->second.etag == w.etag;
        if (!ok) {
            if (w.onFailure)
                m.items[w.item] = *w.onFailure;
            else
                m.items[w.item].href.clear();
            continue;
        }
        RemoteItem r = w.kind == ServerWrite::Create ? RemoteItem{} : it->second;
        r.href = w.href;
        r.uid = w.uid;
        if (w.fields & kSyncText) r.task.text = w.task.text;
        if (w.fields & kSyncState) r.task.state = w.task.state;
        if (w.fields & kSyncDoneTime)
            r.task.doneTime = w.task.state == TASK_OPEN ? CTime() : w.task.doneTime;
        if (w.fields & kSyncMark) r.task.mark = w.task.mark;
        if (w.fields & kSyncTime) {
            r.task.time = w.task.time;
            r.task.showTime = w.task.showTime;
        }
        if (w.fields & kSyncSortOrder) r.sortOrder = w.sortOrder;
        r.lastModified = CTime(now);
        r.etag = "\"" + QByteArray::number(++server.etags) + "\"";
        server.items[w.href] = r;
        m.items[w.item].href = w.href;
        m.items[w.item].etag = r.etag;
    }
    d.state.clear();
    for (const SyncedItem& item : m.items)
        if (!item.href.isEmpty()) d.state.push_back(item);
}

TEST(MergeProperty, TwoDevicesAndAServerConverge) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        Device devices[2];
        Server server;
        std::set<CString> written;
        int uidCounter = 0;
        uint64_t idCounter = 0;
        int64_t now = kT0;
        int textCounter = 0;
        // Every text written lives on, but one its own writer edited away.
        auto newText = [&] {
            CString t = "t" + std::to_string(seed) + "-" + std::to_string(textCounter++);
            written.insert(t);
            return t;
        };
        auto editText = [&](CString& text) {
            written.erase(text);
            text = newText();
        };
        for (int step = 0; step < 80; ++step) {
            now += 1 + pick(100);
            const int who = pick(3);
            if (who < 2) {
                Device& d = devices[who];
                const int n = static_cast<int>(d.table.size());
                // The board's commands, as the board runs them.
                const int op = pick(6);
                // As the document's ledger keeps them: an id for a task added, a time for each
                // field changed.
                auto changed = [&](Task& t, TaskField f) { t.ledger.SetChangedAt(f, now); };
                if (op == 0 || n == 0) {
                    d.table.push_back(Tk("", TASK_OPEN, now));
                    d.table.back().text = newText();
                    LedgerEntry& e = d.table.back().ledger;
                    e.id = TaskId{seed, static_cast<uint64_t>(++idCounter)};
                    e.created = now;
                    for (int64_t& c : e.changed) c = now;
                } else if (op == 1) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN) {
                        editText(t.text);
                        changed(t, TaskField::Text);
                        if (pick(2)) t.mark ^= 1, changed(t, TaskField::Mark);
                        if (pick(2)) t.time = CTime(now), changed(t, TaskField::Time);
                        t.doneTime = CTime(now);
                    }
                } else if (op == 2) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN)
                        t.state = TASK_DONE, t.doneTime = CTime(now), changed(t, TaskField::State);
                } else if (op == 3) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_DONE)
                        t.state = pick(2) ? TASK_EXCLUDED : TASK_OPEN, changed(t, TaskField::State);
                } else {
                    // Up or down: a to-do row changes places with the next to-do row.
                    std::vector<int> open;
                    for (int i = 0; i < n; ++i)
                        if (d.table[i].state == TASK_OPEN) open.push_back(i);
                    if (open.size() > 1) {
                        const int k = pick(static_cast<int>(open.size()) - 1);
                        // The identity moves with the task.
                        std::swap(d.table[open[k]], d.table[open[k + 1]]);
                    }
                }
                d.written = now;
            } else if (who == 2 && !server.items.empty()) {
                // Another client edits the server: a text, a state or the mark.
                auto it = server.items.begin();
                std::advance(it, pick(static_cast<int>(server.items.size())));
                const int op = pick(3);
                {
                    RemoteItem& r = it->second;
                    if (op == 0) editText(r.task.text);
                    if (op == 1) r.task.state = TASK_DONE, r.task.doneTime = CTime(now);
                    if (op == 2) r.task.mark = 1;
                    r.lastModified = CTime(now);
                    r.etag = "\"" + QByteArray::number(++server.etags) + "\"";
                }
            }
            if (pick(3) == 0) {
                const int d = pick(2);
                SyncDevice(devices[d], server, now, uidCounter, pick(4) == 0 ? pick(3) : -1);
            }
        }
        for (int round = 0; round < 3; ++round)
            for (Device& d : devices) SyncDevice(d, server, now += 10, uidCounter, -1);

        auto contents = [](const std::vector<Task>& table) {
            std::multiset<std::string> out;
            for (const Task& t : table) out.insert(Show(t));
            return out;
        };
        std::vector<Task> onServer;
        for (const auto& [href, item] : server.items) {
            Task t = item.task;
            onServer.push_back(t);
        }
        EXPECT_EQ(contents(devices[0].table), contents(devices[1].table));
        auto withoutDoneTimeOfOpen = [](std::vector<Task> table) {
            for (Task& t : table)
                if (t.state == TASK_OPEN) t.doneTime = CTime();
            return table;
        };
        EXPECT_EQ(contents(withoutDoneTimeOfOpen(devices[0].table)), contents(onServer));
        for (const Device& d : devices) {
            std::set<CString> texts;
            for (const Task& t : d.table) texts.insert(t.text);
            for (const CString& t : written) EXPECT_TRUE(texts.count(t)) << t << " lost";
            // Texts are unique when written; a second task in the lists with one is a duplicate.
            std::multiset<CString> listed;
            for (const Task& t : d.table)
                if (t.state != TASK_EXCLUDED) listed.insert(t.text);
            for (const CString& t : listed) EXPECT_EQ(listed.count(t), 1u) << t << " doubled";
            EXPECT_EQ(d.state.size(), server.items.size());
        }
    }
}

}  // namespace
