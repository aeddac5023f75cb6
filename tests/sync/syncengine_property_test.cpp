// Two devices and another client on one real server, seeded random commands and syncs among
// them, some syncs cut short (the server dying under them, or the program gone): once the cuts
// stop and a few clean syncs have run, both lists and the server agree on every task's text,
// date and state and on the to-do list's order, one server item a task; no text typed is lost
// (it is on the server, or excluded on both devices because the other client deleted it); what
// the other client wrote that Quonda does not map is still on the server; and a repeating task
// is never ended before its last occurrence. Some texts are outside code page 932 (an emoji,
// accents): they travel whole, and edits here keep them whole. Tasks are moved on both devices
// and by the other client; repeating tasks are finished on the devices and by the other client.
//
// QUONDA_SYNC_SEED=N runs seed N alone (QUONDA_SYNC_SEEDS=K: K seeds from N); a failure prints
// its seed and the script it ran.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "store/quondadoc.h"
#include "store/wholetext.h"
#include "support/whole_texts.h"
#include "sync/caldavclient_fixture.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"
#include "sync/vtodo.h"

namespace {

constexpr int64_t kT0 = 1735603200;
constexpr int64_t kSeriesStart = 1798794000;  // 2027-01-01 09:00 UTC
constexpr int kSeriesCount = 3;
constexpr int kSteps = 30;

QString Shown(const Task& t) {
    return ShownText(t.text, t.wholeText);
}

std::string Std(const QString& s) {
    return s.toStdString();
}

void SetText(Task& t, const QString& text) {
    t.text = AnsiFromQString(text);
    t.wholeText = WholeTextToKeep(text);
}

// A command's change as the list's save records it in the ledger.
// As the document notes an edit at its save.
void Changed(Task& t, TaskField field) {
    t.ledger.SetChangedAt(field, CTime::GetCurrentTime().GetTime());
    t.ledger.NoteChangeHere(static_cast<int>(field));
}

QByteArray UtcText(int64_t t) {
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
}

struct Device {
    std::vector<Task> table;
    int64_t written = kT0;
    QTemporaryDir folder;
};

// The open tasks in the order the list shows them.
std::vector<std::string> OpenOrder(const std::vector<Task>& table) {
    std::vector<std::string> out;
    for (const Task& t : table)
        if (t.state == TASK_OPEN) out.push_back(Std(Shown(t)));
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

// A failed sync's message, with what a known fault looks like.
std::string Explained(const SyncReport& report) {
    std::ostringstream out;
    out << report.error;
    if (report.error.message.contains(QLatin1String("kept changing")))
        out << " (the sync stuck after a cut following an upload, a delete by the other client "
               "and an edit here)";
    if (report.error.message.contains(QLatin1String("cannot be changed")))
        out << " (a series' date or state here that its copy there cannot take: occurrences "
               "finished there that this side has not met)";
    return out.str();
}

unsigned SeedFromEnvironment(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// The occurrences another client finished in a series' object: the RECURRENCE-ID of each
// override that is COMPLETED.
std::set<int64_t> FinishedOverrides(const QByteArray& object) {
    std::set<int64_t> out;
    const QList<QByteArray> parts = object.split('\n');
    bool inOverride = false, completed = false;
    int64_t at = 0;
    for (QByteArray line : parts) {
        line = line.trimmed();
        if (line == "BEGIN:VTODO") inOverride = false, completed = false;
        if (line.startsWith("RECURRENCE-ID")) {
            inOverride = true;
            QDateTime utc = QDateTime::fromString(
                QString::fromLatin1(line.mid(line.indexOf(':') + 1)), "yyyyMMdd'T'HHmmss'Z'");
            utc.setTimeSpec(Qt::UTC);
            at = utc.toSecsSinceEpoch();
        }
        if (line == "STATUS:COMPLETED") completed = true;
        if (line == "END:VTODO" && inOverride && completed) out.insert(at);
    }
    return out;
}

class SyncProperty : public CalDavTest {};

TEST_P(SyncProperty, TwoDevicesAndAnotherClientConvergeThroughCutsWithNothingLost) {
    DavSettings settings = SettingsFor(server());
    settings.timeoutMs = 5000;
    const bool seedGiven = qEnvironmentVariableIsSet("QUONDA_SYNC_SEED");
    const unsigned first = SeedFromEnvironment("QUONDA_SYNC_SEED", 1);
    const unsigned count = SeedFromEnvironment("QUONDA_SYNC_SEEDS", seedGiven ? 1 : 6);
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QUONDA_SYNC_SEED=" + std::to_string(seed) +
                     " replays it)");
        const bool failedBefore = HasFailure();
        std::vector<std::string> script;
        DavTestClient dav(SettingsFor(server()));
        const QUrl collection = NewCollection(dav, server(), "p" + QString::number(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        Device devices[2];
        std::set<QString> written;
        std::set<QString> deletedThere;  // texts the server held when the other client deleted
        std::set<QByteArray> deletedUids;
        std::set<int64_t> deletedDates;  // of tasks that do not repeat (an occurrence done, say)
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
        std::map<QByteArray, int64_t> series;  // uid -> its first occurrence
        auto runScript = [&] {
            for (int step = 0; step < kSteps; ++step) {
                const int who = pick(4);
                if (who < 2) {
                    Device& d = devices[who];
                    const std::string dev = "device " + std::to_string(who) + ": ";
                    const int n = static_cast<int>(d.table.size());
                    const int op = n == 0 ? 0 : pick(7);
                    const int chosen = n == 0 ? 0 : pick(n);
                    if (op == 0) {
                        Task t;
                        SetText(t, newText());
                        t.time = CTime(kT0 + step);
                        Changed(t, TaskField::Text);
                        script.push_back(dev + "adds " + Std(Shown(t)));
                        d.table.push_back(t);
                    } else if (op == 1) {
                        Task& t = d.table[chosen];
                        if (t.state == TASK_OPEN) {
                            // Edited in the editor: what it held stays, its emoji included.
                            written.erase(Shown(t));
                            const QString edited = Shown(t) + QStringLiteral("+");
                            written.insert(edited);
                            script.push_back(dev + "edits " + Std(Shown(t)));
                            SetText(t, edited);
                            Changed(t, TaskField::Text);
                        }
                    } else if (op == 2) {
                        Task& t = d.table[chosen];
                        if (t.state == TASK_OPEN) {
                            script.push_back(dev + "finishes " + Std(Shown(t)));
                            t.state = TASK_DONE;
                            t.doneTime = CTime(kT0 + step);
                            Changed(t, TaskField::State);
                        }
                    } else if (op == 3) {
                        Task& t = d.table[chosen];
                        if (t.state == TASK_DONE) {
                            script.push_back(dev + "restores " + Std(Shown(t)));
                            t.state = TASK_OPEN;
                            Changed(t, TaskField::State);
                        }
                    } else if (op == 4) {
                        // A date given to a task that does not repeat (the series' dates are
                        // the only ones so late).
                        Task& t = d.table[chosen];
                        if (t.state == TASK_OPEN && t.time.GetTime() < kSeriesStart) {
                            script.push_back(dev + "dates " + Std(Shown(t)));
                            t.time = CTime(kT0 + 86400 + 3600 * step);
                            t.showTime = 1;
                            t.ledger.due = true;
                            Changed(t, TaskField::Time);
                        }
                    } else if (op == 5) {
                        // The occurrence of a series still to do is finished.
                        for (Task& t : d.table)
                            if (t.state == TASK_OPEN && t.time.GetTime() >= kSeriesStart) {
                                script.push_back(dev + "finishes the occurrence of " +
                                                 Std(Shown(t)));
                                t.state = TASK_DONE;
                                t.doneTime = CTime(kT0 + step);
                                Changed(t, TaskField::State);
                                break;
                            }
                    } else {
                        // Up or down, as the board moves: a to-do row trades places with the
                        // next.
                        std::vector<size_t> open;
                        for (size_t i = 0; i < d.table.size(); ++i)
                            if (d.table[i].state == TASK_OPEN) open.push_back(i);
                        if (open.size() > 1) {
                            const size_t k = size_t(pick(int(open.size()) - 1));
                            script.push_back(dev + "moves " + Std(Shown(d.table[open[k]])) +
                                             " below " + Std(Shown(d.table[open[k + 1]])));
                            std::swap(d.table[open[k]], d.table[open[k + 1]]);
                        }
                    }
                    d.written = CTime::GetCurrentTime().GetTime() + 1;
                } else if (who == 2) {
                    // Another client changes one of the server's items: moves it (a new manual
                    // order value), finishes a series' occurrence (an override of it), or deletes
                    // it.
                    const int op = pick(3);
                    const DavTestClient::Items listed = dav.listEtags(collection);
                    if (listed.items.isEmpty()) continue;
                    const DavItem& chosen = listed.items[pick(int(listed.items.size()))];
                    const QList<DavItem> got = dav.multiget(collection, {chosen.href}).items;
                    if (got.isEmpty()) continue;
                    QString error;
                    const auto read = ReadVTodo(got[0].data, CTime(kT0), &error);
                    ASSERT_TRUE(read) << Std(error);
                    const std::string what = Std(Shown(read->task));
                    QString body = QString::fromUtf8(got[0].data);
                    const QUrl url = CalDavClient::ItemUrl(collection, chosen.href);
                    if (op == 0) {
                        script.push_back("other client: moves " + what);
                        const int master = body.indexOf("END:VTODO");
                        const QRegularExpression order("X-APPLE-SORT-ORDER:[-0-9]+\r\n");
                        const QRegularExpressionMatch m = order.match(body);
                        if (m.hasMatch() && m.capturedStart() < master)
                            body.remove(m.capturedStart(), m.capturedLength());
                        body.insert(
                            body.indexOf("END:VTODO"),
                            "X-APPLE-SORT-ORDER:" + QString::number(pick(40000) - 20000) + "\r\n");
                        ASSERT_TRUE(dav.put(url, body.toUtf8(), got[0].etag).error.ok());
                    } else if (op == 1) {
                        if (!read->repeats || read->task.state != TASK_OPEN) continue;
                        script.push_back("other client: finishes the occurrence of " + what);
                        const QByteArray at = UtcText(read->task.time.GetTime());
                        const QByteArray override =
                            "BEGIN:VTODO\r\nUID:" + read->uid + "\r\nRECURRENCE-ID:" + at +
                            "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" +
                            Shown(read->task).toUtf8() + "\r\nDUE:" + at +
                            "\r\nSTATUS:COMPLETED\r\nCOMPLETED:" + UtcText(kT0 + step) +
                            "\r\nEND:VTODO\r\n";
                        QByteArray object = got[0].data;
                        object.insert(object.lastIndexOf("END:VCALENDAR"), override);
                        ASSERT_TRUE(dav.put(url, object, got[0].etag).error.ok());
                    } else {
                        script.push_back("other client: deletes " + what);
                        deletedThere.insert(Shown(read->task));
                        deletedUids.insert(read->uid);
                        if (!read->repeats) deletedDates.insert(read->task.time.GetTime());
                        const DavError removed = dav.remove(url, got[0].etag);
                        ASSERT_TRUE(removed.ok())
                            << removed << " (ETag " << got[0].etag.toStdString() << ")";
                    }
                } else if (pick(2) == 0) {
                    // Another client adds a task of its own, with properties Quonda does not map;
                    // every other one repeats, daily for three days from a minute of its own.
                    const bool repeats = pick(2) == 0;
                    const QByteArray uid = (repeats ? "series-" : "foreign-") +
                                           QByteArray::number(seed) + "-" +
                                           QByteArray::number(step);
                    const QString text = newText();
                    QByteArray recurrence;
                    if (repeats) {
                        const int64_t start =
                            kSeriesStart + 60 * static_cast<int64_t>(series.size());
                        series[uid] = start;
                        recurrence = "\r\nDUE:" + UtcText(start) + "\r\nRRULE:FREQ=DAILY;COUNT=" +
                                     QByteArray::number(kSeriesCount);
                    }
                    script.push_back("other client: adds " + Std(text) +
                                     (repeats ? " (repeating)" : ""));
                    const QByteArray object =
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
                        "UID:" +
                        uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" + text.toUtf8() +
                        "\r\nDESCRIPTION:note " + uid + "\r\nX-OTHER;P=1:" + uid + recurrence +
                        "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
                    const QString href = collection.path() + QString::fromLatin1(uid) + ".ics";
                    ASSERT_TRUE(
                        dav.put(CalDavClient::ItemUrl(collection, href), object).error.ok());
                    foreignItems.insert(QString::fromLatin1(uid));
                } else {
                    const int d = pick(2);
                    const int cut = pick(6);
                    const int after = pick(300);
                    script.push_back(
                        "device " + std::to_string(d) + " syncs" +
                        (cut == 0   ? ", the server killed after " + std::to_string(after) + " ms"
                         : cut == 1 ? ", the program gone after " + std::to_string(after) + " ms"
                                    : std::string()));
                    SyncOnce(devices[d], collection, settings, server(),
                             cut == 0   ? Cut::ServerDies
                             : cut == 1 ? Cut::ProgramDies
                                        : Cut::None,
                             after);
                }
            }
            for (int round = 0; round < 2; ++round)
                for (Device& d : devices) {
                    const SyncReport report = SyncOnce(d, collection, settings, server());
                    ASSERT_TRUE(report.ok()) << Explained(report) << "\n"
                                             << server().log().right(3000).toStdString();
                }
        };
        runScript();
        if (!HasFatalFailure()) {
            // What each side holds: text, state and, for a task with a due date, that date. An
            // item without DUE has the time it arrived on each device: no time of the server's.
            using Held = std::tuple<std::string, int, int64_t>;
            auto held = [](const std::vector<Task>& table) {
                std::multiset<Held> out;
                for (const Task& t : table)
                    out.insert({Std(Shown(t)), t.state, t.ledger.due ? t.time.GetTime() : 0});
                return out;
            };
            const DavTestClient::Items listed = dav.listEtags(collection);
            QStringList hrefs;
            for (const DavItem& item : listed.items) hrefs.append(item.href);
            const QList<DavItem> items = dav.multiget(collection, hrefs).items;
            std::vector<RemoteTask> reads;
            std::multiset<Held> onServer;
            std::vector<std::tuple<qint64, QString, std::string>> serverOrder;  // value, href, text
            for (const DavItem& item : items) {
                QString error;
                const auto read = ReadVTodo(item.data, CTime(kT0), &error);
                ASSERT_TRUE(read) << Std(error);
                reads.push_back(*read);
                onServer.insert({Std(Shown(read->task)), read->task.state,
                                 read->hasDue ? read->task.time.GetTime() : 0});
                if (read->task.state == TASK_OPEN)
                    serverOrder.emplace_back(read->sortOrder, item.href, Std(Shown(read->task)));
                const QString uid = QString::fromLatin1(read->uid);
                if (foreignItems.count(uid)) {
                    EXPECT_TRUE(item.data.contains("DESCRIPTION:note " + read->uid + "\r\n"))
                        << item.data.toStdString();
                    EXPECT_TRUE(item.data.contains("X-OTHER;P=1:" + read->uid + "\r\n"));
                    foreignItems.erase(uid);
                }
            }
            // The other client's items it did not delete are all there.
            for (const QString& uid : foreignItems)
                EXPECT_TRUE(deletedUids.count(uid.toLatin1())) << Std(uid) << " gone";

            // Each device holds what the server holds, and besides only the tasks the other
            // client deleted there, excluded here (a device that never had one has none).
            for (int d = 0; d < 2; ++d) {
                SCOPED_TRACE("device " + std::to_string(d));
                std::multiset<Held> goneThere = held(devices[d].table);
                for (const Held& h : onServer) {
                    auto it = goneThere.find(h);
                    EXPECT_NE(it, goneThere.end())
                        << std::get<0>(h) << " (state " << std::get<1>(h) << ", date "
                        << std::get<2>(h) << ") is on the server, not here";
                    if (it != goneThere.end()) goneThere.erase(it);
                }
                // A device that had not met the last text there before the delete excludes the
                // text it held: its record names the item deleted.
                std::set<CString> goneItems;
                QString error;
                const auto state = LoadSyncState(devices[d].folder.filePath("state"), &error);
                for (const SyncedItem& item : state ? state->items : std::vector<SyncedItem>())
                    if (item.goneThere && deletedUids.count(item.uid))
                        goneItems.insert(item.task.text);
                for (const Held& h : goneThere) {
                    const QString text = QString::fromStdString(std::get<0>(h));
                    EXPECT_EQ(std::get<1>(h), TASK_EXCLUDED)
                        << std::get<0>(h) << " (state " << std::get<1>(h) << ", date "
                        << std::get<2>(h) << ") is here, not on the server";
                    EXPECT_TRUE(deletedThere.count(text) || goneItems.count(AnsiFromQString(text)))
                        << std::get<0>(h) << " left the server, deleted by nobody";
                }
            }

            std::sort(serverOrder.begin(), serverOrder.end());
            std::vector<std::string> serverOpen;
            std::ostringstream values;  // what each side holds as the order's values
            for (const auto& [value, href, text] : serverOrder) {
                serverOpen.push_back(text);
                values << "  server " << value << " " << text << "\n";
            }
            for (int d = 0; d < 2; ++d) {
                QString error;
                const auto state = LoadSyncState(devices[d].folder.filePath("state"), &error);
                for (const SyncedItem& item : state ? state->items : std::vector<SyncedItem>())
                    if (item.task.state == TASK_OPEN)
                        values << "  device " << d << " slot " << item.slot << " value "
                               << item.sortOrder << " " << Std(Shown(item.task)) << "\n";
            }
            for (int d = 0; d < 2; ++d)
                EXPECT_EQ(OpenOrder(devices[d].table), serverOpen)
                    << "device " << d << "'s order; the values:\n"
                    << values.str();

            // Nothing typed is lost: each text is on the server, or the other client deleted it
            // there, and a device that holds it holds it excluded.
            std::set<QString> serverTexts;
            for (const RemoteTask& r : reads) serverTexts.insert(Shown(r.task));
            for (const QString& t : written) {
                if (serverTexts.count(t)) continue;
                EXPECT_TRUE(deletedThere.count(t)) << Std(t) << " lost";
                for (const Device& d : devices)
                    EXPECT_TRUE(std::none_of(
                        d.table.begin(), d.table.end(),
                        [&](const Task& k) { return Shown(k) == t && k.state != TASK_EXCLUDED; }))
                        << Std(t) << " deleted there and not excluded here";
            }

            // Each series has moved on once for each occurrence done, and no occurrence is done
            // twice: the occurrences done are tasks of their own at its dates, or the other
            // client's overrides of them.
            for (const auto& [uid, start] : series) {
                SCOPED_TRACE(uid.toStdString());
                std::set<int64_t> done;
                std::optional<RemoteTask> master;
                QByteArray masterObject;
                for (int i = 0; i < items.size(); ++i) {
                    const RemoteTask& r = reads[size_t(i)];
                    const int64_t day = r.task.time.GetTime() - start;
                    if (r.uid == uid) {
                        master = r;
                        masterObject = items[i].data;
                    } else if (day >= 0 && day % 86400 == 0 && r.task.state != TASK_EXCLUDED) {
                        // (An excluded one is the version of the series that lost a conflict.)
                        EXPECT_LT(day / 86400, kSeriesCount) << "an occurrence past its COUNT";
                        EXPECT_TRUE(done.insert(day / 86400).second) << "occurrence done twice";
                    }
                }
                if (!master) {
                    EXPECT_TRUE(deletedUids.count(uid)) << "series gone, deleted by nobody";
                    continue;
                }
                for (int64_t at : FinishedOverrides(masterObject)) {
                    const int64_t day = at - start;
                    EXPECT_EQ(day % 86400, 0);
                    EXPECT_TRUE(done.insert(day / 86400).second) << "occurrence done twice";
                }
                // An occurrence done whose task the other client deleted was done all the same.
                for (int64_t at : deletedDates) {
                    const int64_t day = at - start;
                    if (day >= 0 && day % 86400 == 0 && day / 86400 < kSeriesCount)
                        done.insert(day / 86400);
                }
                EXPECT_TRUE(master->repeats);
                if (master->task.state != TASK_OPEN) {
                    // Ended only by its last occurrence, never all at once.
                    for (int k = 0; k + 1 < kSeriesCount; ++k)
                        EXPECT_TRUE(done.count(k)) << "ended with occurrence " << k << " to do";
                } else {
                    // Open at an occurrence of its own, past every one done.
                    const int64_t at = master->task.time.GetTime() - start;
                    EXPECT_EQ(at % 86400, 0);
                    EXPECT_EQ(at / 86400, static_cast<int64_t>(done.size()))
                        << "open at occurrence " << at / 86400 << " with " << done.size()
                        << " done (one behind: a date change here that won over a move there "
                           "took the series back)";
                    EXPECT_TRUE(done.empty() ||
                                *done.rbegin() + 1 == static_cast<int64_t>(done.size()));
                }
            }
        }
        if (HasFailure() && !failedBefore) {
            std::ostringstream out;
            for (const std::string& line : script) out << "  " << line << "\n";
            ADD_FAILURE() << "seed " << seed << " ran:\n" << out.str();
        }
        if (HasFatalFailure()) return;
    }
}

ON_EVERY_SERVER(SyncProperty);

}  // namespace
