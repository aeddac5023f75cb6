// The three-way merge of the sync, with tables and strings: no server, no file.
#include "sync/merge.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "store/quondadoc.h"
#include "sync/sortorder.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1735603200;  // 2024-12-31 09:00 JST

SyncTask Task(const char* text, int state = TASK_OPEN, int64_t time = kT0, int mark = 0,
              int showTime = 0, int64_t doneTime = 0) {
    SyncTask t;
    t.text = text;
    t.state = state;
    t.time = CTime(time);
    t.mark = mark;
    t.showTime = showTime;
    t.doneTime = CTime(doneTime);
    return t;
}

std::string Show(const SyncTask& t) {
    return t.text + "|s" + std::to_string(t.state) + "|m" + std::to_string(t.mark != 0) + "|t" +
           std::to_string(t.time.GetTime()) + (t.showTime ? "h" : "") +
           (t.state != TASK_OPEN ? "|d" + std::to_string(t.doneTime.GetTime()) : "");
}

std::vector<std::string> Show(const std::vector<SyncTask>& table) {
    std::vector<std::string> out;
    for (const SyncTask& t : table) out.push_back(Show(t));
    return out;
}

// A synced world of the given tasks: the state, the table and the server agree.
struct World {
    std::vector<SyncedItem> base;
    std::vector<SyncTask> local;
    std::vector<RemoteItem> remote;
};

