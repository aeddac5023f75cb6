// Quonda beside a client its users already have: todoman, whose folder of items (a vdir)
// vdirsyncer pairs with the same collection, on each server. Each user has a home folder of
// their own, and every program runs as a process, as a shell runs it; what each side holds is
// read from its own bytes (quonda-cli list, the vdir's files) and from todoman's own listing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <ctime>
#include <functional>
#include <map>

#include "cli/cli_process.h"
#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "support/qt_printers.h"
#include "sync/caldavclient_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The change times the servers and vdirsyncer compare are whole seconds.
void NextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) <= now) QThread::msleep(20);
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;  // standard output and error together, as a terminal shows them
};

// A Quonda user: a home of their own and a list file, changed with quonda-cli, or as the window
// changes it (the document's own save, with this user's ledger).
struct QuondaUser {
    QTemporaryDir home;
    QString list() const { return home.filePath("work.qndlst"); }
    CliRun run(const QStringList& args, const QString& password = {}) const {
        return RunCliProcess(
            args, {"XDG_CONFIG_HOME=" + home.filePath("config"),
                   "XDG_DATA_HOME=" + home.filePath("data"), "QUONDA_SYNC_PASSWORD=" + password});
    }
    QByteArray open() const { return run({"list", list()}).out; }
    QByteArray done() const { return run({"list", list(), "--done"}).out; }
    void edit(const std::function<void(CQuondaDoc&)>& change) const {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        {
            CQuondaDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(list()));
            doc.SetPathName(list(), false);
            change(doc);
            doc.SetModifiedFlag();
            EXPECT_EQ(doc.SaveToOwnFile(), SaveResult::Saved);
        }
        qputenv("XDG_DATA_HOME", saved);
    }
};

// A todoman user: vdirsyncer's configuration and status, todoman's configuration and cache,
// and the vdir they share, all in a home of their own, so nothing of this machine's user applies.
class TodomanUser {
public:
    QString vdir() const { return m_home.filePath("tasks/work"); }

    // Pairs the vdir with the collection as vdirsyncer's user does: discover, then sync.
    bool link(const CalDavServer& server, const QUrl& collection, QString* why) {
        const QByteArray config =
            "[general]\nstatus_path = \"" + m_home.filePath("status").toUtf8() +
            "/\"\n\n"
            "[pair work]\na = \"local\"\nb = \"server\"\ncollections = null\n"
            // Either side changed the same item: the server's version is taken, as a user of
            // several clients sets it.
            "conflict_resolution = \"b wins\"\n\n"
            "[storage local]\ntype = \"filesystem\"\npath = \"" +
            vdir().toUtf8() +
            "/\"\nfileext = \".ics\"\n\n"
            "[storage server]\ntype = \"caldav\"\nurl = \"" +
            collection.toString().toUtf8() + "\"\nusername = \"" + server.user().toUtf8() +
            "\"\npassword.fetch = [\"command\", \"cat\", \"" +
            m_home.filePath("password").toUtf8() + "\"]\nitem_types = [\"VTODO\"]\n";
        const QByteArray todoman = "path = \"" + m_home.filePath("tasks").toUtf8() +
                                   "/*\"\n"
                                   "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                   "default_list = \"work\"\ndefault_due = 0\n"
                                   "cache_path = \"" +
                                   m_home.filePath("todoman.sqlite3").toUtf8() + "\"\n";
        if (!QDir().mkpath(vdir()) || !WriteBytes(m_home.filePath("vdirsyncer"), config) ||
            !WriteBytes(m_home.filePath("config.py"), todoman) ||
            !WriteBytes(m_home.filePath("password"), server.password().toUtf8())) {
            *why = QStringLiteral("cannot write the configuration");
            return false;
        }
        for (const char* command : {"discover", "sync"}) {
            const ToolRun run = vdirsyncer({command});
            if (run.exitCode != 0) {
                *why = QStringLiteral("vdirsyncer %1: %2")
                           .arg(QLatin1String(command), QString::fromUtf8(run.out));
                return false;
            }
        }
        return true;
    }

