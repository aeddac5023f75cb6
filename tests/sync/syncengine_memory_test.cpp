// The sync engine's own paths on a collection held in memory: refusals, failures, forgotten
// tokens, answers that leave items out and servers that differ, each caused on purpose.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "store/quondadoc.h"
#include "sync/caldavclient_fixture.h"
#include "sync/memory_collection.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"
#include "sync/vtodo.h"

namespace {

constexpr int64_t kT0 = 1735603200;  // 2024-12-31 09:00 JST

Task Open(const char* text) {
    Task t;
    t.text = text;
    t.time = CTime(kT0);
    return t;
}

struct Device {
    std::vector<Task> table;
    int64_t written = kT0;
    bool saveFails = false;
    std::function<QByteArray()> newUid;  // random when empty
    QTemporaryDir folder;

    QString statePath() const { return folder.filePath("list.state"); }
    QByteArray stateBytes() const {
        QFile file(statePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Edit(size_t slot, const char* text) {
        table[slot].text = text;
        written = CTime::GetCurrentTime().GetTime();
    }

    SyncReport Sync(MemoryHome& home, const QUrl& collection) {
        SyncedList list;
        list.read = [this] { return table; };
        list.written = [this] { return CTime(written); };
        list.apply = [this](const std::vector<Task>& next) {
            if (saveFails) return false;
            table = next;
            written = CTime::GetCurrentTime().GetTime();
            return true;
        };
        SyncEngine engine(list, statePath(), home.Open(collection));
        if (newUid) engine.SetUidMaker(newUid);
        std::optional<SyncReport> report;
        engine.Run([&](const SyncReport& r) { report = r; });
        if (!QTest::qWaitFor([&] { return report.has_value(); }, 30000)) {
            ADD_FAILURE() << "the sync never ended";
            return SyncReport();
        }
        return *report;
    }
};

// href -> SUMMARY of every task the collection holds.
std::map<QString, std::string> Summaries(MemoryHome& home, const QUrl& collection) {
    std::map<QString, std::string> out;
    QString error;
    for (const auto& [href, item] : home.At(collection).items) {
        const std::optional<RemoteTask> read = ReadVTodo(item.object, CTime(kT0), &error);
        out[href] = read ? std::string(read->task.text) : "(unreadable)";
    }
    return out;
}

QString HrefOf(MemoryHome& home, const QUrl& collection, const std::string& summary) {
    for (const auto& [href, text] : Summaries(home, collection))
        if (text == summary) return href;
    ADD_FAILURE() << "no task " << summary << " there";
    return QString();
}

class SyncEngineOnMemory : public ::testing::Test {
protected:
    MemoryHome home;
    QUrl list = home.Make(QStringLiteral("list"));
    Device device;

    // Both tasks made there and the state kept.
    void SyncTwoTasks() {
        device.table = {Open("a"), Open("b")};
        const SyncReport first = device.Sync(home, list);
        ASSERT_TRUE(first.ok()) << first.error;
        ASSERT_EQ(home.At(list).items.size(), 2u);
    }
};

TEST_F(SyncEngineOnMemory, ARefusedCreateIsSentAgainNotTakenAsDeletedThere) {
    int uids = 0;
    device.newUid = [&] { return "task-" + QByteArray::number(++uids); };
    device.table = {Open("a"), Open("b")};
    home.At(list).refuse = [](const MemoryHome::Request& r) -> std::optional<DavError> {
        if (r.call == MemoryHome::Call::Put && r.href.endsWith("task-2.ics"))
            return HttpError(413, DavError::Server);
        return std::nullopt;
    };
    SyncReport report = device.Sync(home, list);
    // The task's own trouble, told by its name; the rest went.
    EXPECT_TRUE(report.error.ok()) << report.error;
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].text, "b");
    EXPECT_TRUE(report.refused[0].write);
    EXPECT_EQ(report.refused[0].httpStatus, 413);
    EXPECT_EQ(home.At(list).items.size(), 1u);

