// The heap an open takes at its peak, against the size of the file: a file with one huge 16-bit
// text (ASCII, kana, or characters the code page cannot hold), one huge 8-bit text, and a full
// table of short texts. Every allocation
// of the process is counted by the malloc family defined below, so the figures include Qt, the
// converter and the table that receives the tasks. Reported as counters: peak_per_file_byte and
// peak_MB (the largest of all iterations).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

// Usable bytes of the blocks now allocated. Atomic, since several threads may allocate at once.
std::atomic<long long> g_live{0};
// The highest g_live seen since MeasureOpen last reset it.
std::atomic<long long> g_peak{0};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Set only when the functions below are compiled in, so that MeasureOpen can skip instead of
// reporting zeros.
#define QUONDA_COUNTS_ALLOCATIONS 1

extern "C" {
// glibc's own entry points. The replacements must call these, as calling malloc from malloc would
// recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// Adds the usable size, not the requested one, because free can look up only the usable size and
// the two must cancel out.
void* Counted(void* block) {
    if (block != nullptr) {
        const long long live = g_live += static_cast<long long>(malloc_usable_size(block));
        long long peak = g_peak.load();
        // A failed exchange reloads peak, so the loop ends once this total is stored or another
        // thread has stored one at least as high.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return block;
}

void Uncount(void* block) {
    if (block != nullptr) g_live -= static_cast<long long>(malloc_usable_size(block));
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    return Counted(__libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
    return Counted(__libc_calloc(count, size));
}
void* realloc(void* block, size_t size) {
    // Read before the call, since the old block may be gone after it.
    const long long before =
        block != nullptr ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block allocated, so it stays counted. Growing a block from
    // 24 to 40 usable bytes takes off 24 and adds 40.
    if (moved != nullptr || size == 0) g_live -= before;
    return Counted(moved);
}
void* memalign(size_t alignment, size_t size) {
    return Counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(size_t alignment, size_t size) {
    return Counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}
void free(void* block) {
    // Must come before the release: the size of a freed block can't be read.
    Uncount(block);
    __libc_free(block);
}
}  // extern "C"
#endif

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// A file of one task whose text is written with the given length prefix and bytes.
QString WriteOneTextFile(const char* name, const QByteArray& prefixAndText) {
    QByteArray bytes = QByteArray::fromHex("01000000") + prefixAndText;
    // fromHex skips the spaces, which only group the digits.
    bytes += QByteArray::fromHex("0A00008000F1536500000000 01000000 00000000 00000000");
    bytes += QByteArray::fromHex("0A0000800000000000000000");
    const QString path = Folder().filePath(QString::fromLatin1(name));
    QFile file(path);
    // A short write also gives the null path, which MeasureOpen reports as an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
QByteArray LengthLE32(uint32_t n) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
    return bytes;
}

// Two bytes for each unit make 16 MiB of wide text; the narrow file holds twice as many one-byte
// characters, so both texts are the same size.
constexpr uint32_t kUnits = 8 * 1024 * 1024;

QString WideTextFile(const char* name, char16_t unit, uint32_t units = kUnits) {
    QByteArray text(2 * static_cast<qsizetype>(units), '\0');
    for (uint32_t i = 0; i < units; ++i) {
        // Low byte first: U+3042 is stored as 42 30. The length prefix counts units, not bytes.
        text[2 * i] = static_cast<char>(unit & 0xFF);
        text[2 * i + 1] = static_cast<char>(unit >> 8);
    }
    return WriteOneTextFile(name,
                            QByteArray::fromHex("FF FEFF FF FFFF") + LengthLE32(units) + text);
}

QString NarrowTextFile() {
    return WriteOneTextFile(
        "narrow.qndlst",
        QByteArray::fromHex("FF FFFF") + LengthLE32(2 * kUnits) + QByteArray(2 * kUnits, 'n'));
}

QString FullTableFile() {
    auto doc = std::make_unique<CQuondaDoc>();
    for (int i = 0; i < MAX_TASKS; ++i) {
        // The formatted text has 31 characters, so substr drops the last one to leave 30.
        AddTask(*doc, TaskOf(FormatString("task %05d, with a 30-byte text", i).substr(0, 30), i % 3,
                             i % 2, 1, 1700000000 + int64_t{i} * 3600, 0));
    }
    const QString path = Folder().filePath(QStringLiteral("table.qndlst"));
    return doc->OnSaveDocument(path) ? path : QString();
}

void MeasureOpen(benchmark::State& state, const QString& path) {
#ifndef QUONDA_COUNTS_ALLOCATIONS
    state.SkipWithError("allocations are not counted under the sanitizers");
    return;
#endif
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    const double fileSize = static_cast<double>(QFile(path).size());
    long long worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Built untimed and before the baseline is read, so what its construction allocates is not
        // part of the figure.
        auto doc = std::make_unique<CQuondaDoc>();
        const long long before = g_live.load();
        // Without this reset, a higher peak from an earlier iteration or benchmark would be
        // reported here.
        g_peak = before;
        state.ResumeTiming();
        if (!doc->OnOpenDocument(path)) state.SkipWithError("open failed");
        // Only the rise above the baseline counts: 100 MB before and a peak of 148 MB give 48 MB.
        worst = std::max(worst, g_peak.load() - before);
    }
    state.counters["peak_per_file_byte"] = static_cast<double>(worst) / fileSize;
    state.counters["peak_MB"] = static_cast<double>(worst) / 1e6;
    state.counters["file_MB"] = fileSize / 1e6;
}

void BM_OpenWideAsciiText(benchmark::State& state) {
    // Static, so the file is written once even if the library calls this function again.
    static const QString path = WideTextFile("wide-ascii.qndlst", u'w');
    MeasureOpen(state, path);
}

void BM_OpenWideKanaText(benchmark::State& state) {
    static const QString path = WideTextFile("wide-kana.qndlst", u'あ');
    MeasureOpen(state, path);
}

// Hangul, which the code page cannot hold: every character takes the converter's error path.
void BM_OpenWideUnrepresentableText(benchmark::State& state) {
    // An eighth of the units, 1,048,576, which makes 2 MiB of text.
    static const QString path = WideTextFile("wide-hangul.qndlst", u'가', kUnits / 8);
    MeasureOpen(state, path);
}

void BM_OpenNarrowText(benchmark::State& state) {
    static const QString path = NarrowTextFile();
    MeasureOpen(state, path);
}

void BM_OpenFullTable(benchmark::State& state) {
    static const QString path = FullTableFile();
    MeasureOpen(state, path);
}

}  // namespace

// Fixed counts keep the library from choosing its own number of these large opens.
BENCHMARK(BM_OpenWideAsciiText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWideKanaText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWideUnrepresentableText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenNarrowText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenFullTable)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