    ToolRun vdirsyncer(const QStringList& args) const {
        return tool(QStringLiteral("vdirsyncer"),
                    QStringList{"-c", m_home.filePath("vdirsyncer")} + args);
    }
    // Debian installs todoman's `todo` as `todoman`.
    ToolRun todo(const QStringList& args, const QStringList& environment = {},
                 const QByteArray& input = {}) const {
        return tool(QStringLiteral("todoman"),
                    QStringList{"--color", "never", "-c", m_home.filePath("config.py")} + args,
                    environment, input);
    }

    // Every task as todoman's stable listing gives it, open and finished, by summary.
    std::map<QString, QJsonObject> tasks() const {
        const ToolRun run = todo({"--porcelain", "list", "--status", "ANY"});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        std::map<QString, QJsonObject> bySummary;
        for (const QJsonValue& task : QJsonDocument::fromJson(run.out).array()) {
            const QString summary = task[QLatin1String("summary")].toString();
            EXPECT_EQ(bySummary.count(summary), 0u) << summary.toStdString() << " is doubled";
            bySummary[summary] = task.toObject();
        }
        return bySummary;
    }
    QString idOf(const QString& summary) const {
        const auto all = tasks();
        const auto found = all.find(summary);
        EXPECT_NE(found, all.end()) << summary.toStdString() << " is not in todoman";
        return found == all.end() ? QString()
                                  : QString::number(found->second[QLatin1String("id")].toInt());
    }

    // The vdir's items, file name to bytes.
    std::map<QString, QByteArray> files() const {
        std::map<QString, QByteArray> items;
        for (const QString& name : QDir(vdir()).entryList({"*.ics"}, QDir::Files))
            items[name] = Bytes(QDir(vdir()).filePath(name));
        return items;
    }
    // The lines of the one item whose SUMMARY is summary, each ended by LF alone: vdirsyncer
    // keeps an item it fetched with a REPORT as its XML parser gave it, line ends normalised.
    QByteArray item(const QString& summary) const {
        const QByteArray line = QByteArray("\nSUMMARY:") + summary.toUtf8() + "\n";
        QByteArray found;
        for (auto [name, bytes] : files())
            if (bytes.replace("\r\n", "\n").contains(line)) {
                EXPECT_TRUE(found.isEmpty()) << summary.toStdString() << " is doubled";
                found = bytes;
            }
        EXPECT_FALSE(found.isEmpty()) << summary.toStdString() << " is not in the vdir";
        return found;
    }

private:
    ToolRun tool(const QString& program, const QStringList& args,
                 const QStringList& environment = {}, const QByteArray& input = {}) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry :
             QStringList{"TZ=Asia/Tokyo", "LC_ALL=C.UTF-8", "HOME=" + m_home.path(),
                         "XDG_CONFIG_HOME=" + m_home.filePath("config"),
                         "XDG_DATA_HOME=" + m_home.filePath("data"),
                         "XDG_CACHE_HOME=" + m_home.filePath("cache")} +
                 environment) {
            const int eq = entry.indexOf(QLatin1Char('='));
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        ToolRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAll();
        return run;
    }

    QTemporaryDir m_home;
};

// vdirsyncer names every item it copies or deletes; a sync that has nothing to do names none.
bool MovedNothing(const ToolRun& run) {
    return run.exitCode == 0 && !run.out.contains("Copying") && !run.out.contains("Deleting");
}

// A local moment in Tokyo, as todoman's listing gives it (seconds since 1970); a date alone is
// the start of its day there.
qint64 Tokyo(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Tokyo")).toSecsSinceEpoch();
}

// quonda-cli sync's report of what it sent and received, no version lost to a conflict.
std::string Synced(int sent, int received) {
    return "同期しました: 送信 " + std::to_string(sent) + " 件、受信 " + std::to_string(received) +
           " 件、排除リストに保存 0 件\n";
}

// quonda-cli list's rows without their numbers, in order.
std::vector<std::string> Rows(const QByteArray& listed) {
    std::vector<std::string> rows;
    for (const QByteArray& line : listed.split('\n'))
        if (!line.isEmpty()) rows.push_back(line.mid(line.indexOf('\t') + 1).toStdString());
    return rows;
}
using Lines = std::vector<std::string>;

