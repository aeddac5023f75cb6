// The sync engine against a real Radicale: lists of tasks in memory standing for devices, the
// server changed by a client of the test's own writing raw iCalendar.
#include "sync/syncengine.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "store/quondadoc.h"
#include "store/wholetext.h"
#include "support/whole_texts.h"
#include "sync/caldavclient_fixture.h"
#include "sync/syncstate.h"
#include "sync/vtodo.h"

namespace {

constexpr int64_t kT0 = 1735603200;  // 2024-12-31 09:00 JST

Task Open(const char* text, int64_t time = kT0) {
    Task t;
    t.text = text;
    t.time = CTime(time);
    return t;
}

// The device's collection on the server, with a hook run once an upload is answered and before
// the engine hears of it: a test kills the server there, between the server taking a write and
// the engine learning the token after it.
class AfterUpload : public TaskCollection {
public:
    AfterUpload(std::unique_ptr<TaskCollection> inner, std::function<void()> hook)
        : m_inner(std::move(inner)), m_hook(std::move(hook)) {}
    QUrl Url() const override { return m_inner->Url(); }
    void Changes(const QByteArray& token, ChangesCallback done) override {
        m_inner->Changes(token, std::move(done));
    }
    void CurrentToken(TokenCallback done) override { m_inner->CurrentToken(std::move(done)); }
    void ListEtags(ItemsCallback done) override { m_inner->ListEtags(std::move(done)); }
    void FetchAll(ItemsCallback done) override { m_inner->FetchAll(std::move(done)); }
    void Fetch(const QStringList& hrefs, ItemsCallback done) override {
        m_inner->Fetch(hrefs, std::move(done));
    }
    void LookUp(const QStringList& hrefs, ChangesCallback done) override {
        m_inner->LookUp(hrefs, std::move(done));
    }
    void Put(const QString& href, const QByteArray& object, const QByteArray& etag,
             EtagCallback done) override {
        m_inner->Put(href, object, etag,
                     [this, done](const DavError& error, const QByteArray& newEtag) {
                         auto hook = error.ok() ? std::exchange(m_hook, nullptr) : nullptr;
                         if (hook) hook();
                         done(error, newEtag);
                     });
    }
    void Remove(const QString& href, const QByteArray& etag, DoneCallback done) override {
        m_inner->Remove(href, etag, std::move(done));
    }

private:
    std::unique_ptr<TaskCollection> m_inner;
    std::function<void()> m_hook;
};

// One device: a table, when it was last saved, and its sync state in a folder of its own.
struct Device {
    std::vector<Task> table;
    int64_t written = kT0;
    int saves = 0;
    QTemporaryDir folder;
    std::function<void()> beforeSave;   // runs between the fetch and the writes
    bool saveFails = false;             // the document's save refuses, as a full disk makes it
    std::function<void()> afterUpload;  // runs once, as the first upload is answered

    QString statePath() const { return folder.filePath("list.state"); }

    SyncReport Sync(const QUrl& collection, const DavSettings& settings) {
        SyncedList list;
        list.read = [this] { return table; };
        list.written = [this] { return CTime(written); };
        list.apply = [this](const std::vector<Task>& next) {
            // Once: taken out first, so that it may run to its end.
            if (auto hook = std::exchange(beforeSave, nullptr)) hook();
            if (saveFails) return false;
            table = next;
            ++saves;
            written = CTime::GetCurrentTime().GetTime();
            return true;
        };
        std::unique_ptr<TaskCollection> server =
            std::make_unique<CalDavCollection>(collection, settings);
        if (afterUpload)
            server =
                std::make_unique<AfterUpload>(std::move(server), std::exchange(afterUpload, {}));
        SyncEngine engine(list, statePath(), std::move(server));
        std::optional<SyncReport> report;
        engine.Run([&](const SyncReport& r) { report = r; });
        if (!QTest::qWaitFor([&] { return report.has_value(); }, 120000)) {
            ADD_FAILURE() << "the sync never ended";
            return SyncReport();
        }
        return *report;
    }
};

std::vector<std::string> Texts(const std::vector<Task>& table) {
    std::vector<std::string> out;
    for (const Task& t : table) out.push_back(t.text);
    return out;
}

// A PUT by curl, another client altogether, waited for without running this event loop.
bool CurlPut(const QUrl& url, const QByteArray& body, const QByteArray& etag,
             const DavSettings& login) {
    QTemporaryDir dir;
    QFile file(dir.filePath("body.ics"));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) return false;
    file.close();
    // The password in a file of the test's own, not on a command line.
    QFile netrc(dir.filePath("netrc"));
    if (!netrc.open(QIODevice::WriteOnly)) return false;
    netrc.write("machine " + url.host().toUtf8() + " login " + login.user.toUtf8() + " password " +
                login.password.toUtf8() + "\n");
    netrc.close();
    QProcess curl;
    curl.setStandardInputFile(QProcess::nullDevice());
    curl.start("curl", {"--silent", "--fail", "--netrc-file", netrc.fileName(), "-X", "PUT", "-H",
                        "If-Match: " + QString::fromLatin1(etag), "--data-binary",
                        "@" + file.fileName(), url.toString()});
    return curl.waitForFinished(30000) && curl.exitStatus() == QProcess::NormalExit &&
           curl.exitCode() == 0;
}

class SyncEngineTest : public CalDavTest {
protected:
    void SetUp() override {
        CalDavTest::SetUp();
        collection = NewCollection(dav, server(), QStringLiteral("list"));
    }

    // Every item's body, by UID order of the listing.
    QList<DavItem> ServerItems() {
        const DavTestClient::Items listed = dav.listEtags(collection);
        QStringList hrefs;
        for (const DavItem& item : listed.items) hrefs.append(item.href);
        return dav.multiget(collection, hrefs).items;
    }

    DavSettings settings = SettingsFor(server());
    DavTestClient dav{SettingsFor(server())};
    QUrl collection;
};

