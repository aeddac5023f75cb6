// quonda-cli sync as a user runs it, each device a home folder of its own, against each server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <functional>

#include "cli/cli_process.h"
#include "framework/codepage.h"
#include "framework/ctime.h"
#include "store/ledger.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/whole_texts.h"
#include "sync/caldavclient_fixture.h"
#include "sync/syncstate.h"
#include "sync/vtodo.h"
#include "sync/xandikos_server.h"

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A machine of the user's: its own settings and data folders, and a list file.
struct Machine {
    QTemporaryDir home;
    QString list(const char* name = "work.qndlst") const { return home.filePath(name); }
    QStringList env(const QString& password) const {
        return {"XDG_CONFIG_HOME=" + home.filePath("config"),
                "XDG_DATA_HOME=" + home.filePath("data"), "QUONDA_SYNC_PASSWORD=" + password};
    }
    CliRun run(const QStringList& args, const QString& password) const {
        return RunCliProcess(args, env(password));
    }
};

// A change made on a machine as its window makes one: through the document's save, with the
// machine's own ledger, at the moment it is made.
void Edit(const Machine& machine, const std::function<void(CQuondaDoc&)>& change) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", machine.home.filePath("data").toUtf8());
    {
        CQuondaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(machine.list()));
        doc.SetPathName(machine.list(), false);
        change(doc);
        doc.SetModifiedFlag();
        EXPECT_EQ(doc.SaveToOwnFile(), SaveResult::Saved);
    }
    qputenv("XDG_DATA_HOME", saved);
}

int SlotOf(const CQuondaDoc& doc, const char* text) {
    for (int s = 0; s < doc.m_count; ++s)
        if (doc.m_text[s] == text) return s;
    ADD_FAILURE() << text << " is not in the list";
    return 0;
}

// The change times the servers keep are whole seconds: the next change is made in the next one.
void NextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) <= now) QThread::msleep(20);
}

// An object as another client writes it back that keeps the day of a date alone but not this
// side's own time of day: the server's DATE then reads as midnight.
QByteArray WithoutExactTime(const QByteArray& object) {
    static const QRegularExpression exactTime(QStringLiteral("X-QUONDA-TIME[^\\n]*\\n"));
    return QString::fromUtf8(object).remove(exactTime).toUtf8();
}

template <typename Fixture>
class CliSync : public Fixture {
protected:
    QString url() const { return Fixture::server().rootUrl().toString(); }
    QString user() const { return Fixture::server().user(); }
    QString password() const { return Fixture::server().password(); }
};

using CliSyncTest = CliSync<CalDavTest>;
using CliSyncTlsTest = CliSync<CalDavTlsTest>;

