// Saving and opening a full task file of 10,000 tasks with 30-byte texts, against writing the
// same bytes by hand with write, fsync, rename and a sync of the folder.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "framework/archive.h"
#include "save_by_hand.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

std::unique_ptr<CQuondaDoc> MakeTable() {
    return FullTable([](int i) {
        return NumberedTask(i, FormatString("task %05d, with a 30-byte text", i).substr(0, 30),
                            i % 3);
    });
}

// A folder beside the build, so that fsync reaches a real disk rather than a memory file system.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QStringLiteral("taskfile_bench-XXXXXX"));
    return dir;
}

void BM_SaveDocument(benchmark::State& state) {
    auto doc = MakeTable();
    const QString path = Folder().filePath(QStringLiteral("saved.qndlst"));
    for (auto _ : state) {
        if (!doc->OnSaveDocument(path)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * TableToBytes(*doc).size());
}

void BM_WriteFsyncRenameByHand(benchmark::State& state) {
    auto doc = MakeTable();
    const QByteArray bytes = TableToBytes(*doc);
    const QByteArray path = Folder().filePath(QStringLiteral("byhand.qndlst")).toLocal8Bit();
    const QByteArray folder = Folder().path().toLocal8Bit();
    for (auto _ : state) {
        if (!SaveByHand(bytes, path, folder)) state.SkipWithError("write by hand failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_OpenDocument(benchmark::State& state) {
    auto doc = MakeTable();
    const QString path = Folder().filePath(QStringLiteral("opened.qndlst"));
    if (!doc->OnSaveDocument(path)) state.SkipWithError("save failed");
    auto target = std::make_unique<CQuondaDoc>();
    for (auto _ : state) {
        if (!target->OnOpenDocument(path)) state.SkipWithError("open failed");
    }
    if (target->m_count != MAX_TASKS) state.SkipWithError("table not read whole");
}

// Reading without the file: the archive and the table alone.
void BM_LoadFromMemory(benchmark::State& state) {
    auto source = MakeTable();
    const QByteArray bytes = TableToBytes(*source);
    auto doc = std::make_unique<CQuondaDoc>();
    for (auto _ : state) {
        CArchive ar(bytes);
        doc->LoadContents(ar);
    }
}

}  // namespace

BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFsyncRenameByHand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromMemory)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
