// The ledger at 10,000 tasks: a command (finish one task and save) with the ledger against the
// same document without it; reading a list with its ledger against reading it without; the
// ledger's file alone; re-attaching every task after another program rewrote the list; and the
// two forms the ledger's file could take, the whole file written at each save against the
// journal's two short appends. The command and the read again with one task in ten holding a
// text kept whole (an emoji the code page cannot hold).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "framework/codepage.h"
#include "no_ledger_doc.h"
#include "store/ledgerfile.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

constexpr int kTasks = 10000;

// A folder beside the build, so that fsync reaches a real disk rather than a memory file system.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QStringLiteral("ledger_bench-XXXXXX"));
    static const bool data = [] {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        return true;
    }();
    (void)data;
    return dir;
}

template <typename Doc>
std::unique_ptr<Doc> MakeTable(const QString& name, bool wholeTexts = false) {
    auto doc = std::make_unique<Doc>();
    for (int i = 0; i < kTasks; ++i) {
        const int s =
            AddTask(*doc, TaskOf(FormatString("task number %05d with some words", i),
                                 i % 10 == 9 ? TASK_DONE : TASK_OPEN, i % 3 == 0, i % 2,
                                 1700000000 + int64_t{i} * 3600, 1700000000 + int64_t{i} * 1800));
        if (wholeTexts && i % 10 == 0) {
            doc->m_wholeText[s] =
                QString::fromStdString(doc->m_text[s]) + QStringLiteral(" \u2615");
            doc->m_text[s] = AnsiFromQString(doc->m_wholeText[s]);
        }
    }
    const QString path = Folder().filePath(name);
    doc->OnSaveDocument(path);
    doc->SetPathName(path, false);
    return doc;
}

template <typename Doc>
void BM_FinishAndSave(benchmark::State& state) {
    auto doc = MakeTable<Doc>(QStringLiteral("command-%1.qndlst").arg(state.range(0)),
                              state.range(0) == 3);
    int slot = 0;
    for (auto _ : state) {
        doc->m_state[slot] = doc->m_state[slot] == TASK_OPEN ? TASK_DONE : TASK_OPEN;
        doc->m_doneTime[slot] = CTime(1750000000 + slot);
        benchmark::DoNotOptimize(doc->SaveToOwnFile());
        slot = (slot + 7) % kTasks;
    }
}
BENCHMARK_TEMPLATE(BM_FinishAndSave, CQuondaDoc)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FinishAndSave, NoLedgerDoc)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FinishAndSave, CQuondaDoc)->Arg(3)->Unit(benchmark::kMillisecond);

template <typename Doc>
void BM_Open(benchmark::State& state) {
    const QString path =
        MakeTable<Doc>(QStringLiteral("open-%1.qndlst").arg(state.range(0)), state.range(0) == 3)
            ->GetPathName();
    for (auto _ : state) {
        auto doc = std::make_unique<Doc>();
        benchmark::DoNotOptimize(doc->OnOpenDocument(path));
        if (state.range(0) != 2 && doc->LastAttachment() != LedgerAttach::Matched)
            state.SkipWithError("the ledger did not match");
    }
}
BENCHMARK_TEMPLATE(BM_Open, CQuondaDoc)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Open, NoLedgerDoc)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Open, CQuondaDoc)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ReadLedgerFileAlone(benchmark::State& state) {
    auto doc = MakeTable<CQuondaDoc>(QStringLiteral("read.qndlst"));
    const QString ledger = LedgerPathOf(doc->GetPathName());
    const ImageDigest digest = doc->TableDigest();
    for (auto _ : state) benchmark::DoNotOptimize(ReadLedgerFile(ledger, digest));
}
BENCHMARK(BM_ReadLedgerFileAlone)->Unit(benchmark::kMillisecond);

// Another program rewrote the list with every task moved by one place and every tenth edited:
// the read finds all 10,000 again by evidence and writes the ledger anew.
void BM_ReattachAfterOutsideRewrite(benchmark::State& state) {
    auto doc = MakeTable<CQuondaDoc>(QStringLiteral("outside.qndlst"));
    const QString path = doc->GetPathName();
    const QString ledger = LedgerPathOf(path);
    QFile::remove(ledger + QStringLiteral(".kept"));
    QFile::copy(ledger, ledger + QStringLiteral(".kept"));
    auto moved = std::make_unique<NoLedgerDoc>();
    for (int i = 0; i < kTasks; ++i) {
        const int from = (i + 1) % kTasks;
        Task t = TaskAt(*doc, from);
        if (i % 10 == 0) t.text += " (edited)";
        AddTask(*moved, t);
    }
    moved->OnSaveDocument(path);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(ledger);
        QFile::copy(ledger + QStringLiteral(".kept"), ledger);
        auto read = std::make_unique<CQuondaDoc>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(read->OnOpenDocument(path));
        if (read->LastAttachment() != LedgerAttach::Reattached)
            state.SkipWithError("not re-attached");
    }
}
BENCHMARK(BM_ReattachAfterOutsideRewrite)->Unit(benchmark::kMillisecond);

// The pairing alone, without the files.
void BM_PairByEvidence(benchmark::State& state) {
    std::vector<TaskPrint> before, after;
    for (int i = 0; i < kTasks; ++i) {
        const CString text = FormatString("task number %05d with some words", i);
        before.push_back(PrintOf(text, CTime(1700000000 + i * 3600), 0, 0, 0, CTime(0)));
    }
    for (int i = 0; i < kTasks; ++i) {
        TaskPrint p = before[size_t((i + 1) % kTasks)];
        if (i % 10 == 0) p.field[0] ^= 1;
        after.push_back(p);
    }
    for (auto _ : state) benchmark::DoNotOptimize(PairByEvidence(before, after, nullptr));
}
BENCHMARK(BM_PairByEvidence)->Unit(benchmark::kMillisecond);

// The two forms: the whole ledger at every save, or what one command changed, twice appended.
void BM_FormWholeFile(benchmark::State& state) {
    auto doc = MakeTable<CQuondaDoc>(QStringLiteral("whole.qndlst"));
    LedgerImage image;
    image.digest = doc->TableDigest();
    image.entries.assign(doc->m_ledger.data(), doc->m_ledger.data() + doc->m_count);
    const QString path = Folder().filePath(QStringLiteral("whole.state"));
    for (auto _ : state) WriteLedgerSnapshot(path, image);
}
BENCHMARK(BM_FormWholeFile)->Unit(benchmark::kMillisecond);

void BM_FormJournal(benchmark::State& state) {
    auto doc = MakeTable<CQuondaDoc>(QStringLiteral("journal.qndlst"));
    LedgerImage image;
    image.digest = doc->TableDigest();
    image.entries.assign(doc->m_ledger.data(), doc->m_ledger.data() + doc->m_count);
    const QString path = Folder().filePath(QStringLiteral("journal.state"));
    WriteLedgerSnapshot(path, image);
    LedgerIntent intent;
    intent.base = image.version;
    intent.result = image.digest;
    intent.count = kTasks;
    intent.changes.emplace_back(5, image.entries[5]);
    for (auto _ : state) {
        intent.nonce = TaskId::Random();
        AppendLedgerIntent(path, intent);
        AppendLedgerDone(path, intent.nonce);
    }
}
BENCHMARK(BM_FormJournal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
