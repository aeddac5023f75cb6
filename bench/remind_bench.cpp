// Planning the reminders of a full table of 10,000 tasks, as the window does after every
// change: when each open task comes due, what is due now and when the next one comes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "remind/reminderplan.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kDay = 86400;

// Item times an hour apart over 417 days, every other task showing only its date.
std::unique_ptr<CQuondaDoc> HourlyTable() {
    return FullTable(
        [](int i) { return NumberedTask(i, FormatString("task %05d", i), TASK_OPEN); });
}

// The worst for the date-only tasks: each on a day of its own, 27 years of them, the latest
// first, so that every task to come is nearer than those before it and none can be passed over.
std::unique_ptr<CQuondaDoc> DailyTableLatestFirst() {
    return FullTable([](int i) {
        Task task = NumberedTask(i, FormatString("task %05d", i), TASK_OPEN);
        task.time = CTime(1700000000 + int64_t{MAX_TASKS - 1 - i} * kDay);
        task.showTime = 0;
        return task;
    });
}

void Plan(benchmark::State& state, const CQuondaDoc& doc, const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
    // Half way through the table: the earlier half told, one day of it due, the rest to come.
    const int64_t now = doc.m_time[doc.m_count / 2].GetTime();
    ReminderMemory memory;
    memory.remindedUpTo = now - kDay;
    for (auto _ : state) {
        ReminderPlan plan = PlanReminders(doc, ReminderSettings(), memory, now);
        benchmark::DoNotOptimize(plan);
    }
}

void BM_PlanHourlyTokyo(benchmark::State& state) {
    auto doc = HourlyTable();
    Plan(state, *doc, "Asia/Tokyo");
}

void BM_PlanHourlyBerlin(benchmark::State& state) {
    auto doc = HourlyTable();
    Plan(state, *doc, "Europe/Berlin");
}

void BM_PlanEachOnItsOwnDayLatestFirstBerlin(benchmark::State& state) {
    auto doc = DailyTableLatestFirst();
    Plan(state, *doc, "Europe/Berlin");
}

}  // namespace

BENCHMARK(BM_PlanHourlyTokyo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanHourlyBerlin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanEachOnItsOwnDayLatestFirstBerlin)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