TEST_P(CliSyncTest, TwoMachinesShareAListThroughTheServer) {
    Machine laptop, desktop;
    ASSERT_EQ(laptop.run({"add", laptop.list(), "牛乳を買う"}, {}).exitCode, 0);
    ASSERT_EQ(laptop
                  .run({"add", laptop.list(), "報告書を出す", "--time", "2025/1/6 10:30:00",
                        "--show-time"},
                       {})
                  .exitCode,
              0);
    CliRun run = laptop.run({"sync", laptop.list(), "--url", url(), "--user", user()}, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 2 件、受信 0 件、排除リストに保存 0 件\n");
    // The collection's name goes with the link, for the window to show it by.
    EXPECT_THAT(Bytes(laptop.home.filePath("config/Quonda/sync.ini")).toStdString(),
                ::testing::HasSubstr("collectionName=work\n"));

    // The other machine names the collection, made after the laptop's file.
    run = desktop.run({"sync", desktop.list("mine.qndlst"), "--url", url() + user() + "/", "--user",
                       user(), "--collection", "work"},
                      password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 0 件、受信 2 件、排除リストに保存 0 件\n");
    EXPECT_EQ(desktop.run({"list", desktop.list("mine.qndlst")}, {}).out,
              laptop.run({"list", laptop.list()}, {}).out);

    ASSERT_EQ(desktop.run({"finish", desktop.list("mine.qndlst"), "2"}, {}).exitCode, 0);
    ASSERT_EQ(desktop.run({"sync", desktop.list("mine.qndlst")}, password()).exitCode, 0);
    run = laptop.run({"sync", laptop.list()}, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 0 件、受信 1 件、排除リストに保存 0 件\n");
    EXPECT_EQ(laptop.run({"list", laptop.list(), "--done"}, {}).out,
              desktop.run({"list", desktop.list("mine.qndlst"), "--done"}, {}).out);

    // Nothing changed: nothing written, the file not even touched.
    const QByteArray before = Bytes(laptop.list());
    run = laptop.run({"sync", laptop.list()}, password());
    EXPECT_EQ(run.out, "同期しました: 送信 0 件、受信 0 件、排除リストに保存 0 件\n");
    EXPECT_EQ(Bytes(laptop.list()), before);
}

// A second device whose list is a copy of the first's (the file alone: no ledger, no sync
// record) links to the collection that already holds those tasks: every task is found there as
// it is, and nothing is written on either side. Half the tasks show their date alone, at a time
// of day that is not midnight; the texts come again every hundred tasks, on other days.
TEST_P(CliSyncTest, ADeviceWithACopyOfTheListLinksWithoutAWrite) {
    // Xandikos is given the first device's items as its sync writes them, all 10,000; Radicale
    // has them uploaded by the first device itself, fewer, for its time (a minute a thousand).
    const bool seeded = kind() == ServerKind::Xandikos;
    const int count = seeded ? 10000 : 400;
    // Item times an hour apart, never at midnight, half of them still ahead (due dates for a
    // ledger that meets them first).
    const int64_t now = CTime::GetCurrentTime().GetTime();
    const int64_t start = now / 60 * 60 - count / 2 * 3600 + 754;
    auto table = FullTable([start](int i) {
        Task t;
        t.text = "task " + std::to_string(i % 100);
        t.time = CTime(start + int64_t{i} * 3600);
        t.showTime = i % 2;
        t.mark = i % 7 == 0 ? 1 : 0;
        t.state = i % 5 == 0 ? TASK_DONE : TASK_OPEN;
        t.doneTime = CTime(t.state == TASK_DONE ? start + int64_t{i} * 1800 : 0);
        return t;
    });
    table->m_count = count;
    Machine first, second;
    {
        QFile file(first.list());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TableToBytes(*table));
    }
    QString url = this->url();
    QStringList link{"--url", url, "--user", user(), "--collection", "copied"};
    if (seeded) {
        // The devices' zone: a date is the day there.
        ScopedTimeZone tz("Asia/Tokyo");
        QList<QByteArray> objects;
        for (int i = 0; i < count; ++i) {
            Task task = table->GetTask(i);
            task.ledger.due = FirstMetIsDue(task.time.GetTime(), now);
            QByteArray object = NewVTodo("first-" + QByteArray::number(i), task, i, CTime(now));
            // Every other date alone as another client writes it back: the day without this
            // side's time of day, which the server's DATE reads as midnight.
            if (i % 4 == 0) object = WithoutExactTime(object);
            objects << object;
        }
        const QUrl collection =
            static_cast<XandikosServer&>(server()).seedCollection("copied", objects);
        ASSERT_FALSE(collection.isEmpty()) << server().error().toStdString();
        link = QStringList{"--url", collection.toString(), "--user", user()};
    } else {
        const CliRun run = first.run(QStringList{"sync", first.list()} + link, password());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    ASSERT_TRUE(QFile::copy(first.list(), second.list()));
    const QByteArray before = Bytes(second.list());

    const CliRun run = second.run(QStringList{"sync", second.list()} + link, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 0 件、受信 0 件、排除リストに保存 0 件\n");
    EXPECT_EQ(Bytes(second.list()), before);
}

// Two devices change the same field of a task a few seconds apart; the one that changed first
// syncs first. The later change wins on both, whichever reached the server first, and a text or
// date that lost stays as an excluded copy.
TEST_P(CliSyncTest, TheLaterChangeWinsOnBothDevicesWhicheverSyncsFirst) {
    Machine first, second;
    for (const char* text : {"state", "text", "date"})
        ASSERT_EQ(
            first.run({"add", first.list(), text, "--time", "2025/1/6 10:30:00"}, {}).exitCode, 0);
    const QStringList link{"--url", url(), "--user", user(), "--collection", "later"};
    ASSERT_EQ(first.run(QStringList{"sync", first.list()} + link, password()).exitCode, 0);
    ASSERT_EQ(second.run(QStringList{"sync", second.list()} + link, password()).exitCode, 0);

    NextSecond();
    const int64_t day = 86400;
    Edit(first, [&](CQuondaDoc& doc) {
        const int s = SlotOf(doc, "state");
        doc.m_state[s] = TASK_DONE;
        doc.m_doneTime[s] = CTime::GetCurrentTime();
        doc.m_text[SlotOf(doc, "text")] = "text, first";
        const int d = SlotOf(doc, "date");
        doc.m_time[d] = CTime(doc.m_time[d].GetTime() + day);
    });
    NextSecond();
    Edit(second, [&](CQuondaDoc& doc) {
        const int s = SlotOf(doc, "state");
        doc.m_state[s] = TASK_EXCLUDED;
        doc.m_doneTime[s] = CTime::GetCurrentTime();
        doc.m_text[SlotOf(doc, "text")] = "text, second";
        const int d = SlotOf(doc, "date");
        doc.m_time[d] = CTime(doc.m_time[d].GetTime() + 2 * day);
    });
    // The first device's upload comes after both changes.
    NextSecond();
    for (const Machine* m : {&first, &second, &first}) {
        const CliRun run = m->run({"sync", m->list()}, password());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    const QByteArray open = first.run({"list", first.list()}, {}).out;
    const QByteArray done = first.run({"list", first.list(), "--done"}, {}).out;
    EXPECT_EQ(second.run({"list", second.list()}, {}).out, open);
    EXPECT_EQ(second.run({"list", second.list(), "--done"}, {}).out, done);
    EXPECT_THAT(open.toStdString(), ::testing::HasSubstr("text, second"));
    EXPECT_THAT(open.toStdString(), ::testing::HasSubstr("25/ 1/ 8      date"));
    EXPECT_THAT(open.toStdString(), ::testing::Not(::testing::HasSubstr("state")));
    EXPECT_THAT(open.toStdString(), ::testing::Not(::testing::HasSubstr("text, first")));
    Edit(first, [](CQuondaDoc& doc) {
        EXPECT_EQ(doc.m_state[SlotOf(doc, "state")], TASK_EXCLUDED);
        EXPECT_EQ(doc.m_state[SlotOf(doc, "text, first")], TASK_EXCLUDED);
    });
}

// A device loses its home folder (the sync's record and the ledger) after finishing a task
// that it had synced: linked again, its finish reaches the server, which had not changed it.
// The task's date is a day alone, which another client wrote back as the day without this
// side's time of day.
TEST_P(CliSyncTest, AFinishMadeBeforeTheHomeFolderWasLostReachesTheServer) {
    Machine first, second;
    ASSERT_EQ(first.run({"add", first.list(), "to finish"}, {}).exitCode, 0);
    const QStringList link{"--url", url(), "--user", user(), "--collection", "lost"};
    ASSERT_EQ(first.run(QStringList{"sync", first.list()} + link, password()).exitCode, 0);
    DavTestClient dav(SettingsFor(server()));
    const DavTestClient::Discovered found = dav.discover(server().principalUrl());
    ASSERT_TRUE(found.error.ok()) << found.error;
    const auto lost = std::find_if(found.collections.begin(), found.collections.end(),
                                   [](const CollectionInfo& c) { return c.displayName == "lost"; });
    ASSERT_NE(lost, found.collections.end());
    const QList<DavItem> items = dav.fetchAll(lost->url).items;
    ASSERT_EQ(items.size(), 1);
    const QByteArray rewritten = WithoutExactTime(items[0].data);
    ASSERT_NE(rewritten, items[0].data);
    ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(lost->url, items[0].href), rewritten, items[0].etag)
                    .error.ok());
    NextSecond();
    ASSERT_EQ(first.run({"finish", first.list(), "1"}, {}).exitCode, 0);
    ASSERT_TRUE(QDir(first.home.filePath("data")).removeRecursively());
    ASSERT_TRUE(QDir(first.home.filePath("config")).removeRecursively());

    CliRun run = first.run(QStringList{"sync", first.list()} + link, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 1 件、受信 0 件、排除リストに保存 0 件\n");
    run = second.run(QStringList{"sync", second.list()} + link, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_THAT(second.run({"list", second.list(), "--done"}, {}).out.toStdString(),
                ::testing::HasSubstr("to finish"));
    EXPECT_EQ(second.run({"list", second.list()}, {}).out, "");
}

TEST_P(CliSyncTest, ARefusedSyncLeavesTheFileAsItWas) {
    Machine machine;
    ASSERT_EQ(machine.run({"add", machine.list(), "a"}, {}).exitCode, 0);
    const QByteArray before = Bytes(machine.list());
    struct Case {
        const char* name;
        QStringList args;
        QString password;
        int exit;
        const char* says;
    };
    for (const Case& c : {
             Case{
                 "WrongPassword", {"--url", url(), "--user", user()}, "wrong", 1, "ログインを拒否"},
             Case{"NothingListening",
                  {"--url", "http://127.0.0.1:9/", "--user", user()},
                  password(),
                  1,
                  "接続できません"},
             Case{"PlainHttpElsewhere",
                  {"--url", "http://192.0.2.1/", "--user", user()},
                  password(),
                  1,
                  "暗号化されていない HTTP"},
             Case{"NotLinked", {}, password(), 1, "リンクされていません"},
             Case{"NoPassword",
                  {"--url", url(), "--user", user()},
                  {},
                  1,
                  "パスワードがありません。--password-file か環境変数 QUONDA_SYNC_PASSWORD"},
             Case{"UnknownOption", {"--no-such"}, password(), 2, "オプションはありません"},
         }) {
        SCOPED_TRACE(c.name);
        if ((c.password == "wrong" || c.password.isEmpty()) && !server().checksPassword()) continue;
        const CliRun run = machine.run(QStringList{"sync", machine.list()} + c.args, c.password);
        EXPECT_EQ(run.exitCode, c.exit);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(c.says)))
            << run.err.toStdString();
        EXPECT_EQ(Bytes(machine.list()), before);
    }
    EXPECT_FALSE(QDir(machine.home.filePath("data/Quonda/sync")).exists() &&
                 !QDir(machine.home.filePath("data/Quonda/sync")).isEmpty());
}

TEST_P(CliSyncTest, AServerKilledThenBackFinishesWithoutDuplicates) {
    Machine machine;
    for (const char* text : {"a", "b", "c"})
        ASSERT_EQ(machine.run({"add", machine.list(), text}, {}).exitCode, 0);
    ASSERT_EQ(machine.run({"sync", machine.list(), "--url", url(), "--user", user()}, password())
                  .exitCode,
              0);
    ASSERT_EQ(machine.run({"add", machine.list(), "d"}, {}).exitCode, 0);
    const QByteArray before = Bytes(machine.list());
    ASSERT_TRUE(server().kill());
    CliRun run = machine.run({"sync", machine.list()}, password());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Bytes(machine.list()), before);
    ASSERT_TRUE(server().restart());
    run = machine.run({"sync", machine.list()}, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 1 件、受信 0 件、排除リストに保存 0 件\n");
}

// A save that fails for real (fdatasync of the list refused) ends the sync before anything is
// sent: the change here still to send, the server's change still to take, the state as it was.
TEST_P(CliSyncTest, ASyncWhoseSaveFailsSendsNothingAndIsNoSuccess) {
    Machine machine;
    ASSERT_TRUE(QDir(machine.home.path()).mkpath("lists"));
    const QString list = machine.list("lists/savefails.qndlst");
    ASSERT_EQ(machine.run({"add", list, "a"}, {}).exitCode, 0);
    ASSERT_EQ(machine.run({"sync", list, "--url", url(), "--user", user()}, password()).exitCode,
              0);
    DavTestClient dav(SettingsFor(server()));
    const DavTestClient::Discovered found = dav.discover(server().principalUrl());
    const CollectionInfo* tasks = nullptr;
    for (const CollectionInfo& info : found.collections)
        if (info.displayName == QStringLiteral("savefails")) tasks = &info;
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(tasks->url, tasks->url.path() + "phone.ics"),
                        Vtodo("phone", "from the phone"))
                    .error.ok());
    ASSERT_EQ(machine.run({"add", list, "b"}, {}).exitCode, 0);
    const QByteArray before = Bytes(list);
    const QString statePath = QDir(machine.home.filePath("data/Quonda/sync"))
                                  .entryInfoList(QDir::Files)
                                  .value(0)
                                  .filePath();
    const QByteArray state = Bytes(statePath);

    const CliRun run = RunCliProcess(
        {"sync", list},
        machine.env(password()) + QStringList{"LD_PRELOAD=" QUONDA_FAILING_CALLS,
                                              "QUONDA_FAIL_CALL=fdatasync", "QUONDA_FAIL_AT=1",
                                              "QUONDA_FAIL_UNDER=" + machine.home.filePath("lists"),
                                              "QUONDA_FAIL_ERRNO=28"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(Bytes(list), before);
    EXPECT_EQ(Bytes(statePath), state);
    EXPECT_EQ(dav.fetchAll(tasks->url).items.size(), 2);

    const CliRun again = machine.run({"sync", list}, password());
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "同期しました: 送信 1 件、受信 1 件、排除リストに保存 0 件\n");
    EXPECT_EQ(dav.fetchAll(tasks->url).items.size(), 3);
}

// A server that refuses one task for what it is (here too large) is told by that task's text;
// the others go, and the refused one is sent again next time.
TEST_P(CliSyncTest, ATaskTheServerRefusesIsNamedAndTheSyncIsNoSuccess) {
    if (kind() != ServerKind::Radicale) GTEST_SKIP() << "Xandikos has no limit to set";
    CalDavServer::Options options;
    options.maxContentLength = 2000;
    const std::unique_ptr<CalDavServer> small = MakeServer(kind(), options);
    ASSERT_TRUE(small->start()) << small->error().toStdString();
    Machine machine;
    const std::string longText = "long " + std::string(2500, 'x');
    ASSERT_EQ(machine.run({"add", machine.list(), "a"}, {}).exitCode, 0);
    ASSERT_EQ(machine.run({"add", machine.list(), QString::fromStdString(longText)}, {}).exitCode,
              0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CliRun run = round == 0
                               ? machine.run({"sync", machine.list(), "--url",
                                              small->rootUrl().toString(), "--user", small->user()},
                                             small->password())
                               : machine.run({"sync", machine.list()}, small->password());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(
            QString::fromStdString("タスク「" + longText + "」を受け付けませんでした (HTTP 413)")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("エラーを返しました")) << run.err.toStdString();
    }
    DavTestClient dav(SettingsFor(*small));
    const DavTestClient::Discovered found = dav.discover(small->principalUrl());
    ASSERT_TRUE(found.error.ok()) << found.error;
    int tasks = 0;
    for (const CollectionInfo& c : found.collections)
        if (c.holdsTasks) tasks += dav.fetchAll(c.url).items.size();
    EXPECT_EQ(tasks, 1) << "the other task went";
}

TEST_P(CliSyncTest, AServerHoldingMoreThanTheTableTakesIsNoSuccess) {
    // Radicale, given 10,000 items behind its back, reads them for a minute at its first look.
    if (kind() != ServerKind::Xandikos) GTEST_SKIP() << "the collection is seeded on Xandikos";
    QList<QByteArray> objects;
    for (int i = 0; i < 10002; ++i) {
        const QByteArray n = QByteArray::number(i);
        objects << Vtodo("seed-" + n, "task " + n);
    }
    auto& xandikos = static_cast<XandikosServer&>(server());
    const QUrl full = xandikos.seedCollection(QStringLiteral("full"), objects);
    ASSERT_FALSE(full.isEmpty()) << server().error().toStdString();
    Machine machine;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CliRun run =
            round == 0
                ? machine.run({"sync", machine.list(), "--url", full.toString(), "--user", user()},
                              password())
                : machine.run({"sync", machine.list()}, password());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains("サーバーの 2 件を受け取れませんでした"))
            << run.err.toStdString();
    }
    const CliRun listed = machine.run({"list", machine.list()}, {});
    EXPECT_EQ(listed.out.count('\n'), 10000);
}