TEST_P(SyncEngineTest, ASecondDeviceGetsTheFirstOnesTasksInItsOrderAndNothingChangedWritesNothing) {
    Device first, second;
    first.table = {Open("\x94\x83\x82\xa2\x95\xa8"), Open("b"), Open("c")};  // 買い物
    first.table[1].state = TASK_DONE;
    first.table[1].doneTime = CTime(kT0 + 30);
    SyncReport report = first.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 3);
    EXPECT_EQ(ServerItems().size(), 3);

    report = second.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.received, 3);
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(Texts(second.table), Texts(first.table));
    EXPECT_EQ(second.table[1].state, TASK_DONE);
    EXPECT_EQ(second.table[1].doneTime, CTime(kT0 + 30));

    // Nothing changed: nothing is sent, nothing saved, the state file not even rewritten.
    const QDateTime stateWritten = QFileInfo(second.statePath()).lastModified();
    const int saves = second.saves;
    QTest::qWait(1100);
    report = second.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent + report.received, 0);
    EXPECT_EQ(second.saves, saves);
    EXPECT_EQ(QFileInfo(second.statePath()).lastModified(), stateWritten);
}

TEST_P(SyncEngineTest, AnEditHereKeepsWhatQuondaDoesNotMapOnTheServer) {
    const QByteArray foreign =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VTODO\r\n"
        "UID:foreign-1\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:from the phone\r\n"
        "DESCRIPTION:a long note\\, with a comma\r\nCATEGORIES:home,errands\r\n"
        "X-OTHER-CLIENT;X-PARAM=1:kept\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
        "DESCRIPTION:wake\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "foreign-1.ics");
    ASSERT_TRUE(dav.put(item, foreign).error.ok());

    Device device;
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_EQ(Texts(device.table), std::vector<std::string>{"from the phone"});
    device.table[0].text = "edited here";
    device.written = CTime::GetCurrentTime().GetTime();
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 1);

    const QList<DavItem> items = ServerItems();
    ASSERT_EQ(items.size(), 1);
    const QByteArray body = items[0].data;
    EXPECT_TRUE(body.contains("SUMMARY:edited here\r\n")) << body.toStdString();
    for (const char* kept :
         {"DESCRIPTION:a long note\\, with a comma\r\n", "CATEGORIES:home,errands\r\n",
          "X-OTHER-CLIENT;X-PARAM=1:kept\r\n",
          "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:wake\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"})
        EXPECT_TRUE(body.contains(kept)) << kept << " lost from\n" << body.toStdString();
}

TEST_P(SyncEngineTest, AnItemChangedBetweenTheFetchAndTheWriteIsMergedAgainNotOverwritten) {
    Device device;
    device.table = {Open("a"), Open("b")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());

    // A change here to b's text, and meanwhile another client finishes b on the server.
    device.table[1].text = "b, renamed here";
    device.written = CTime::GetCurrentTime().GetTime();
    const QList<DavItem> before = ServerItems();
    QByteArray bItem, bEtag;
    QString bHref, aHref;
    for (const DavItem& item : before) {
        if (item.data.contains("SUMMARY:b\r\n"))
            bHref = item.href, bItem = item.data, bEtag = item.etag;
        else
            aHref = item.href;
    }
    ASSERT_FALSE(bHref.isEmpty());
    // a changes on the server first, so this sync saves the table; during that save the
    // other client writes b.
    QByteArray aBody, aEtag;
    for (const DavItem& item : before)
        if (item.href == aHref) aBody = item.data, aEtag = item.etag;
    aBody.replace("SUMMARY:a\r\n", "SUMMARY:a\\, from the phone\r\n");
    ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, aHref), aBody, aEtag).error.ok());
    device.beforeSave = [&] {
        QByteArray finished = bItem;
        finished.replace("STATUS:NEEDS-ACTION\r\n",
                         "STATUS:COMPLETED\r\nCOMPLETED:20250101T000000Z\r\n");
        // Another program, at once: the engine is inside its own answer and must not be
        // re-entered by this test's event loop.
        EXPECT_TRUE(CurlPut(CalDavClient::ItemUrl(collection, bHref), finished, bEtag, settings));
    };
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;

    // Both changes live, on the server and here; one item a task.
    const QList<DavItem> after = ServerItems();
    ASSERT_EQ(after.size(), 2);
    QByteArray bNow;
    for (const DavItem& item : after)
        if (item.href == bHref) bNow = item.data;
    EXPECT_TRUE(bNow.contains("SUMMARY:b\\, renamed here\r\n")) << bNow.toStdString();
    EXPECT_TRUE(bNow.contains("STATUS:COMPLETED\r\n")) << bNow.toStdString();
    EXPECT_EQ(Texts(device.table),
              (std::vector<std::string>{"a, from the phone", "b, renamed here"}));
    EXPECT_EQ(device.table[1].state, TASK_DONE);
}

TEST_P(SyncEngineTest, AServerThatIsGoneLeavesTheTableAndTheStateAlone) {
    Device device;
    device.table = {Open("a")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    device.table.push_back(Open("b"));
    const int saves = device.saves;
    const QDateTime stateWritten = QFileInfo(device.statePath()).lastModified();
    ASSERT_TRUE(server().kill());
    const SyncReport report = device.Sync(collection, settings);
    EXPECT_EQ(report.error.kind, DavError::Network) << report.error;
    EXPECT_EQ(device.saves, saves);
    EXPECT_EQ(QFileInfo(device.statePath()).lastModified(), stateWritten);
    ASSERT_TRUE(server().restart());
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    EXPECT_EQ(ServerItems().size(), 2);
}

TEST_P(SyncEngineTest, ALostStatePairsByContentWithoutDuplicates) {
    Device device;
    device.table = {Open("a"), Open("b"), Open("a")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_TRUE(QFile::remove(device.statePath()));
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent + report.received, 0);
    EXPECT_EQ(device.table.size(), 3u);
    EXPECT_EQ(ServerItems().size(), 3);
}

TEST_P(SyncEngineTest, ATaskDeletedThereByAnotherClientIsExcludedHere) {
    Device device;
    device.table = {Open("a"), Open("b")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    // Xandikos reports the deletion in sync-collection as a bare 404 response.
    for (const DavItem& item : ServerItems()) {
        if (item.data.contains("SUMMARY:b\r\n")) {
            ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(collection, item.href)).ok());
        }
    }
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[0].state, TASK_OPEN);
    EXPECT_EQ(device.table[1].text, "b");
    EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
    EXPECT_EQ(ServerItems().size(), 1);
}