    home.At(list).refuse = nullptr;
    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 1);
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[1].state, TASK_OPEN);
    EXPECT_EQ(Summaries(home, list).size(), 2u);
}

TEST_F(SyncEngineOnMemory, AListLinkedToAnotherCollectionStartsAfreshThere) {
    SyncTwoTasks();
    const QUrl other = home.Make(QStringLiteral("other"));
    const SyncReport report = device.Sync(home, other);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 2);
    for (const Task& t : device.table) EXPECT_EQ(t.state, TASK_OPEN) << t.text;
    EXPECT_EQ(home.At(other).items.size(), 2u);
}

TEST_F(SyncEngineOnMemory, AFailedSaveSendsNothingAndKeepsTheState) {
    SyncTwoTasks();
    const QByteArray state = device.stateBytes();
    // A change here to send, and one there that makes the table change, which cannot be saved.
    device.Edit(0, "a2");
    home.PutRaw(list, "phone.ics", Vtodo("phone", "from the phone"));
    device.saveFails = true;
    const int writes = home.Writes();
    SyncReport report = device.Sync(home, list);
    EXPECT_TRUE(report.saveFailed);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(home.Writes(), writes);
    EXPECT_EQ(device.stateBytes(), state);

    device.saveFails = false;
    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(device.table.size(), 3u);
    EXPECT_EQ(Summaries(home, list)[HrefOf(home, list, "a2")], "a2");
}

TEST_F(SyncEngineOnMemory, ATaskDeletedThereAndEditedHereIsMadeAgainThere) {
    SyncTwoTasks();
    const QString b = HrefOf(home, list, "b");
    home.RemoveRaw(list, b);
    device.Edit(1, "b edited");
    home.log.clear();
    SyncReport report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(Summaries(home, list)[b], "b edited");
    for (const MemoryHome::Request& r : home.log) {
        if (r.call == MemoryHome::Call::Put) {
            EXPECT_TRUE(r.etag.isEmpty()) << "If-Match on a gone item";
        }
    }
    EXPECT_EQ(device.table[1].state, TASK_OPEN);

    home.log.clear();
    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(home.Writes(), 0);
}

// The state remembers an item the changes will never name gone: it was made after the kept token
// (the sync that made it was cut before it learnt a later one, on a collection that names only
// what differs since a token), or the state was kept with a token past its removal. Deleted
// there by another client and edited here, it is made again there with the text of here, and
// the sync ends.
TEST(SyncEngineOnMemoryGone, AnItemTheChangesNeverNameGoneIsFoundGoneAndMadeAgain) {
    enum Route { CutAfterTheUpload, StateWithALaterToken };
    for (const Route route : {CutAfterTheUpload, StateWithALaterToken}) {
        SCOPED_TRACE(route == CutAfterTheUpload ? "CutAfterTheUpload" : "StateWithALaterToken");
        MemoryHome home;
        const QUrl list = home.Make(QStringLiteral("list"));
        home.At(list).onlyDifferences = true;
        Device device;
        device.table = {Open("a")};
        ASSERT_TRUE(device.Sync(home, list).ok());
        device.table.push_back(Open("b"));
        device.written = CTime::GetCurrentTime().GetTime();
        if (route == CutAfterTheUpload) {
            // The network gone from the upload's answer on.
            bool uploaded = false;
            home.At(list).refuse = [&](const MemoryHome::Request& r) -> std::optional<DavError> {
                if (uploaded) return HttpError(0, DavError::Network);
                uploaded = r.call == MemoryHome::Call::Put;
                return std::nullopt;
            };
            device.Sync(home, list);
            home.At(list).refuse = nullptr;
            home.RemoveRaw(list, HrefOf(home, list, "b"));
        } else {
            ASSERT_TRUE(device.Sync(home, list).ok());
            home.RemoveRaw(list, HrefOf(home, list, "b"));
            Device other;  // its state holds the token as it is after the removal
            ASSERT_TRUE(other.Sync(home, list).ok());
            QString why;
            std::optional<SyncState> state = LoadSyncState(device.statePath(), &why);
            ASSERT_TRUE(state) << why.toStdString();
            state->syncToken = LoadSyncState(other.statePath(), &why).value().syncToken;
            SaveSyncState(device.statePath(), *state);
        }
        ASSERT_EQ(home.At(list).items.size(), 1u);
        device.Edit(1, "b edited");

        SyncReport report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;
        std::vector<std::string> there;
        for (const auto& [href, text] : Summaries(home, list)) there.push_back(text);
        std::sort(there.begin(), there.end());
        EXPECT_EQ(there, (std::vector<std::string>{"a", "b edited"}));
        ASSERT_EQ(device.table.size(), 2u);
        EXPECT_EQ(device.table[1].text, CString("b edited"));
        EXPECT_EQ(device.table[1].state, TASK_OPEN);
        const int writes = home.Writes();
        report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;
        EXPECT_EQ(home.Writes(), writes) << "nothing left to send";
    }
}