// Today as quonda-cli list heads a row with it.
std::string Today() {
    const QDate day = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Tokyo")).date();
    return QString::asprintf("%2d/%2d/%2d", day.year() % 100, day.month(), day.day()).toStdString();
}

class TodomanSyncTest : public CalDavTest {
protected:
    // Quonda's user and todoman's user on one new collection.
    void SetUp() override {
        CalDavTest::SetUp();
        if (HasFatalFailure()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("todoman")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("vdirsyncer")).isEmpty())
            GTEST_FAIL() << "todoman and vdirsyncer are not installed (scripts/install-deps.sh)";
        DavTestClient dav(SettingsFor(server()));
        m_collection = NewCollection(dav, server(), QStringLiteral("work"));
        ASSERT_FALSE(m_collection.isEmpty());
    }

    CliRun quondaSync() {
        const CliRun run = m_quonda.run(
            {"sync", m_quonda.list(), "--url", m_collection.toString(), "--user", server().user()},
            server().password());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run;
    }
    void linkTodoman() {
        QString why;
        ASSERT_TRUE(m_todoman.link(server(), m_collection, &why)) << why.toStdString();
    }
    void todomanSync() {
        const ToolRun run = m_todoman.vdirsyncer({"sync"});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    }
    // Both sides once more, with nothing changed since: neither moves an item, and neither
    // file nor vdir changes.
    void expectSettled() {
        const QByteArray list = Bytes(m_quonda.list());
        const auto files = m_todoman.files();
        const ToolRun pulled = m_todoman.vdirsyncer({"sync"});
        EXPECT_TRUE(MovedNothing(pulled)) << pulled.out.toStdString();
        EXPECT_EQ(quondaSync().out.toStdString(), Synced(0, 0));
        const ToolRun again = m_todoman.vdirsyncer({"sync"});
        EXPECT_TRUE(MovedNothing(again)) << again.out.toStdString();
        EXPECT_EQ(Bytes(m_quonda.list()), list);
        EXPECT_EQ(m_todoman.files(), files);
    }

    QuondaUser m_quonda;
    TodomanUser m_todoman;
    QUrl m_collection;
};