TEST_P(SyncEngineTest, ATokenTheServerNoLongerKnowsListsTheCollectionAnew) {
    Device device;
    device.table = {Open("a")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    QString why;
    std::optional<SyncState> state = LoadSyncState(device.statePath(), &why);
    ASSERT_TRUE(state) << why.toStdString();
    // What each server gives for a token of its own form that it never issued: Radicale a
    // valid-sync-token precondition, Xandikos (an unknown commit of its store) a 500.
    state->syncToken = kind() == ServerKind::Radicale
                           ? "http://radicale.org/ns/sync/" + QByteArray(64, 'e')
                           : QByteArray(40, 'e');
    SaveSyncState(device.statePath(), *state);
    ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, collection.path() + "other.ics"),
                        Vtodo("other", "from the phone"))
                    .error.ok());
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(Texts(device.table), (std::vector<std::string>{"a", "from the phone"}));
    state = LoadSyncState(device.statePath(), &why);
    ASSERT_TRUE(state) << why.toStdString();
    EXPECT_FALSE(state->syncToken.startsWith("eeee"));
}

TEST_P(SyncEngineTest, AListingFromScratchDropsWhatItNoLongerLists) {
    Device device;
    device.table = {Open("a"), Open("b")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    QString why;
    std::optional<SyncState> state = LoadSyncState(device.statePath(), &why);
    ASSERT_TRUE(state) << why.toStdString();
    state->syncToken = kind() == ServerKind::Radicale
                           ? "http://radicale.org/ns/sync/" + QByteArray(64, 'e')
                           : QByteArray(40, 'e');
    SaveSyncState(device.statePath(), *state);
    for (const DavItem& item : ServerItems()) {
        if (item.data.contains("SUMMARY:b\r\n")) {
            ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(collection, item.href)).ok());
        }
    }
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[0].state, TASK_OPEN);
    EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
}

TEST_P(SyncEngineTest, ALinkToAnotherCollectionStartsAfreshThere) {
    Device device;
    device.table = {Open("a"), Open("b")};
    // Twice: the ledger has learnt that this collection holds them, which says nothing of another.
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    const QUrl other = NewCollection(dav, server(), QStringLiteral("other"));
    const SyncReport report = device.Sync(other, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 2);
    for (const Task& t : device.table) EXPECT_EQ(t.state, TASK_OPEN) << t.text;
    const DavTestClient::Items there = dav.fetchAll(other);
    EXPECT_EQ(there.items.size(), 2);
}

TEST_P(SyncEngineTest, AFailedSaveSendsNothingAndKeepsTheState) {
    Device device;
    device.table = {Open("a"), Open("b")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    const QDateTime stateWritten = QFileInfo(device.statePath()).lastModified();
    // A change here to send, and one there that makes the table change, which cannot be saved.
    device.table[0].state = TASK_DONE;
    device.table[0].doneTime = CTime(kT0 + 60);
    device.written = CTime::GetCurrentTime().GetTime();
    ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, collection.path() + "phone.ics"),
                        Vtodo("phone", "from the phone"))
                    .error.ok());
    device.saveFails = true;
    QTest::qWait(1100);
    const SyncReport report = device.Sync(collection, settings);
    EXPECT_TRUE(report.saveFailed);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(QFileInfo(device.statePath()).lastModified(), stateWritten);
    for (const DavItem& item : ServerItems())
        EXPECT_FALSE(item.data.contains("STATUS:COMPLETED")) << item.data.toStdString();

    device.saveFails = false;
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    EXPECT_EQ(Texts(device.table), (std::vector<std::string>{"a", "b", "from the phone"}));
    int completed = 0;
    for (const DavItem& item : ServerItems()) completed += item.data.contains("STATUS:COMPLETED");
    EXPECT_EQ(completed, 1);
}

// Radicale refuses a body over its max_content_length (413): a create refused for real.
TEST_P(SyncEngineTest, ARefusedCreateIsTriedAgainNotTakenAsDeletedThere) {
    if (kind() != ServerKind::Radicale) GTEST_SKIP() << "Xandikos has no limit to set";
    CalDavServer::Options options;
    options.maxContentLength = 2000;
    const std::unique_ptr<CalDavServer> small = MakeServer(kind(), options);
    ASSERT_TRUE(small->start()) << small->error().toStdString();
    DavTestClient own(SettingsFor(*small));
    const QUrl tasks = NewCollection(own, *small, QStringLiteral("small"));
    Device device;
    const std::string longText(2500, 'x');
    device.table = {Open("a"), Open(longText.c_str())};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SyncReport report = device.Sync(tasks, SettingsFor(*small));
        EXPECT_TRUE(report.error.ok()) << report.error;
        ASSERT_EQ(report.refused.size(), 1u);
        EXPECT_EQ(report.refused[0].httpStatus, 413);
        ASSERT_EQ(device.table.size(), 2u);
        EXPECT_EQ(device.table[1].state, TASK_OPEN);
        EXPECT_EQ(own.fetchAll(tasks).items.size(), 1);
    }
}

