// Building the rows of a full table of 10,000 tasks, as every change on the board does; and
// making every row's text as well, as the command-line list does (the board makes only the
// texts it draws).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "store/quondadoc.h"
#include "support/task_table.h"
#include "tasks/listbuilder.h"

namespace {

std::unique_ptr<CQuondaDoc> MakeTable(bool halfDone) {
    return FullTable([halfDone](int i) {
        // Code page 932 texts: "牛乳を買う" and "電話する" among plain ones and a separator.
        static const char* const words[] = {"\x8B\x8D\x93\xFB\x82\xF0\x94\x83\x82\xA4", "report",
                                            "meeting with bread", "-section",
                                            "\x93\x64\x98\x62\x82\xB7\x82\xE9"};
        return NumberedTask(i, FormatString("%s task number %05d", words[i % 5], i),
                            (halfDone && i % 2) ? TASK_DONE : TASK_OPEN);
    });
}

void Run(benchmark::State& state, const CQuondaDoc& doc, const FilterSettings& filters) {
    for (auto _ : state) {
        ListRows rows = BuildListRows(doc, filters);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_AllOpenEveryText(benchmark::State& state) {
    auto doc = MakeTable(false);
    for (auto _ : state) {
        ListRows rows = BuildListRows(*doc, FilterSettings{});
        size_t bytes = 0;
        for (size_t r = 0; r < rows.open.Size(); ++r) bytes += rows.open.Text(r).size();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_AllOpen(benchmark::State& state) {
    auto doc = MakeTable(false);
    Run(state, *doc, FilterSettings{});
}

void BM_HalfOpenHalfDone(benchmark::State& state) {
    auto doc = MakeTable(true);
    Run(state, *doc, FilterSettings{});
}

void BM_SixFiltersTwoMatching(benchmark::State& state) {
    auto doc = MakeTable(true);
    FilterSettings filters;
    const char* texts[] = {"absent1", "absent2", "\x8B\x8D\x93\xFB", "absent3", "bread", "absent4"};
    for (int k = 0; k < FILTER_COUNT; ++k) filters[k] = {true, texts[k]};
    Run(state, *doc, filters);
}

}  // namespace

BENCHMARK(BM_AllOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllOpenEveryText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfOpenHalfDone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixFiltersTwoMatching)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