// A listing anew names every task there: what it leaves out is gone, whether the collection
// forgot the token or reports no changes at all.
TEST_F(SyncEngineOnMemory, AListingAnewDropsWhatItNoLongerLists) {
    for (const bool reportsChanges : {true, false}) {
        SCOPED_TRACE(reportsChanges ? "ForgottenToken" : "NoReportOfChanges");
        MemoryHome home;
        const QUrl list = home.Make(QStringLiteral("list"));
        Device device;
        device.table = {Open("a"), Open("b")};
        ASSERT_TRUE(device.Sync(home, list).ok());
        home.RemoveRaw(list, HrefOf(home, list, "b"));
        home.ForgetTokens(list);
        if (!reportsChanges) {
            home.At(list).refuse = [](const MemoryHome::Request& r) -> std::optional<DavError> {
                if (r.call == MemoryHome::Call::Changes) return HttpError(501, DavError::Server);
                return std::nullopt;
            };
        }
        const SyncReport report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;
        ASSERT_EQ(device.table.size(), 2u);
        EXPECT_EQ(device.table[0].state, TASK_OPEN);
        EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
    }
}

// A sync cut at any request (the network gone from there on) is finished by the next one:
// every change of either side arrives once, and nothing is left to send.
TEST(SyncEngineCutShort, ASyncCutAtAnyRequestIsFinishedByTheNext) {
    std::vector<std::string> expected{"a from the phone", "b", "c", "from the phone"};
    int requestsOfAWholeSync = 0;
    for (int cut = 0;; ++cut) {
        SCOPED_TRACE(cut);
        MemoryHome home;
        const QUrl list = home.Make(QStringLiteral("list"));
        Device device;
        device.table = {Open("a"), Open("b")};
        ASSERT_TRUE(device.Sync(home, list).ok());
        home.ReplaceRaw(list, HrefOf(home, list, "a"), Vtodo("a-phone", "a from the phone"));
        home.PutRaw(list, "phone.ics", Vtodo("phone", "from the phone"));
        device.table[1].mark = 1;
        device.table.push_back(Open("c"));
        device.written = CTime::GetCurrentTime().GetTime();

        const size_t before = home.log.size();
        home.At(list).refuse = [&home, before,
                                cut](const MemoryHome::Request&) -> std::optional<DavError> {
            if (home.log.size() - before <= size_t(cut)) return std::nullopt;
            return HttpError(0, DavError::Network);
        };
        const bool whole = device.Sync(home, list).ok();
        if (whole) requestsOfAWholeSync = int(home.log.size() - before);
        home.At(list).refuse = nullptr;
        const SyncReport report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;

        std::vector<std::string> here, there;
        for (const Task& t : device.table) {
            here.push_back(std::string(t.text));
            EXPECT_EQ(t.state, TASK_OPEN) << t.text;
        }
        for (const auto& [href, text] : Summaries(home, list)) there.push_back(text);
        std::sort(here.begin(), here.end());
        std::sort(there.begin(), there.end());
        EXPECT_EQ(here, expected);
        EXPECT_EQ(there, expected);
        EXPECT_TRUE(home.At(list).items[HrefOf(home, list, "b")].object.contains("PRIORITY:"));
        const int writes = home.Writes();
        ASSERT_TRUE(device.Sync(home, list).ok());
        EXPECT_EQ(home.Writes(), writes) << "nothing left to send";
        if (whole) break;
    }
    EXPECT_GT(requestsOfAWholeSync, 3);
}