// The server's tasks by their manual order, as another client lists them.
std::vector<std::string> ServerOrder(const QList<DavItem>& items) {
    std::vector<std::pair<qint64, std::string>> ordered;
    for (const DavItem& item : items) {
        QString error;
        const std::optional<RemoteTask> read = ReadVTodo(item.data, CTime(kT0), &error);
        EXPECT_TRUE(read) << error.toStdString();
        if (read) ordered.emplace_back(read->sortOrder, read->task.text);
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> out;
    for (const auto& [order, text] : ordered) out.push_back(text);
    return out;
}

// Moves a task of the open list up by one, as the board does: it trades places with the one
// above it.
void MoveUp(Device& device, size_t slot) {
    std::swap(device.table[slot - 1], device.table[slot]);
    device.written = CTime::GetCurrentTime().GetTime();
}

TEST_P(SyncEngineTest, AMoveHereRewritesOnlyTheMovedTaskAndTravels) {
    Device here, there;
    here.table = {Open("a"), Open("b"), Open("c"), Open("d")};
    ASSERT_TRUE(here.Sync(collection, settings).ok());
    ASSERT_TRUE(there.Sync(collection, settings).ok());
    // d to the top, step by step, and b a place down.
    for (size_t slot : {3, 2, 1}) MoveUp(here, slot);
    MoveUp(here, 3);
    ASSERT_EQ(Texts(here.table), (std::vector<std::string>{"d", "a", "c", "b"}));
    SyncReport report = here.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(ServerOrder(ServerItems()), Texts(here.table));

    report = there.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(Texts(there.table), Texts(here.table));
    // Each side has the order the other sent: nothing more to say.
    for (Device* device : {&here, &there}) {
        report = device->Sync(collection, settings);
        EXPECT_EQ(report.sent + report.received, 0);
    }
}

TEST_P(SyncEngineTest, AMoveByAnotherClientIsAppliedHere) {
    Device device;
    device.table = {Open("a"), Open("b"), Open("c"), Open("d")};
    device.table[1].state = TASK_DONE;
    device.table[1].doneTime = CTime(kT0 + 30);
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    // Another client puts d first: below a's value.
    QList<DavItem> items = ServerItems();
    qint64 first = 0;
    for (const DavItem& item : items) {
        QString error;
        const auto read = ReadVTodo(item.data, CTime(kT0), &error);
        ASSERT_TRUE(read);
        if (read->task.text == "a") first = read->sortOrder;
    }
    for (const DavItem& item : items) {
        if (!item.data.contains("SUMMARY:d\r\n")) continue;
        const QByteArray moved =
            QString::fromUtf8(item.data)
                .replace(QRegularExpression("X-APPLE-SORT-ORDER:[-0-9]+\r\n"),
                         "X-APPLE-SORT-ORDER:" + QString::number(first - 10) + "\r\n")
                .toUtf8();
        ASSERT_TRUE(
            dav.put(CalDavClient::ItemUrl(collection, item.href), moved, item.etag).error.ok());
    }
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(Texts(device.table), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_EQ(device.table[2].state, TASK_DONE);
    EXPECT_EQ(device.Sync(collection, settings).sent, 0);
}

TEST_P(SyncEngineTest, TasksAddedOnTwoDevicesEndInOneOrderOnBoth) {
    Device one, two;
    one.table = {Open("a"), Open("b")};
    ASSERT_TRUE(one.Sync(collection, settings).ok());
    ASSERT_TRUE(two.Sync(collection, settings).ok());
    one.table.push_back(Open("one 1"));
    one.table.push_back(Open("one 2"));
    two.table.push_back(Open("two 1"));
    two.table.insert(two.table.begin() + 1, Open("two 2"));
    for (Device* device : {&one, &two, &one, &two}) {
        const SyncReport report = device->Sync(collection, settings);
        ASSERT_TRUE(report.ok()) << report.error;
    }
    EXPECT_EQ(Texts(one.table), Texts(two.table));
    EXPECT_EQ(ServerOrder(ServerItems()), Texts(one.table));
    EXPECT_EQ(one.table.size(), 6u);
}

// What becomes of a task deleted on the server by what changed here meanwhile: a text or a date
// is work that is made again there; a state or a mark alone is not worth bringing it back.
TEST_P(SyncEngineTest, ATaskDeletedThereComesBackOnlyForATextOrADateChangedHere) {
    Device device;
    device.table = {Open("text"), Open("date"), Open("state"),
                    Open("mark"), Open("none"), Open("kept")};
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    device.table[0].text = "text, edited";
    device.table[1].time = CTime(kT0 + 86400);
    device.table[2].state = TASK_DONE;
    device.table[2].doneTime = CTime(kT0 + 60);
    device.table[3].mark = 1;
    device.written = CTime::GetCurrentTime().GetTime();
    for (const DavItem& item : ServerItems()) {
        if (!item.data.contains("SUMMARY:kept\r\n")) {
            ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(collection, item.href)).ok());
        }
    }

    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 2);
    const std::vector<int> states = {TASK_OPEN,     TASK_OPEN,     TASK_EXCLUDED,
                                     TASK_EXCLUDED, TASK_EXCLUDED, TASK_OPEN};
    ASSERT_EQ(device.table.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(device.table[i].state, states[i]) << device.table[i].text;
    EXPECT_EQ(device.table[2].doneTime, CTime(kT0 + 60));  // when it was finished, kept
    EXPECT_EQ(device.table[3].mark, 1);
    std::vector<std::string> there = ServerOrder(ServerItems());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"date", "kept", "text, edited"}));
    // Gone stays gone.
    EXPECT_EQ(device.Sync(collection, settings).sent, 0);
    EXPECT_EQ(ServerItems().size(), 3);
}