// Tasks made on either side arrive on the other whole: texts (one outside code page 932),
// due dates with a time and without, a date that is not due, and the finished state, as each
// program shows them. Then neither side has anything left to do, and nothing is doubled.
TEST_P(TodomanSyncTest, TasksMadeOnEitherSideArriveWholeOnTheOther) {
    const QuondaUser& q = m_quonda;
    ASSERT_EQ(q.run({"add", q.list(), "牛乳を買う"}).exitCode, 0);
    ASSERT_EQ(q.run({"add", q.list(), "報告書を出す", "--time", "2027/1/6 10:30:00", "--show-time"})
                  .exitCode,
              0);
    ASSERT_EQ(q.run({"add", q.list(), "歯医者", "--time", "2027/1/8 15:00:00"}).exitCode, 0);
    ASSERT_EQ(q.run({"add", q.list(), "済んだこと"}).exitCode, 0);
    ASSERT_EQ(q.run({"finish", q.list(), "4"}).exitCode, 0);
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(4, 0));
    linkTodoman();

    const QByteArray today = QDateTime::currentDateTimeUtc()
                                 .toTimeZone(QTimeZone("Asia/Tokyo"))
                                 .date()
                                 .toString(QStringLiteral("yyyyMMdd"))
                                 .toUtf8();
    auto tasks = m_todoman.tasks();
    EXPECT_EQ(tasks.size(), 4u);
    struct Seen {
        const char* summary;
        qint64 due;  // 0: none
        bool completed;
        QByteArray lines;  // of the item, as the vdir holds it
    };
    for (const Seen& seen : {
             // A date that is not due: a start, which todoman does not list as due.
             Seen{"牛乳を買う", 0, false, "\nDTSTART;VALUE=DATE:" + today + "\n"},
             Seen{"報告書を出す", Tokyo(2027, 1, 6, 10, 30), false, "\nDUE:20270106T013000Z\n"},
             Seen{"歯医者", Tokyo(2027, 1, 8), false, "\nDUE;VALUE=DATE:20270108\n"},
             Seen{"済んだこと", 0, true, "\nPERCENT-COMPLETE:100\nSTATUS:COMPLETED\n"},
         }) {
        SCOPED_TRACE(seen.summary);
        const QJsonObject task = tasks[QString::fromUtf8(seen.summary)];
        EXPECT_EQ(task["due"].toInteger(), seen.due);
        EXPECT_EQ(task["completed"].toBool(), seen.completed);
        EXPECT_THAT(m_todoman.item(QString::fromUtf8(seen.summary)).toStdString(),
                    HasSubstr(seen.lines.toStdString()));
    }
    // todoman's own rows: the time of day in this zone, a date alone as a date.
    const std::string rows = m_todoman.todo({"list"}).out.toStdString();
    EXPECT_THAT(rows, HasSubstr("2027-01-06 10:30 報告書を出す"));
    EXPECT_THAT(rows, HasSubstr("2027-01-08 歯医者"));

    const QString cafe = QStringLiteral("Café で会う 🍰");
    ASSERT_EQ(m_todoman.todo({"new", cafe, "--due", "2027-01-10 09:00"}).exitCode, 0);
    ASSERT_EQ(m_todoman.todo({"new", "書類を返す", "--due", "2027-01-12"}).exitCode, 0);
    ASSERT_EQ(m_todoman.todo({"new", "電話する"}).exitCode, 0);
    ASSERT_EQ(m_todoman.todo({"new", "終わった"}).exitCode, 0);
    ASSERT_EQ(m_todoman.todo({"done", m_todoman.idOf("終わった")}).exitCode, 0);
    todomanSync();
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(0, 4));

    // Quonda's rows: the emoji and the accent whole, todoman's due date with its time, a date
    // alone as a date, a task without a date on the day it was made. The order of todoman's
    // tasks made in one second is theirs to choose: they follow Quonda's own.
    const Lines open = Rows(q.open());
    ASSERT_EQ(open.size(), 6);
    EXPECT_EQ(Lines(open.begin(), open.begin() + 3),
              (Lines{"  " + Today() + "      牛乳を買う", "  27/ 1/ 6 10:30報告書を出す",
                     "  27/ 1/ 8      歯医者"}));
    EXPECT_THAT(Lines(open.begin() + 3, open.end()),
                ::testing::UnorderedElementsAre("  27/ 1/10  9: 0" + cafe.toStdString(),
                                                "  27/ 1/12      書類を返す",
                                                "  " + Today() + "      電話する"));
    EXPECT_THAT(Rows(q.done()),
                ::testing::UnorderedElementsAre(Today() + " 終わった", Today() + " 済んだこと"));
    // The list file holds the code page's form of the text it cannot hold.
    const CString form = AnsiFromQString(cafe);
    EXPECT_TRUE(Bytes(q.list()).contains(QByteArray(form.data(), qsizetype(form.size()))));

    expectSettled();
    EXPECT_EQ(m_todoman.files().size(), 8u);
    EXPECT_EQ(m_todoman.tasks().size(), 8u);
}