// Texts another client wrote outside code page 932: after the sync the list file holds their
// code page's form and the ledger the whole text, which quonda-cli lists; edited here keeping
// its own characters, a text goes back whole, and another machine gets it whole.
TEST_P(CliSyncTest, TextsOutsideTheCodePageTravelWholeThroughTheListAndItsLedger) {
    DavTestClient dav(SettingsFor(server()));
    const QUrl collection = NewCollection(dav, server(), QStringLiteral("whole"));
    for (size_t i = 0; i < WholeTexts().size(); ++i) {
        const QByteArray uid = "whole-" + QByteArray::number(int(i));
        const QByteArray body =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VTODO\r\n"
            "UID:" +
            uid +
            "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240105T000000Z\r\n"
            "X-APPLE-SORT-ORDER:" +
            QByteArray::number(int(i)) + "\r\nSUMMARY:" + WholeTexts()[i].toUtf8() +
            "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        ASSERT_TRUE(
            dav.put(CalDavClient::ItemUrl(collection, collection.path() + uid + ".ics"), body)
                .error.ok());
    }
    Machine laptop, desktop;
    CliRun run = laptop.run(
        {"sync", laptop.list(), "--url", url(), "--user", user(), "--collection", "whole"},
        password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray file = Bytes(laptop.list());
    QByteArray listed = laptop.run({"list", laptop.list()}, {}).out;
    for (const QString& text : WholeTexts()) {
        const CString form = AnsiFromQString(text);
        EXPECT_TRUE(file.contains(QByteArray(form.data(), qsizetype(form.size()))));
        EXPECT_TRUE(listed.contains(text.toUtf8() + "\n")) << listed.constData();
    }

    // The item editor's edit, keeping the emoji, in the laptop's own data folder.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", laptop.home.filePath("data").toUtf8());
    {
        auto doc = std::make_unique<CQuondaDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(laptop.list()));
        doc->SetPathName(laptop.list(), false);
        ASSERT_EQ(doc->ShownText(0), WholeTexts()[0]);
        doc->m_wholeText[0] = WholeTexts()[0] + QStringLiteral(" 2kg");
        doc->m_text[0] = AnsiFromQString(doc->m_wholeText[0]);
        doc->SetModifiedFlag();
        ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    }
    qputenv("XDG_DATA_HOME", data);
    run = laptop.run({"sync", laptop.list()}, password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "同期しました: 送信 1 件、受信 0 件、排除リストに保存 0 件\n");
    const QByteArray summary = "SUMMARY:" + WholeTexts()[0].toUtf8() + " 2kg\r\n";
    const DavTestClient::Items items = dav.listEtags(collection);
    QStringList hrefs;
    for (const DavItem& item : items.items) hrefs.append(item.href);
    QByteArray bodies;
    for (const DavItem& item : dav.multiget(collection, hrefs).items) bodies += item.data;
    EXPECT_TRUE(bodies.contains(summary)) << bodies.constData();

    run = desktop.run(
        {"sync", desktop.list(), "--url", url(), "--user", user(), "--collection", "whole"},
        password());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    listed = laptop.run({"list", laptop.list()}, {}).out;
    EXPECT_EQ(desktop.run({"list", desktop.list()}, {}).out, listed);
    EXPECT_TRUE(listed.contains(WholeTexts()[0].toUtf8() + " 2kg\n")) << listed.constData();
}