// The server dies as it answers the upload of a task new here, before the engine can learn a
// token that passes its own write; another client deletes the task; then it changes here. A
// server that lists only what differs since a token (Xandikos) never names an item made and
// deleted after it: the task is found gone all the same, and comes back there only for its text.
TEST_P(SyncEngineTest, ATaskMadeJustBeforeTheServerDiedAndDeletedThereIsFoundGone) {
    struct Case {
        const char* name;
        std::function<void(Task&)> change;
        bool backThere;
    };
    const Case cases[] = {
        {"text", [](Task& t) { t.text = "b, edited"; }, true},
        {"mark", [](Task& t) { t.mark = 1; }, false},
        {"nothing", [](Task&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl list = NewCollection(dav, server(), QStringLiteral("cut-%1").arg(c.name));
        Device device, other;
        device.table = {Open("a")};
        ASSERT_TRUE(device.Sync(list, settings).ok());
        device.table.push_back(Open("b"));
        device.written = CTime::GetCurrentTime().GetTime();
        device.afterUpload = [&] { EXPECT_TRUE(server().kill()); };
        device.Sync(list, settings);
        ASSERT_FALSE(server().running());
        ASSERT_TRUE(server().restart()) << server().error().toStdString();

        QString bHref;
        for (const DavItem& item : dav.fetchAll(list).items)
            if (item.data.contains("SUMMARY:b\r\n")) bHref = item.href;
        ASSERT_FALSE(bHref.isEmpty()) << "the upload did not reach the server";
        ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(list, bHref)).ok());
        c.change(device.table[1]);
        device.written = CTime::GetCurrentTime().GetTime();

        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const SyncReport report = device.Sync(list, settings);
            EXPECT_TRUE(report.ok()) << report.error;
        }
        ASSERT_TRUE(other.Sync(list, settings).ok());
        std::vector<std::string> there;
        for (const DavItem& item : dav.fetchAll(list).items) {
            QString error;
            const auto read = ReadVTodo(item.data, CTime(kT0), &error);
            ASSERT_TRUE(read) << error.toStdString();
            there.push_back(std::string(read->task.text));
        }
        std::sort(there.begin(), there.end());
        auto open = [](const Device& d) {
            std::vector<std::string> out;
            for (const Task& t : d.table)
                if (t.state == TASK_OPEN) out.push_back(std::string(t.text));
            return out;
        };
        const std::vector<std::string> expected = c.backThere
                                                      ? std::vector<std::string>{"a", "b, edited"}
                                                      : std::vector<std::string>{"a"};
        EXPECT_EQ(there, expected);
        EXPECT_EQ(open(device), expected);
        EXPECT_EQ(open(other), expected);
        ASSERT_EQ(device.table.size(), 2u);
        if (!c.backThere) {
            EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
        }
    }
}

TEST_P(SyncEngineTest, ATaskMadeAgainThereComesBackInPlaceOfItsExcludedCopy) {
    Device one, two;
    one.table = {Open("a"), Open("b")};
    ASSERT_TRUE(one.Sync(collection, settings).ok());
    ASSERT_TRUE(two.Sync(collection, settings).ok());
    // Deleted there; edited on one device meanwhile; the other saw the delete first.
    one.table[1].text = "b, edited";
    one.written = CTime::GetCurrentTime().GetTime();
    for (const DavItem& item : ServerItems()) {
        if (item.data.contains("SUMMARY:b\r\n")) {
            ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(collection, item.href)).ok());
        }
    }
    ASSERT_TRUE(two.Sync(collection, settings).ok());
    ASSERT_EQ(two.table.size(), 2u);
    EXPECT_EQ(two.table[1].state, TASK_EXCLUDED);
    ASSERT_TRUE(one.Sync(collection, settings).ok());
    EXPECT_EQ(ServerItems().size(), 2);

    const SyncReport report = two.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);
    ASSERT_EQ(Texts(two.table), (std::vector<std::string>{"a", "b, edited"}));
    EXPECT_EQ(two.table[1].state, TASK_OPEN);
}

TEST_P(SyncEngineTest, ATaskDeletedThereIsNotUploadedAgainOnceTheRecordOfTheLastSyncIsLost) {
    Device device;
    device.table = {Open("a"), Open("b"), Open("c")};
    // The very first sync, its uploads answered: the ledger knows the server holds them.
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    for (const DavItem& item : ServerItems()) {
        if (!item.data.contains("SUMMARY:a\r\n")) {
            ASSERT_TRUE(dav.remove(CalDavClient::ItemUrl(collection, item.href)).ok());
        }
    }
    ASSERT_TRUE(QFile::remove(device.statePath()));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SyncReport report = device.Sync(collection, settings);
        ASSERT_TRUE(report.ok()) << report.error;
        EXPECT_EQ(report.sent, 0);
        EXPECT_EQ(ServerItems().size(), 1);
        ASSERT_EQ(device.table.size(), 3u);
        EXPECT_EQ(device.table[0].state, TASK_OPEN);
        EXPECT_EQ(device.table[1].state, TASK_EXCLUDED);
        EXPECT_EQ(device.table[2].state, TASK_EXCLUDED);
    }
    // Restored here, it goes there again.
    device.table[1].state = TASK_OPEN;
    device.written = CTime::GetCurrentTime().GetTime();
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(ServerItems().size(), 2);
}

// A weekly series of another client's, Mondays and Wednesdays at nine in Berlin, ten times, and
// one occurrence it changed on its own (RECURRENCE-ID).
QByteArray Series(const QByteArray& masterExtra = {}, const QByteArray& after = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VTODO\r\n"
           "UID:series-1\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:water\r\n"
           "DUE;TZID=Europe/Berlin:20270104T090000\r\n"
           "RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO,WE\r\nCATEGORIES:garden\r\n" +
           masterExtra +
           "END:VTODO\r\nBEGIN:VTODO\r\nUID:series-1\r\nDTSTAMP:20261201T000000Z\r\n"
           "RECURRENCE-ID;TZID=Europe/Berlin:20270111T090000\r\nSUMMARY:water the pots only\r\n"
           "DUE;TZID=Europe/Berlin:20270111T120000\r\nEND:VTODO\r\n" +
           after + "END:VCALENDAR\r\n";
}