// Each side changes tasks at the same time: finishes one, edits another's text, moves another's
// due date; todoman cancels one and marks one high. After one sync of each the two agree, a
// task todoman gave a description and a place keeps them through Quonda's finish, nothing is
// excluded but the cancelled task, and neither side has anything left to do.
TEST_P(TodomanSyncTest, ChangesOnEitherSideReachTheOther) {
    const QuondaUser& q = m_quonda;
    for (const char* text :
         {"牛乳を買う", "手紙を書く", "本を返す", "花に水", "散髪", "歯医者", "やめた", "大事"})
        ASSERT_EQ(q.run({"add", q.list(), text, "--time", "2027/2/1 09:00:00"}).exitCode, 0);
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(8, 0));
    linkTodoman();
    ASSERT_EQ(m_todoman
                  .todo({"new", "-r", "会議", "--location", "三階の会議室", "--due", "2027-02-05"},
                        {}, "資料を持って行く")
                  .exitCode,
              0);
    todomanSync();
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(0, 1));

    NextSecond();
    const TodomanUser& t = m_todoman;
    ASSERT_EQ(t.todo({"done", t.idOf("牛乳を買う")}).exitCode, 0);
    // todoman edits a text in the user's editor: here one that rewrites the item's SUMMARY.
    const ToolRun edited = t.todo({"edit", "--raw", t.idOf("本を返す")},
                                  {"EDITOR=sed -i -e 's/^SUMMARY:.*/SUMMARY:図書館に本を返す\r/'"});
    ASSERT_EQ(edited.exitCode, 0) << edited.out.toStdString();
    ASSERT_EQ(t.todo({"edit", t.idOf("散髪"), "--due", "2027-02-10 18:30"}).exitCode, 0);
    ASSERT_EQ(t.todo({"cancel", t.idOf("やめた")}).exitCode, 0);
    ASSERT_EQ(t.todo({"edit", t.idOf("大事"), "--priority", "high"}).exitCode, 0);
    ASSERT_EQ(q.run({"finish", q.list(), "2"}).exitCode, 0);
    q.edit([](CQuondaDoc& doc) {
        for (int s = 0; s < doc.m_count; ++s) {
            if (doc.ShownText(s) == "花に水") doc.m_text[s] = AnsiFromQString("花に水をやる");
            if (doc.ShownText(s) == "歯医者") doc.m_time[s] = CTime(Tokyo(2027, 2, 3, 9));
        }
    });
    const int meeting = Rows(q.open()).size();
    ASSERT_EQ(q.run({"finish", q.list(), QString::number(meeting)}).exitCode, 0);

    todomanSync();
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(4, 5));
    todomanSync();

    EXPECT_EQ(Rows(q.open()),
              (Lines{"  27/ 2/ 1      図書館に本を返す", "  27/ 2/ 1      花に水をやる",
                     "  27/ 2/10 18:30散髪", "  27/ 2/ 3      歯医者", "★27/ 2/ 1      大事"}));
    EXPECT_THAT(Rows(q.done()),
                ::testing::UnorderedElementsAre(Today() + " 牛乳を買う", Today() + " 手紙を書く",
                                                Today() + " 会議"));
    auto tasks = t.tasks();
    EXPECT_EQ(tasks.size(), 9u);
    struct Seen {
        const char* summary;
        qint64 due;
        bool completed;
        QByteArray lines;
    };
    for (const Seen& seen : {
             Seen{"牛乳を買う", Tokyo(2027, 2, 1), true, "\nSTATUS:COMPLETED\n"},
             Seen{"手紙を書く", Tokyo(2027, 2, 1), true, "\nSTATUS:COMPLETED\n"},
             Seen{"図書館に本を返す", Tokyo(2027, 2, 1), false, "\nSTATUS:NEEDS-ACTION\n"},
             Seen{"花に水をやる", Tokyo(2027, 2, 1), false, "\nSTATUS:NEEDS-ACTION\n"},
             Seen{"散髪", Tokyo(2027, 2, 10, 18, 30), false, "\nSTATUS:NEEDS-ACTION\n"},
             Seen{"歯医者", Tokyo(2027, 2, 3), false, "\nDUE;VALUE=DATE:20270203\n"},
             // Other clients read the excluded as finished.
             Seen{"やめた", Tokyo(2027, 2, 1), true, "\nSTATUS:CANCELLED\n"},
             Seen{"大事", Tokyo(2027, 2, 1), false, "\nPRIORITY:4\n"},
             Seen{"会議", Tokyo(2027, 2, 5), true, "\nLOCATION:三階の会議室\n"},
         }) {
        SCOPED_TRACE(seen.summary);
        const QJsonObject task = tasks[QString::fromUtf8(seen.summary)];
        EXPECT_EQ(task["due"].toInteger(), seen.due);
        EXPECT_EQ(task["completed"].toBool(), seen.completed);
        EXPECT_THAT(t.item(QString::fromUtf8(seen.summary)).toStdString(),
                    HasSubstr(seen.lines.toStdString()));
    }
    EXPECT_EQ(tasks["会議"]["description"].toString(), "資料を持って行く");
    expectSettled();
}