TEST_P(CliSyncTest, UnlinkForgetsTheLinkAndTheStateButNoTask) {
    Machine machine;
    ASSERT_EQ(machine.run({"add", machine.list(), "a"}, {}).exitCode, 0);
    ASSERT_EQ(machine.run({"sync", machine.list(), "--url", url(), "--user", user()}, password())
                  .exitCode,
              0);
    const QByteArray before = Bytes(machine.list());
    const CliRun run = machine.run({"sync", machine.list(), "--unlink"}, {});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Bytes(machine.list()), before);
    EXPECT_TRUE(QDir(machine.home.filePath("data/Quonda/sync")).isEmpty());
    EXPECT_EQ(machine.run({"sync", machine.list()}, password()).exitCode, 1);
}

TEST_F(CliSyncTlsTest, AServerOfItsOwnCertificateOnlyWithItsAuthority) {
    Machine machine;
    ASSERT_EQ(machine.run({"add", machine.list(), "a"}, {}).exitCode, 0);
    CliRun run =
        machine.run({"sync", machine.list(), "--url", url(), "--user", user()}, password());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains("証明書")) << run.err.toStdString();
    // The fingerprint as openssl prints it, to compare with the server's.
    const QString fingerprint = server().opensslFingerprint();
    ASSERT_FALSE(fingerprint.isEmpty()) << server().error().toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains("SHA-256 " + fingerprint))
        << run.err.toStdString();
    run = machine.run(
        {"sync", machine.list(), "--url", url(), "--user", user(), "--ca-file", server().caFile()},
        password());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The authority is part of the link: later syncs need no option.
    run = machine.run({"sync", machine.list()}, password());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

ON_EVERY_SERVER(CliSyncTest);

}  // namespace