// Some servers leave an item out of a multiget's answer (it changed or went meanwhile): this
// sync has not seen it, so it is neither gone nor as it was, and the next sync asks again.
TEST_F(SyncEngineOnMemory, AnItemLeftOutOfAFetchIsNeitherGoneNorTakenAsItWas) {
    SyncTwoTasks();
    const QString b = HrefOf(home, list, "b");
    home.ReplaceRaw(list, b, Vtodo("phone-b", "b from the phone"));
    home.At(list).leftOutOfFetch.insert(b);
    device.table[1].mark = 1;  // a change here, withheld until the item is seen
    device.written = CTime::GetCurrentTime().GetTime();
    SyncReport report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[1].text, CString("b"));
    EXPECT_EQ(device.table[1].state, TASK_OPEN);
    EXPECT_EQ(home.Writes(), 2) << "only the first sync's creates";

    home.At(list).leftOutOfFetch.clear();
    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[1].text, CString("b from the phone"));
    EXPECT_NE(device.table[1].mark, 0);
    EXPECT_TRUE(home.At(list).items[b].object.contains("PRIORITY:")) << "the mark went there";
}

// A member reported gone is gone whatever the status a server uses for it; another status says
// nothing of the task, which stays, and is asked about again.
TEST_F(SyncEngineOnMemory, ARemovalIsSeenAsTheServerReportsItAndNothingElseIs) {
    struct Case {
        int status;
        int stateAfter;
        bool told;  // a line names the task
    };
    for (const Case c : {Case{404, TASK_EXCLUDED, false}, Case{410, TASK_EXCLUDED, false},
                         Case{403, TASK_OPEN, true}}) {
        SCOPED_TRACE(c.status);
        MemoryHome home;
        const QUrl list = home.Make(QStringLiteral("list"));
        Device device;
        device.table = {Open("a"), Open("b")};
        ASSERT_TRUE(device.Sync(home, list).ok());
        home.At(list).goneStatus = c.status;
        const QString b = HrefOf(home, list, "b");
        home.RemoveRaw(list, b);
        SyncReport report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;
        ASSERT_EQ(device.table.size(), 2u);
        EXPECT_EQ(device.table[1].state, c.stateAfter);
        EXPECT_EQ(device.table[0].state, TASK_OPEN);
        ASSERT_EQ(report.refused.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(report.refused[0].href, b);
            EXPECT_EQ(report.refused[0].text, "b");
            EXPECT_FALSE(report.refused[0].write);
            EXPECT_EQ(report.refused[0].httpStatus, c.status);
        }
        home.At(list).goneStatus = 404;
        report = device.Sync(home, list);
        ASSERT_TRUE(report.ok()) << report.error;
        EXPECT_TRUE(report.refused.empty());
        EXPECT_EQ(device.table[1].state, TASK_EXCLUDED) << "asked about again";
    }
}