// A task deleted in todoman: Quonda deletes nothing, so it goes to the excluded list there,
// unless its text or date changed in Quonda meanwhile (then it is made again on the server and
// comes back to todoman); a finish in Quonda does not bring it back.
TEST_P(TodomanSyncTest, ADeleteInTodomanIsExcludedInQuondaUnlessItsTextChangedThere) {
    const QuondaUser& q = m_quonda;
    for (const char* text : {"そのまま", "終えた", "書き換えた", "残す"})
        ASSERT_EQ(q.run({"add", q.list(), text, "--time", "2027/3/1 09:00:00"}).exitCode, 0);
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(4, 0));
    linkTodoman();

    NextSecond();
    for (const char* gone : {"そのまま", "終えた", "書き換えた"}) {
        const ToolRun run = m_todoman.todo({"delete", "--yes", m_todoman.idOf(gone)});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    }
    todomanSync();
    ASSERT_EQ(q.run({"finish", q.list(), "2"}).exitCode, 0);
    q.edit([](CQuondaDoc& doc) {
        for (int s = 0; s < doc.m_count; ++s)
            if (doc.ShownText(s) == "書き換えた")
                doc.m_text[s] = AnsiFromQString("書き換えて残った");
    });
    quondaSync();
    todomanSync();

    std::map<QString, int> states;
    q.edit([&](CQuondaDoc& doc) {
        for (int s = 0; s < doc.m_count; ++s) states[doc.ShownText(s)] = doc.m_state[s];
    });
    EXPECT_EQ(states, (std::map<QString, int>{{"そのまま", TASK_EXCLUDED},
                                              {"終えた", TASK_EXCLUDED},
                                              {"書き換えて残った", TASK_OPEN},
                                              {"残す", TASK_OPEN}}));
    auto tasks = m_todoman.tasks();
    EXPECT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks.count("書き換えて残った"), 1u);
    EXPECT_EQ(tasks.count("残す"), 1u);
    expectSettled();
}

// A repeating task as todoman keeps it (its rule, a date alone) is one open task in Quonda at
// its date; finished there, the series moves on to its next date, which todoman shows, and the
// occurrence stays finished on both sides. todoman's own finish of the series (a finished copy
// and a new item at the next date) arrives in Quonda as that.
TEST_P(TodomanSyncTest, ARepeatingTaskFromTodomanFinishedInQuondaMovesOn) {
    linkTodoman();
    const QByteArray series =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:io.barrera.todoman\r\nBEGIN:VTODO\r\n"
        "CREATED;VALUE=DATE-TIME:20261201T000000Z\r\nDTSTAMP;VALUE=DATE-TIME:20261201T000000Z\r\n"
        "DUE;VALUE=DATE:20270104\r\nLAST-MODIFIED;VALUE=DATE-TIME:20261201T000000Z\r\n"
        "RRULE:FREQ=WEEKLY\r\nSEQUENCE:1\r\nSTATUS:NEEDS-ACTION\r\nSUMMARY:ゴミを出す\r\n"
        "UID:4a1f0c3e9b2d4e6f8a7c5b3d1e0f2a4c@laptop\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(
        WriteBytes(m_todoman.vdir() + "/4a1f0c3e9b2d4e6f8a7c5b3d1e0f2a4c@laptop.ics", series));
    todomanSync();
    const QuondaUser& q = m_quonda;
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(0, 1));
    EXPECT_EQ(Rows(q.open()), Lines{"  27/ 1/ 4      ゴミを出す"});

    ASSERT_EQ(q.run({"finish", q.list(), "1"}).exitCode, 0);
    quondaSync();
    todomanSync();
    EXPECT_EQ(Rows(q.open()), Lines{"  27/ 1/11      ゴミを出す"});
    EXPECT_EQ(Rows(q.done()), Lines{Today() + " ゴミを出す"});
    const std::string rows = m_todoman.todo({"list", "--status", "ANY"}).out.toStdString();
    EXPECT_THAT(rows, HasSubstr("[ ] "));
    EXPECT_THAT(rows, HasSubstr("2027-01-11 ⟳ゴミを出す"));
    EXPECT_THAT(rows, HasSubstr("[X] "));
    EXPECT_EQ(m_todoman.files().size(), 2u);
    expectSettled();

    // todoman finishes the series in its own way.
    NextSecond();
    std::string ids;
    const QJsonArray listed =
        QJsonDocument::fromJson(m_todoman.todo({"--porcelain", "list"}).out).array();
    ASSERT_EQ(listed.size(), 1);
    ASSERT_EQ(m_todoman.todo({"done", QString::number(listed[0]["id"].toInt())}).exitCode, 0);
    todomanSync();
    quondaSync();
    // todoman 4.1 gives the next item of a series dated by a day alone a time of day, its
    // midnight, and Quonda shows the time it was given.
    EXPECT_EQ(Rows(q.open()), Lines{"  27/ 1/18  0: 0ゴミを出す"});
    EXPECT_EQ(Rows(q.done()), (Lines{Today() + " ゴミを出す", Today() + " ゴミを出す"}));
    expectSettled();
}