World Synced(std::vector<SyncTask> tasks) {
    World w;
    for (size_t i = 0; i < tasks.size(); ++i) {
        SyncedItem item;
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
void ChangeThere(World& w, size_t i, const SyncTask& task, int64_t when) {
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
    World w = Synced({Task("a"), Task("b", TASK_DONE, kT0, 1, 1, kT0 + 60),
                      Task("c", TASK_EXCLUDED, kT0, 0, 0, kT0 + 90)});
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
    SyncTask changed;
    unsigned fields;
};

class OneSidedChange : public ::testing::TestWithParam<OneSidedCase> {};

TEST_P(OneSidedChange, HereIsSentWithOnlyThatField) {
    World w = Synced({Task("a"), Task("b")});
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
    World w = Synced({Task("a"), Task("b")});
    ChangeThere(w, 1, GetParam().changed, kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_TRUE(m.tableChanged);
    EXPECT_EQ(m.received, 1);
    EXPECT_EQ(Show(m.table), (std::vector<std::string>{Show(Task("a")), Show(GetParam().changed)}));
    EXPECT_EQ(m.items[1].etag, "\"e1\"");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OneSidedChange,
    ::testing::Values(OneSidedCase{"Text", Task("b2"), kSyncText},
                      OneSidedCase{"Finished", Task("b", TASK_DONE, kT0, 0, 0, kT0 + 7),
                                   kSyncState | kSyncDoneTime},
                      OneSidedCase{"Excluded", Task("b", TASK_EXCLUDED, kT0, 0, 0, kT0 + 7),
                                   kSyncState | kSyncDoneTime},
                      OneSidedCase{"Marked", Task("b", TASK_OPEN, kT0, 1), kSyncMark},
                      OneSidedCase{"ItemTime", Task("b", TASK_OPEN, kT0 + 61), kSyncTime},
                      OneSidedCase{"ShowTime", Task("b", TASK_OPEN, kT0, 0, 1), kSyncTime},
                      OneSidedCase{"Edited", Task("b3", TASK_OPEN, kT0 - kDay, 1, 1),
                                   kSyncText | kSyncMark | kSyncTime}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, ChangesToDifferentFieldsOnBothSidesAreBothKept) {
    World w = Synced({Task("a"), Task("b")});
    w.local[1] = Task("b edited here");
    ChangeThere(w, 1, Task("b", TASK_DONE, kT0, 0, 0, kT0 + 50), kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    const SyncTask both = Task("b edited here", TASK_DONE, kT0, 0, 0, kT0 + 50);
    EXPECT_EQ(Show(m.table[1]), Show(both));
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].fields, unsigned(kSyncText));
    EXPECT_EQ(m.writes[0].etag, "\"e1\"");  // against the server's new copy
    EXPECT_EQ(m.keptExcluded, 0);
}

TEST(Merge, TheSameChangeOnBothSidesIsNoConflict) {
    World w = Synced({Task("a")});
    w.local[0] = Task("a", TASK_DONE, kT0, 0, 0, kT0 + 9);
    ChangeThere(w, 0, w.local[0], kT0 + 3 * kDay);
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_FALSE(m.tableChanged);
    EXPECT_EQ(m.keptExcluded, 0);
}

struct ConflictCase {
    const char* name;
    int64_t serverModified;
    int64_t fileWritten;
    const char* winner;
    const char* loser;
};

class BothChangedTheText : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(BothChangedTheText, TheLaterWinsAndTheOtherIsKeptExcluded) {
    const ConflictCase& c = GetParam();
    World w = Synced({Task("a"), Task("b")});
    w.local[1] = Task("here");
    ChangeThere(w, 1, Task("there"), c.serverModified);
    const int64_t now = kT0 + 10 * kDay;
    const MergeResult m = Merge(w, c.fileWritten, now);
    ASSERT_EQ(m.table.size(), 3u);
    EXPECT_EQ(m.table[1].text, c.winner);
    EXPECT_EQ(Show(m.table[2]), Show(Task(c.loser, TASK_EXCLUDED, kT0, 0, 0, now)));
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
    ::testing::Values(ConflictCase{"ServerLater", kT0 + 3 * kDay, kT0 + 2 * kDay, "there", "here"},
                      ConflictCase{"FileLater", kT0 + 2 * kDay, kT0 + 3 * kDay, "here", "there"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, DeletedThereUnchangedHereLeavesTheListsAsExcluded) {
    World w = Synced({Task("open"), Task("done", TASK_DONE, kT0, 0, 0, kT0 + 5)});
    w.remote.clear();
    const int64_t now = kT0 + 4 * kDay;
    const MergeResult m = Merge(w, kT0 + kDay, now);
    EXPECT_EQ(Show(m.table),
              (std::vector<std::string>{Show(Task("open", TASK_EXCLUDED, kT0, 0, 0, now)),
                                        Show(Task("done", TASK_EXCLUDED, kT0, 0, 0, kT0 + 5))}));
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
    World w = Synced({Task("a")});
    w.remote.clear();
    w.local[0] = Task("a, changed");
    const MergeResult m = Merge(w);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
    EXPECT_EQ(m.writes[0].href, "/c/u0.ics");
    EXPECT_EQ(m.writes[0].uid, "u0");
    EXPECT_EQ(m.writes[0].task.text, "a, changed");
    EXPECT_FALSE(m.tableChanged);
}

TEST(Merge, NewThereJoinsInTheServersOrderAndNewHereIsCreatedAfterIt) {
    World w = Synced({Task("a")});
    w.local.push_back(Task("added here", TASK_OPEN, kT0 + 100));
    for (auto [name, order] : {std::pair{"second", 20}, std::pair{"first", 10}}) {
        RemoteItem r;
        r.href = QString("/c/") + name + ".ics";
        r.uid = name;
        r.etag = "\"x\"";
        r.task = Task(name, TASK_OPEN, kT0 + 200);
        r.sortOrder = order;
        w.remote.push_back(r);
    }
    const MergeResult m = Merge(w);
    EXPECT_EQ(Show(m.table),
              (std::vector<std::string>{Show(Task("a")), Show(Task("first", TASK_OPEN, kT0 + 200)),
                                        Show(Task("second", TASK_OPEN, kT0 + 200)),
                                        Show(Task("added here", TASK_OPEN, kT0 + 100))}));
    EXPECT_EQ(m.received, 2);
    ASSERT_EQ(m.writes.size(), 1u);
    EXPECT_EQ(m.writes[0].kind, ServerWrite::Create);
    EXPECT_EQ(m.writes[0].uid, "new0");
    EXPECT_EQ(m.writes[0].sortOrder, 20 + kSortOrderStep);
}

TEST(Merge, AMoveHereIsAnOrderChangeNotANewTask) {
    World w = Synced({Task("a"), Task("b"), Task("c")});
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
    World w = Synced({Task("a"), Task("b"), Task("a")});
    w.base.clear();
    w.remote[1].task = Task("b", TASK_DONE, kT0, 0, 0, kT0 + 5);  // finished on another device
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

TEST(Merge, AMadeUpItemTimeIsNoChangeOfTheServers) {
    World w = Synced({Task("no due")});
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
    World w = Synced({Task("a")});
    w.local.push_back(Task("from an odd file", 3));
    const MergeResult m = Merge(w);
    EXPECT_TRUE(m.writes.empty());
    EXPECT_EQ(m.items.size(), 1u);
}

TEST(Merge, AFullTableTakesWhatFitsAndCountsTheRest) {
    World w = Synced({Task("a")});
    for (const char* name : {"x", "y"}) {
        RemoteItem r;
        r.href = QString("/c/") + name;
        r.uid = name;
        r.task = Task(name);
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
    std::vector<SyncTask> table;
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
                if (op == 0 || n == 0) {
                    d.table.push_back(Task("", TASK_OPEN, now));
                    d.table.back().text = newText();
                } else if (op == 1) {
                    SyncTask& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN) {
                        editText(t.text);
                        if (pick(2)) t.mark ^= 1;
                        if (pick(2)) t.time = CTime(now);
                        t.doneTime = CTime(now);
                    }
                } else if (op == 2) {
                    SyncTask& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN) t.state = TASK_DONE, t.doneTime = CTime(now);
                } else if (op == 3) {
                    SyncTask& t = d.table[pick(n)];
                    if (t.state == TASK_DONE) t.state = pick(2) ? TASK_EXCLUDED : TASK_OPEN;
                } else {
                    // Up or down: a to-do row changes places with the next to-do row.
                    std::vector<int> open;
                    for (int i = 0; i < n; ++i)
                        if (d.table[i].state == TASK_OPEN) open.push_back(i);
                    if (open.size() > 1) {
                        const int k = pick(static_cast<int>(open.size()) - 1);
                        SyncTask& a = d.table[open[k]];
                        SyncTask& b = d.table[open[k + 1]];
                        std::swap(a.text, b.text);
                        std::swap(a.time, b.time);
                        std::swap(a.mark, b.mark);
                        std::swap(a.showTime, b.showTime);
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

        auto contents = [](const std::vector<SyncTask>& table) {
            std::multiset<std::string> out;
            for (const SyncTask& t : table) out.insert(Show(t));
            return out;
        };
        std::vector<SyncTask> onServer;
        for (const auto& [href, item] : server.items) {
            SyncTask t = item.task;
            onServer.push_back(t);
        }
        EXPECT_EQ(contents(devices[0].table), contents(devices[1].table));
        auto withoutDoneTimeOfOpen = [](std::vector<SyncTask> table) {
            for (SyncTask& t : table)
                if (t.state == TASK_OPEN) t.doneTime = CTime();
            return table;
        };
        EXPECT_EQ(contents(withoutDoneTimeOfOpen(devices[0].table)), contents(onServer));
        for (const Device& d : devices) {
            std::set<CString> texts;
            for (const SyncTask& t : d.table) texts.insert(t.text);
            for (const CString& t : written) EXPECT_TRUE(texts.count(t)) << t << " lost";
            // Texts are unique when written; a second task in the lists with one is a duplicate.
            std::multiset<CString> listed;
            for (const SyncTask& t : d.table)
                if (t.state != TASK_EXCLUDED) listed.insert(t.text);
            for (const CString& t : listed) EXPECT_EQ(listed.count(t), 1u) << t << " doubled";
            EXPECT_EQ(d.state.size(), server.items.size());
        }
    }
}

}  // namespace