// Some servers keep a UID unique across the user's whole home. A task moved to another list by
// another client, and edited here meanwhile, comes back here as a copy with a UID of its own.
TEST_F(SyncEngineOnMemory, ACreateRefusedForAUidHeldElsewhereInTheHomeIsMadeAsACopy) {
    home.uidUniqueAcrossHome = true;
    SyncTwoTasks();
    const QUrl other = home.Make(QStringLiteral("other"));
    const QString b = HrefOf(home, list, "b");
    // Another client's own lines, which this side has seen.
    const QByteArray others = "CATEGORIES:work\r\nX-PHONE-COLOUR;X-TONE=dark:red\r\n";
    home.ReplaceRaw(
        list, b,
        QByteArray(home.At(list).items[b].object).replace("END:VTODO", others + "END:VTODO"));
    ASSERT_TRUE(device.Sync(home, list).ok());
    const QByteArray moved = home.At(list).items[b].object;
    home.RemoveRaw(list, b);
    home.PutRaw(other, "moved.ics", moved);
    device.Edit(1, "b edited");

    SyncReport report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    const QString copy = HrefOf(home, list, "b edited");
    QString error;
    const auto uidAt = [&](const QUrl& c, const QString& href) {
        return ReadVTodo(home.At(c).items[href].object, CTime(kT0), &error).value().uid;
    };
    EXPECT_NE(uidAt(list, copy), uidAt(other, other.path() + "moved.ics"));
    EXPECT_TRUE(home.At(list).items[copy].object.contains(others)) << "other clients' lines";
    EXPECT_EQ(home.At(other).items[other.path() + "moved.ics"].object, moved);
    EXPECT_EQ(device.table[1].state, TASK_OPEN);

    home.log.clear();
    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(home.Writes(), 0);
    EXPECT_EQ(home.At(list).items.size(), 2u);
}

}  // namespace

// Another client finished every occurrence of a series by overrides, so the series reads as
// done there; here it was dated and its text changed while it still showed open. No copy of the
// series can read as open again: the task is left as the server has it, the text typed here is
// kept as an excluded task, and neither this sync nor the next fails over it.
TEST_F(SyncEngineOnMemory, AChangeTheServersCopyCannotTakeLeavesTheTaskAsThereAndLosesNoText) {
    auto lines = [](std::initializer_list<const char*> all) {
        QByteArray out;
        for (const char* line : all) out += QByteArray(line) + "\r\n";
        return out;
    };
    const QByteArray head = lines({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Other//Client//EN",
                                   "BEGIN:VTODO", "UID:series-1", "DTSTAMP:20261201T000000Z",
                                   "SUMMARY:water", "DUE:20270101T090000Z",
                                   "RRULE:FREQ=DAILY;COUNT=2"});
    auto done = [&](const char* recurrenceId) {
        return lines({"BEGIN:VTODO", "UID:series-1", "DTSTAMP:20261201T000000Z", recurrenceId,
                      "SUMMARY:water", "STATUS:COMPLETED", "COMPLETED:20261230T120000Z",
                      "END:VTODO"});
    };
    const QString href =
        home.PutRaw(list, "series-1.ics", head + lines({"END:VTODO", "END:VCALENDAR"}));
    SyncReport report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 1u);
    ASSERT_EQ(device.table[0].state, TASK_OPEN);

    home.ReplaceRaw(list, href,
                    head + lines({"SEQUENCE:1", "END:VTODO"}) +
                        done("RECURRENCE-ID:20270101T090000Z") +
                        done("RECURRENCE-ID:20270102T090000Z") + lines({"END:VCALENDAR"}));
    device.Edit(0, "water the roses");
    device.table[0].time = CTime(1798880400);  // 2027-01-02 09:00 UTC, done there

    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].href, href);
    EXPECT_TRUE(report.refused[0].write);
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(std::string(device.table[0].text), "water");
    EXPECT_EQ(device.table[0].state, TASK_DONE);
    EXPECT_EQ(std::string(device.table[1].text), "water the roses");
    EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
    EXPECT_EQ(Summaries(home, list).size(), 2u) << "the text kept goes there as well";

    report = device.Sync(home, list);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_TRUE(report.refused.empty());
    EXPECT_EQ(device.table.size(), 2u);
}