// The series as another client leaves it once it finished the first occurrence: moved on to
// the next, and the occurrence done kept as a task of its own.
QByteArray MovedOn() {
    return Series().replace("DUE;TZID=Europe/Berlin:20270104T090000\r\nRRULE:FREQ=WEEKLY;COUNT=10",
                            "DUE;TZID=Europe/Berlin:20270106T090000\r\nRRULE:FREQ=WEEKLY;COUNT=9");
}
QByteArray DoneThere() {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VTODO\r\n"
           "UID:done-1\r\nDTSTAMP:20270104T100000Z\r\nSUMMARY:water\r\n"
           "DUE;TZID=Europe/Berlin:20270104T090000\r\nSTATUS:COMPLETED\r\n"
           "COMPLETED:20270104T100000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// The series put on the server as `item`, synced to `device` and its first occurrence
// finished there, not yet synced.
void FinishTheFirstOccurrence(DavTestClient& dav, const QUrl& item, const QUrl& collection,
                              const DavSettings& settings, Device& device) {
    ASSERT_TRUE(dav.put(item, Series()).error.ok());
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_EQ(device.table.size(), 1u);
    device.table[0].state = TASK_DONE;
    device.table[0].doneTime = CTime::GetCurrentTime();
    device.written = CTime::GetCurrentTime().GetTime();
}

// The table's tasks by their state, with their dates: the server's order decides the slots.
std::multimap<int, int64_t> ByState(const std::vector<Task>& table) {
    std::multimap<int, int64_t> out;
    for (const Task& t : table) out.emplace(t.state, t.time.GetTime());
    return out;
}

constexpr int64_t kJan4 = 1799049600;  // 2027-01-04 09:00 in Berlin
constexpr int64_t kJan6 = kJan4 + 2 * 86400;

TEST_P(SyncEngineTest, AFinishHereMovesTheSeriesOnAndKeepsTheOccurrenceDoneThere) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    ASSERT_TRUE(dav.put(item, Series()).error.ok());
    Device device;
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_EQ(device.table.size(), 1u);
    EXPECT_EQ(device.table[0].time, CTime(kJan4));
    EXPECT_EQ(device.table[0].state, TASK_OPEN);
    const TaskId seriesId = device.table[0].ledger.id;
    ASSERT_FALSE(seriesId.IsNull());

    device.table[0].state = TASK_DONE;
    device.table[0].doneTime = CTime::GetCurrentTime();
    device.written = CTime::GetCurrentTime().GetTime();
    SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 2);
    // The occurrence done stays in the did list; the series is back with its next date.
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(device.table[0].state, TASK_OPEN);
    EXPECT_EQ(device.table[0].time, CTime(kJan6));
    EXPECT_EQ(device.table[0].text, "water");
    EXPECT_EQ(device.table[1].state, TASK_DONE);
    EXPECT_EQ(device.table[1].time, CTime(kJan4));
    // Two tasks to the ledger: the series keeps who it was, the occurrence done is new.
    EXPECT_EQ(device.table[0].ledger.id, seriesId);
    EXPECT_FALSE(device.table[1].ledger.id.IsNull());
    EXPECT_NE(device.table[1].ledger.id, seriesId);

    const QList<DavItem> items = ServerItems();
    ASSERT_EQ(items.size(), 2);
    int series = 0, done = 0;
    for (const DavItem& it : items) {
        const std::optional<RemoteTask> read = ReadVTodo(it.data, CTime(kT0), nullptr);
        ASSERT_TRUE(read) << it.data.toStdString();
        EXPECT_TRUE(it.data.contains("CATEGORIES:garden")) << it.data.toStdString();
        if (read->repeats) {
            ++series;
            EXPECT_EQ(read->uid, "series-1");
            EXPECT_EQ(read->task.state, TASK_OPEN);
            EXPECT_EQ(read->task.time, CTime(kJan6));
            EXPECT_TRUE(it.data.contains("COUNT=9")) << it.data.toStdString();
            // The occurrence changed there is still there as it was.
            EXPECT_TRUE(it.data.contains("RECURRENCE-ID;TZID=Europe/Berlin:20270111T090000"));
            EXPECT_TRUE(it.data.contains("SUMMARY:water the pots only"));
            EXPECT_FALSE(it.data.contains("STATUS:COMPLETED")) << it.data.toStdString();
        } else {
            ++done;
            EXPECT_NE(read->uid, "series-1");
            EXPECT_EQ(read->task.state, TASK_DONE);
            EXPECT_EQ(read->task.time, CTime(kJan4));
            EXPECT_FALSE(it.data.contains("RRULE:FREQ=WEEKLY")) << it.data.toStdString();
        }
    }
    EXPECT_EQ(series, 1);
    EXPECT_EQ(done, 1);

    report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent + report.received, 0);
    Device second;
    ASSERT_TRUE(second.Sync(collection, settings).ok());
    ASSERT_EQ(second.table.size(), 2u);
}

TEST_P(SyncEngineTest, AnotherClientsFinishOfAnOccurrenceShowsTheNextDateHere) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    ASSERT_TRUE(dav.put(item, Series()).error.ok());
    Device device;
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_EQ(device.table.size(), 1u);
    ASSERT_EQ(device.table[0].time, CTime(kJan4));

    // It finishes the first occurrence by an override of its own.
    const QByteArray finishedThere =
        "BEGIN:VTODO\r\nUID:series-1\r\nDTSTAMP:20270104T100000Z\r\n"
        "RECURRENCE-ID;TZID=Europe/Berlin:20270104T090000\r\nSUMMARY:water\r\n"
        "STATUS:COMPLETED\r\nCOMPLETED:20270104T100000Z\r\nEND:VTODO\r\n";
    ASSERT_TRUE(dav.put(item, Series({}, finishedThere), ServerItems()[0].etag).error.ok());
    SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);
    ASSERT_EQ(device.table.size(), 1u);
    EXPECT_EQ(device.table[0].state, TASK_OPEN);
    EXPECT_EQ(device.table[0].time, CTime(kJan6));

    // Then it ends the whole series.
    ASSERT_TRUE(dav.put(item, Series("STATUS:COMPLETED\r\nCOMPLETED:20270105T100000Z\r\n"),
                        ServerItems()[0].etag)
                    .error.ok());
    report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), 1u);
    EXPECT_EQ(device.table[0].state, TASK_DONE);
}

TEST_P(SyncEngineTest, AnOccurrenceFinishedHereAndThereAtOnceIsFinishedOnce) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    Device device;
    FinishTheFirstOccurrence(dav, item, collection, settings, device);
    if (HasFatalFailure()) return;

    // Meanwhile another client finished it too: the series moved on, the occurrence kept.
    ASSERT_TRUE(dav.put(item, MovedOn(), ServerItems()[0].etag).error.ok());
    ASSERT_TRUE(
        dav.put(CalDavClient::ItemUrl(collection, collection.path() + "done-1.ics"), DoneThere())
            .error.ok());

    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    // Nothing of the finish goes there: the series stays where the other client put it.
    for (const DavItem& it : ServerItems()) {
        const std::optional<RemoteTask> read = ReadVTodo(it.data, CTime(kT0), nullptr);
        ASSERT_TRUE(read);
        if (read->repeats) {
            EXPECT_EQ(read->task.time, CTime(kJan6));
        }
    }
    ASSERT_EQ(device.table.size(), 2u);
    EXPECT_EQ(ByState(device.table),
              (std::multimap<int, int64_t>{{TASK_OPEN, kJan6}, {TASK_DONE, kJan4}}));
    EXPECT_EQ(ServerItems().size(), 2);
}

