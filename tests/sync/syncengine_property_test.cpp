// Two devices and another client on one real server, seeded random commands and syncs among
// them, some syncs cut short by the server dying under them: at the end both lists and the
// server hold the same tasks, one server item a task, no text written is lost, and what the
// other client wrote that Quonda does not map is still on the server. Some texts are outside code
// page 932 (an emoji, accents): they travel whole, and edits here keep them whole. Tasks are moved
// on both devices and by the other client: the to-do lists end in one order, the server's.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "store/quondadoc.h"
#include "store/wholetext.h"
#include "support/whole_texts.h"
#include "sync/caldavclient_fixture.h"
#include "sync/syncengine.h"
#include "sync/vtodo.h"

namespace {

constexpr int64_t kT0 = 1735603200;

QString Shown(const Task& t) {
    return ShownText(t.text, t.wholeText);
}

void SetText(Task& t, const QString& text) {
    t.text = AnsiFromQString(text);
    t.wholeText = WholeTextToKeep(text);
}

struct Device {
    std::vector<Task> table;
    int64_t written = kT0;
    QTemporaryDir folder;
};

// The open tasks in the order the list shows them.
std::vector<QString> OpenOrder(const std::vector<Task>& table) {
    std::vector<QString> out;
    for (const Task& t : table)
        if (t.state == TASK_OPEN) out.push_back(Shown(t));
    return out;
}

enum class Cut { None, ServerDies, ProgramDies };

// Runs one sync, cut cutAfterMs into it when asked: the server killed (and brought back once the
// sync has ended, whatever it managed), or the program gone, its engine dropped with requests in
// flight and no chance to keep its state.
SyncReport SyncOnce(Device& device, const QUrl& collection, const DavSettings& settings,
                    CalDavServer& server, Cut cutKind = Cut::None, int cutAfterMs = 0) {
    SyncedList list;
    list.read = [&] { return device.table; };
    list.written = [&] { return CTime(device.written); };
    list.apply = [&](const std::vector<Task>& next) {
        device.table = next;
        device.written = CTime::GetCurrentTime().GetTime();
        return true;
    };
    auto engine =
        std::make_unique<SyncEngine>(list, device.folder.filePath("state"), collection, settings);
    std::optional<SyncReport> report;
    bool programGone = false;
    QTimer cut;
    cut.setSingleShot(true);
    QObject::connect(&cut, &QTimer::timeout, [&] {
        if (cutKind == Cut::ServerDies) server.kill();
        if (cutKind == Cut::ProgramDies) programGone = true;
    });
    if (cutKind != Cut::None) cut.start(cutAfterMs);
    engine->Run([&](const SyncReport& r) { report = r; });
    const bool ended = QTest::qWaitFor([&] { return report.has_value() || programGone; }, 120000);
    cut.stop();
    engine.reset();
    if (!server.running()) {
        EXPECT_TRUE(server.restart()) << server.error().toStdString();
    }
    if (!ended) ADD_FAILURE() << "the sync never ended";
    return report.value_or(SyncReport());
}

class SyncProperty : public CalDavTest {};

TEST_P(SyncProperty, TwoDevicesAndAnotherClientConvergeThroughCutsWithNothingLost) {
    DavSettings settings = SettingsFor(server());
    settings.timeoutMs = 5000;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DavTestClient dav(SettingsFor(server()));
        const QUrl collection = NewCollection(dav, server(), "p" + QString::number(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        Device devices[2];
        std::set<QString> written;
        int counter = 0;
        auto newText = [&] {
            QString t = QStringLiteral("s%1-%2").arg(seed).arg(counter);
            // Every other one outside the code page.
            if (counter % 2)
                t += QLatin1Char(' ') + WholeTexts()[size_t(counter / 2) % WholeTexts().size()];
            ++counter;
            written.insert(t);
            return t;
        };
        std::set<QString> foreignItems;
        for (int step = 0; step < 24; ++step) {
            const int who = pick(4);
            if (who < 2) {
                Device& d = devices[who];
                const int n = static_cast<int>(d.table.size());
                const int op = n == 0 ? 0 : pick(5);
                if (op == 0) {
                    Task t;
                    SetText(t, newText());
                    t.time = CTime(kT0 + step);
                    d.table.push_back(t);
                } else if (op == 1) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN) {
                        // Edited in the editor: what it held stays, its emoji included.
                        written.erase(Shown(t));
                        const QString edited = Shown(t) + QStringLiteral("+");
                        written.insert(edited);
                        SetText(t, edited);
                    }
                } else if (op == 2) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_OPEN) t.state = TASK_DONE, t.doneTime = CTime(kT0 + step);
                } else if (op == 3) {
                    Task& t = d.table[pick(n)];
                    if (t.state == TASK_DONE) t.state = TASK_OPEN;
                } else {
                    // Up or down, as the board moves: a to-do row trades places with the next.
                    std::vector<size_t> open;
                    for (size_t i = 0; i < d.table.size(); ++i)
                        if (d.table[i].state == TASK_OPEN) open.push_back(i);
                    if (open.size() > 1) {
                        const size_t k = size_t(pick(int(open.size()) - 1));
                        std::swap(d.table[open[k]], d.table[open[k + 1]]);
                    }
                }
                d.written = CTime::GetCurrentTime().GetTime() + 1;
            } else if (who == 2 && pick(2) == 0) {
                // Another client moves a task: a new manual order value.
                const DavTestClient::Items listed = dav.listEtags(collection);
                if (listed.items.isEmpty()) continue;
                const DavItem& chosen = listed.items[pick(int(listed.items.size()))];
                const QList<DavItem> got = dav.multiget(collection, {chosen.href}).items;
                if (got.isEmpty()) continue;
                QString body = QString::fromUtf8(got[0].data);
                body.remove(QRegularExpression("X-APPLE-SORT-ORDER:[-0-9]+\r\n"));
                const QString order =
                    "X-APPLE-SORT-ORDER:" + QString::number(pick(40000) - 20000) + "\r\n";
                body.insert(body.indexOf("END:VTODO"), order);
                ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, chosen.href), body.toUtf8(),
                                    got[0].etag)
                                .error.ok());
            } else if (who == 2) {
                // Another client adds a task of its own, with properties Quonda does not map.
                const QByteArray uid =
                    "foreign-" + QByteArray::number(seed) + "-" + QByteArray::number(step);
                const QString text = newText();
                const QByteArray object =
                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
                    "UID:" +
                    uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" + text.toUtf8() +
                    "\r\nDESCRIPTION:note " + uid + "\r\nX-OTHER;P=1:" + uid +
                    "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
                const QString href = collection.path() + QString::fromLatin1(uid) + ".ics";
                ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, href), object).error.ok());
                foreignItems.insert(QString::fromLatin1(uid));
            } else {
                const int d = pick(2);
                const int cut = pick(6);
                SyncOnce(devices[d], collection, settings, server(),
                         cut == 0   ? Cut::ServerDies
                         : cut == 1 ? Cut::ProgramDies
                                    : Cut::None,
                         pick(300));
            }
        }
        for (int round = 0; round < 2; ++round)
            for (Device& d : devices) {
                const SyncReport report = SyncOnce(d, collection, settings, server());
                ASSERT_TRUE(report.ok()) << report.error << "\n"
                                         << server().log().right(3000).toStdString();
            }

        // An item without DUE has the time it arrived on each device: no time of the server's.
        auto contents = [](const std::vector<Task>& table) {
            std::multiset<std::pair<QString, int>> out;
            for (const Task& t : table) out.insert({Shown(t), t.state});
            return out;
        };
        EXPECT_EQ(contents(devices[0].table), contents(devices[1].table));
        EXPECT_EQ(OpenOrder(devices[0].table), OpenOrder(devices[1].table));
        const DavTestClient::Items listed = dav.listEtags(collection);
        QStringList hrefs;
        for (const DavItem& item : listed.items) hrefs.append(item.href);
        const QList<DavItem> items = dav.multiget(collection, hrefs).items;
        EXPECT_EQ(static_cast<size_t>(items.size()), devices[0].table.size());
        std::vector<Task> onServer;
        std::vector<std::tuple<qint64, QString, QString>> serverOrder;  // value, href, open text
        for (const DavItem& item : items) {
            QString error;
            const auto read = ReadVTodo(item.data, CTime(kT0), &error);
            ASSERT_TRUE(read) << error.toStdString();
            onServer.push_back(read->task);
            if (read->task.state == TASK_OPEN)
                serverOrder.emplace_back(read->sortOrder, item.href,
                                         ShownText(read->task.text, read->task.wholeText));
            if (read->hasDue) {
                for (const Device& d : devices)
                    for (const Task& t : d.table) {
                        if (t.text == read->task.text) {
                            EXPECT_EQ(t.time, read->task.time) << t.text;
                        }
                    }
            }
            const QString uid = QString::fromLatin1(read->uid);
            if (foreignItems.count(uid)) {
                EXPECT_TRUE(item.data.contains("DESCRIPTION:note " + read->uid + "\r\n"))
                    << item.data.toStdString();
                EXPECT_TRUE(item.data.contains("X-OTHER;P=1:" + read->uid + "\r\n"));
                foreignItems.erase(uid);
            }
        }
        EXPECT_TRUE(foreignItems.empty()) << foreignItems.size() << " foreign items gone";
        std::sort(serverOrder.begin(), serverOrder.end());
        std::vector<QString> serverOpen;
        for (const auto& [value, href, text] : serverOrder) serverOpen.push_back(text);
        EXPECT_EQ(OpenOrder(devices[0].table), serverOpen);
        std::set<QString> onServerTexts;
        for (const Task& t : onServer) onServerTexts.insert(Shown(t));
        for (const Device& d : devices) {
            std::set<QString> texts;
            for (const Task& t : d.table) texts.insert(Shown(t));
            EXPECT_EQ(texts, onServerTexts);
            for (const QString& t : written)
                EXPECT_TRUE(texts.count(t)) << t.toStdString() << " lost";
        }
    }
}

ON_EVERY_SERVER(SyncProperty);

}  // namespace
