// The client's own work in a first sync and a link at 10,000 tasks, apart from the server and the
// network: reading a calendar-query's answer (as Radicale writes it), reading its VTODOs, and the
// merge against an empty list (the first sync) and against a list that holds the same tasks with
// no state (a link). bench/sync/figures.py times the whole process against the server's floor.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QUrl>

#include "sync/davxml.h"
#include "sync/merge.h"
#include "sync/syncplan.h"

namespace {

constexpr int kTasks = 10000;

const QUrl& Collection() {
    static const QUrl url(QStringLiteral("http://127.0.0.1:5232/alice/bench/"));
    return url;
}

// As another client writes them: every tenth finished, every third date-only, texts in
// Japanese.
QByteArray Object(int i) {
    const QByteArray month = QByteArray::number(1 + i % 12).rightJustified(2, '0');
    const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0');
    const QByteArray hour = QByteArray::number(i % 24).rightJustified(2, '0');
    const QByteArray due = i % 3 == 0 ? "DUE;VALUE=DATE:2025" + month + day
                                      : "DUE:2025" + month + day + "T" + hour + "0000";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nDTSTAMP:"
           "20250101T000000Z\r\n" +
           due + "\r\nSTATUS:" + (i % 10 == 0 ? "COMPLETED" : "NEEDS-ACTION") +
           "\r\nSUMMARY:" + QStringLiteral("タスク %1 の内容").arg(i).toUtf8() + "\r\nUID:bench-" +
           QByteArray::number(i) + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

const QByteArray& Answer() {
    static const QByteArray body = [] {
        QByteArray out =
            "<?xml version='1.0' encoding='utf-8'?>\n<multistatus xmlns=\"DAV:\" "
            "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">";
        for (int i = 0; i < kTasks; ++i) {
            QByteArray data = Object(i);
            data.replace("\r\n", "\n");  // as the XML carries it
            out += "<response><href>/alice/bench/" + QByteArray::number(i) +
                   ".ics</href><propstat><prop><getetag>\"" + QByteArray::number(qHash(data), 16) +
                   "\"</getetag><C:calendar-data>" + data +
                   "</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>"
                   "</response>";
        }
        return out + "</multistatus>";
    }();
    return body;
}

QList<DavItem> Items() {
    QString why;
    const std::optional<DavXml::Multistatus> status =
        DavXml::ParseMultistatus(Answer(), Collection(), &why);
    QList<DavItem> items;
    for (const DavXml::Response& r : status->responses)
        items << DavItem{r.href, r.etag, r.calendarData};
    return items;
}

MergeInput InputOf(const ServerSnapshot& snapshot, std::vector<Task> local) {
    MergeInput in;
    in.local = std::move(local);
    for (const auto& [href, known] : snapshot.items) in.remote.push_back(known.item);
    in.now = CTime(1767225600);
    in.localWritten = in.now;
    int uid = 0;
    in.newUid = [&uid] { return "new-" + QByteArray::number(++uid); };
    return in;
}

void BM_ReadAnswer(benchmark::State& state) {
    const QByteArray& body = Answer();
    for (auto _ : state) {
        QString why;
        benchmark::DoNotOptimize(DavXml::ParseMultistatus(body, Collection(), &why));
    }
}
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMillisecond);

void BM_ReadTasks(benchmark::State& state) {
    const QList<DavItem> items = Items();
    for (auto _ : state) {
        ServerSnapshot snapshot;
        TakeBodies(snapshot, items, {}, Answered::Everything, CTime(1767225600));
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_ReadTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeFirstSync(benchmark::State& state) {
    ServerSnapshot snapshot;
    TakeBodies(snapshot, Items(), {}, Answered::Everything, CTime(1767225600));
    for (auto _ : state) benchmark::DoNotOptimize(MergeSync(InputOf(snapshot, {})));
}
BENCHMARK(BM_MergeFirstSync)->Unit(benchmark::kMillisecond);

void BM_MergeLink(benchmark::State& state) {
    ServerSnapshot snapshot;
    TakeBodies(snapshot, Items(), {}, Answered::Everything, CTime(1767225600));
    const std::vector<Task> same = MergeSync(InputOf(snapshot, {})).table;
    for (auto _ : state) {
        const MergeResult merged = MergeSync(InputOf(snapshot, same));
        if (!merged.writes.empty()) state.SkipWithError("the link writes");
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeLink)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