TEST_P(SyncEngineTest, AFinishWhoseSeriesChangedThereMeanwhileKeepsNoOccurrenceOfItsOwn) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    Device device;
    FinishTheFirstOccurrence(dav, item, collection, settings, device);
    if (HasFatalFailure()) return;
    // Between this sync's fetch and its writes, another client finishes the same occurrence.
    device.beforeSave = [&] {
        ASSERT_TRUE(CurlPut(item, MovedOn(), ServerItems()[0].etag, settings));
        ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, collection.path() + "done-1.ics"),
                            DoneThere())
                        .error.ok());
    };
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    // Its own occurrence went only after its series, which the server refused: the other
    // client's is the one.
    EXPECT_EQ(ServerItems().size(), 2);
    EXPECT_EQ(ByState(device.table),
              (std::multimap<int, int64_t>{{TASK_OPEN, kJan6}, {TASK_DONE, kJan4}}));
}

// A finish here whose writes a dying server cut short: the table holds the series moved on, the
// server and the state do not.
void FinishCutShort(Device& device, CalDavServer& server, const QUrl& collection,
                    const DavSettings& settings) {
    for (Task& t : device.table)
        if (t.state == TASK_OPEN) {
            t.state = TASK_DONE;
            t.doneTime = CTime::GetCurrentTime();
        }
    device.written = CTime::GetCurrentTime().GetTime();
    device.beforeSave = [&server] { server.kill(); };
    EXPECT_FALSE(device.Sync(collection, settings).ok());
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
}

// The series on the server, and its occurrences done there, by their dates.
struct SeriesThere {
    int64_t open = 0;
    std::multiset<int64_t> done;
    int excluded = 0;
};
SeriesThere ReadSeriesThere(const QList<DavItem>& items) {
    SeriesThere out;
    for (const DavItem& it : items) {
        const std::optional<RemoteTask> read = ReadVTodo(it.data, CTime(kT0), nullptr);
        if (!read) continue;
        if (read->repeats && read->task.state == TASK_OPEN) out.open = read->task.time.GetTime();
        if (read->task.state == TASK_DONE) out.done.insert(read->task.time.GetTime());
        if (read->task.state == TASK_EXCLUDED) ++out.excluded;
    }
    return out;
}

// Another device finished this occurrence and the next meanwhile: the series the cut left here
// one occurrence on is behind the server's, and must not take it back beside the copy done of
// that occurrence, nor lose to it as a conflict.
TEST_P(SyncEngineTest, AFinishCutShortNeverTakesTheSeriesBackPastAnotherDevicesFinishes) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    ASSERT_TRUE(dav.put(item, Series()).error.ok());
    Device here, other;
    ASSERT_TRUE(here.Sync(collection, settings).ok());
    ASSERT_TRUE(other.Sync(collection, settings).ok());
    FinishCutShort(here, server(), collection, settings);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ByState(here.table),
              (std::multimap<int, int64_t>{{TASK_OPEN, kJan6}, {TASK_DONE, kJan4}}));

    for (int k = 0; k < 2; ++k) {
        for (Task& t : other.table)
            if (t.state == TASK_OPEN) t.state = TASK_DONE, t.doneTime = CTime::GetCurrentTime();
        other.written = CTime::GetCurrentTime().GetTime();
        ASSERT_TRUE(other.Sync(collection, settings).ok());
    }
    const int64_t third = ReadSeriesThere(ServerItems()).open;
    ASSERT_GT(third, kJan6);

    const SyncReport report = here.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_TRUE(other.Sync(collection, settings).ok());
    const SeriesThere there = ReadSeriesThere(ServerItems());
    EXPECT_EQ(there.open, third);
    EXPECT_EQ(there.done, (std::multiset<int64_t>{kJan4, kJan6}));
    EXPECT_EQ(there.excluded, 0);
    EXPECT_EQ(report.keptExcluded, 0);
    const std::multimap<int, int64_t> both{
        {TASK_OPEN, third}, {TASK_DONE, kJan4}, {TASK_DONE, kJan6}};
    EXPECT_EQ(ByState(here.table), both);
    EXPECT_EQ(ByState(other.table), both);
}

// Finished twice here while the server was down each time: the series moves on past both.
TEST_P(SyncEngineTest, TwoFinishesCutShortMoveTheSeriesOnPastBoth) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    ASSERT_TRUE(dav.put(item, Series()).error.ok());
    Device here;
    ASSERT_TRUE(here.Sync(collection, settings).ok());
    FinishCutShort(here, server(), collection, settings);
    if (HasFatalFailure()) return;
    FinishCutShort(here, server(), collection, settings);
    if (HasFatalFailure()) return;

    const SyncReport report = here.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    const SeriesThere there = ReadSeriesThere(ServerItems());
    EXPECT_GT(there.open, kJan6);
    EXPECT_EQ(there.done, (std::multiset<int64_t>{kJan4, kJan6}));
    EXPECT_EQ(there.excluded, 0);
    EXPECT_EQ(ByState(here.table),
              (std::multimap<int, int64_t>{
                  {TASK_OPEN, there.open}, {TASK_DONE, kJan4}, {TASK_DONE, kJan6}}));
}