// The same task's due date changed on both sides a second apart, before either syncs: the later
// change wins on both, whichever side made it, and the date that lost stays in Quonda as an
// excluded copy (finished, for todoman).
TEST_P(TodomanSyncTest, TheLaterDateWinsOnBothSidesWhicheverMadeIt) {
    const QuondaUser& q = m_quonda;
    for (const char* text : {"todoman later", "Quonda later"})
        ASSERT_EQ(q.run({"add", q.list(), text, "--time", "2027/5/1 09:00:00"}).exitCode, 0);
    EXPECT_EQ(quondaSync().out.toStdString(), Synced(2, 0));
    linkTodoman();
    const auto quondaDate = [&](const QString& text) {
        q.edit([&](CQuondaDoc& doc) {
            for (int s = 0; s < doc.m_count; ++s)
                if (doc.ShownText(s) == text) doc.m_time[s] = CTime(Tokyo(2027, 5, 2));
        });
    };
    const auto todomanDate = [&](const QString& text) {
        ASSERT_EQ(m_todoman.todo({"edit", m_todoman.idOf(text), "--due", "2027-05-03"}).exitCode,
                  0);
    };
    NextSecond();
    quondaDate("todoman later");
    todomanDate("Quonda later");
    NextSecond();
    todomanDate("todoman later");
    quondaDate("Quonda later");

    todomanSync();
    const CliRun run = quondaSync();
    EXPECT_THAT(run.out.toStdString(), HasSubstr("排除リストに保存 2 件"));
    todomanSync();

    EXPECT_EQ(Rows(q.open()),
              (Lines{"  27/ 5/ 3      todoman later", "  27/ 5/ 2      Quonda later"}));
    std::vector<std::pair<std::string, qint64>> excluded;
    q.edit([&](CQuondaDoc& doc) {
        for (int s = 0; s < doc.m_count; ++s)
            if (doc.m_state[s] == TASK_EXCLUDED)
                excluded.emplace_back(doc.ShownText(s).toStdString(), doc.m_time[s].GetTime());
    });
    EXPECT_THAT(excluded, ::testing::UnorderedElementsAre(
                              std::pair<std::string, qint64>{"todoman later", Tokyo(2027, 5, 2)},
                              std::pair<std::string, qint64>{"Quonda later", Tokyo(2027, 5, 3)}));
    const auto tasks = m_todoman.files();
    int open = 0;
    for (auto [name, bytes] : tasks) {
        bytes.replace("\r\n", "\n");
        if (bytes.contains("\nSTATUS:NEEDS-ACTION\n")) {
            ++open;
            EXPECT_TRUE(bytes.contains(bytes.contains("SUMMARY:todoman later\n")
                                           ? "\nDUE;VALUE=DATE:20270503\n"
                                           : "\nDUE;VALUE=DATE:20270502\n"))
                << bytes.toStdString();
        }
    }
    EXPECT_EQ(open, 2);
    EXPECT_EQ(tasks.size(), 4u);
    expectSettled();
}

ON_EVERY_SERVER(TodomanSyncTest);

}  // namespace