// Deleted there while its text was edited and its occurrence finished here: made again there,
// moved on past the occurrence done, which is kept beside it. Written as it stood (a finished
// series from the copy last seen) it could not be made at all, and every later sync failed.
TEST_P(SyncEngineTest, ASeriesDeletedThereAndEditedAndFinishedHereIsMadeAgainMovedOn) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    Device device;
    FinishTheFirstOccurrence(dav, item, collection, settings, device);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dav.remove(item, ServerItems()[0].etag).ok());
    device.table[0].text = "water twice";
    device.table[0].ledger.SetChangedAt(TaskField::Text, CTime::GetCurrentTime().GetTime());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SyncReport report = device.Sync(collection, settings);
        ASSERT_TRUE(report.ok()) << report.error;
        EXPECT_EQ(report.sent, round == 0 ? 2 : 0);
    }
    EXPECT_EQ(ByState(device.table),
              (std::multimap<int, int64_t>{{TASK_OPEN, kJan6}, {TASK_DONE, kJan4}}));
    const QList<DavItem> items = ServerItems();
    ASSERT_EQ(items.size(), 2);
    for (const DavItem& it : items) {
        const std::optional<RemoteTask> read = ReadVTodo(it.data, CTime(kT0), nullptr);
        ASSERT_TRUE(read) << it.data.toStdString();
        EXPECT_EQ(read->task.text, "water twice");
        if (read->repeats) {
            EXPECT_EQ(read->uid, "series-1");
            EXPECT_EQ(read->task.state, TASK_OPEN);
            EXPECT_EQ(read->task.time, CTime(kJan6));
            EXPECT_TRUE(it.data.contains("COUNT=9")) << it.data.toStdString();
        } else {
            EXPECT_EQ(read->task.state, TASK_DONE);
            EXPECT_EQ(read->task.time, CTime(kJan4));
        }
    }
}

// A series with a start and no due date, its occurrence finished here while another client
// finished it too and moved its start on: the move is followed, the occurrence done once.
TEST_P(SyncEngineTest, ASeriesWithOnlyAStartFollowsAnotherClientsMove) {
    const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + "series-1.ics");
    const auto startOnly = [](QByteArray object) {
        return object.replace("DUE;TZID=Europe/Berlin:2027010",
                              "DTSTART;TZID=Europe/Berlin:2027010");
    };
    ASSERT_TRUE(dav.put(item, startOnly(Series())).error.ok());
    Device device;
    ASSERT_TRUE(device.Sync(collection, settings).ok());
    ASSERT_EQ(device.table.size(), 1u);
    ASSERT_EQ(device.table[0].time, CTime(kJan4));
    device.table[0].state = TASK_DONE;
    device.table[0].doneTime = CTime::GetCurrentTime();
    device.written = CTime::GetCurrentTime().GetTime();

    ASSERT_TRUE(dav.put(item, startOnly(MovedOn()), ServerItems()[0].etag).error.ok());
    ASSERT_TRUE(
        dav.put(CalDavClient::ItemUrl(collection, collection.path() + "done-1.ics"), DoneThere())
            .error.ok());
    const SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(ByState(device.table),
              (std::multimap<int, int64_t>{{TASK_OPEN, kJan6}, {TASK_DONE, kJan4}}));
    const SeriesThere there = ReadSeriesThere(ServerItems());
    EXPECT_EQ(there.open, kJan6);
    EXPECT_EQ(there.done, (std::multiset<int64_t>{kJan4}));
}

// Another client's text that code page 932 cannot hold comes here whole, goes back whole when it
// is edited here, and reaches another device whole; a device whose copy of the list lost it
// (the code page's form only) links without a write and takes it whole.
TEST_P(SyncEngineTest, ATextOutsideTheCodePageArrivesWholeAndGoesBackWholeWhenEdited) {
    std::vector<QByteArray> summaries;
    for (size_t i = 0; i < WholeTexts().size(); ++i) {
        const QByteArray uid = "whole-" + QByteArray::number(int(i));
        summaries.push_back("SUMMARY:" + WholeTexts()[i].toUtf8());
        const QByteArray body =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\n"
            "BEGIN:VTODO\r\nUID:" +
            uid + "\r\nDTSTAMP:20240101T000000Z\r\n" + summaries.back() +
            "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        const QUrl item = CalDavClient::ItemUrl(collection, collection.path() + uid + ".ics");
        ASSERT_TRUE(dav.put(item, body).error.ok());
    }
    Device device;
    SyncReport report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    ASSERT_EQ(device.table.size(), WholeTexts().size());
    std::vector<QString> shown;
    for (const Task& t : device.table) shown.push_back(ShownText(t.text, t.wholeText));
    std::sort(shown.begin(), shown.end());
    std::vector<QString> expected = WholeTexts();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);

    // Nothing changed here: the server keeps its texts as they are.
    report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);

    // Edited here keeping its own characters: the edit goes whole.
    for (Task& t : device.table) {
        t.wholeText += QStringLiteral(" \u6e08");  // 済
        t.text = AnsiFromQString(t.wholeText);
        t.ledger.SetChangedAt(TaskField::Text, CTime::GetCurrentTime().GetTime() + 1);
    }
    device.written = CTime::GetCurrentTime().GetTime() + 1;
    report = device.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, int(WholeTexts().size()));
    QByteArray bodies;
    for (const DavItem& item : ServerItems()) bodies += item.data;
    for (const QByteArray& summary : summaries)
        EXPECT_TRUE(bodies.contains(summary + " \xe6\xb8\x88\r\n")) << summary.constData();

    // Another device gets them whole.
    Device second;
    ASSERT_TRUE(second.Sync(collection, settings).ok());
    ASSERT_EQ(second.table.size(), WholeTexts().size());
    for (const Task& t : second.table) EXPECT_TRUE(WholeTextHolds(t.text, t.wholeText));

    // A copy of the list without its ledger holds the code page's form: linked, it writes
    // nothing and shows the texts whole.
    Device copy;
    copy.table = device.table;
    for (Task& t : copy.table) {
        t.wholeText.clear();
        t.ledger = LedgerEntry();
    }
    report = copy.Sync(collection, settings);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.sent, 0);
    ASSERT_EQ(copy.table.size(), WholeTexts().size());
    for (size_t i = 0; i < copy.table.size(); ++i)
        EXPECT_EQ(copy.table[i].wholeText, device.table[i].wholeText);
}

ON_EVERY_SERVER(SyncEngineTest);

}  // namespace
