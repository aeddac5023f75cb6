/*
 * Checks how the excluded tasks of a document become the text rows of a list. Each test fills task
 * slots through Add or SetTask and compares the full result of BuildExcludedRows, so wording,
 * padding and order all count. Rows follow slot order here; nothing is sorted by date. The fixed
 * time zone must be in force while the rows are built, because they show local times.
 */
#include "dialogs/excludedrows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Local times in Asia/Tokyo.
constexpr int64_t k20240105_0907 = 1704413220;
constexpr int64_t k20241231_1200 = 1735614000;

class ExcludedRows : public ::testing::Test {
protected:
    // Every task was finished on another day than its item date, which alone heads the row.
    void Add(const CString& text, int state, int showTime, int64_t time, int mark = 0) {
        AddTask(*doc, {text, state, mark, showTime, time, k20241231_1200});
    }

    // Declared before the document, so the zone is set first and outlives it.
    ScopedTimeZone tz{"Asia/Tokyo"};
    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
};

TEST_F(ExcludedRows, HeadEachTextWithItsDateInSlotOrder) {
    Add("Buy milk", TASK_EXCLUDED, 1, k20240105_0907);
    Add("Buy milk", TASK_EXCLUDED, 0, k20240105_0907);
    // A showTime of 7 prints the time just as 1 does, while 0 leaves blanks of the same width; the
    // mark of 1 adds nothing to the row.
    Add("-starred", TASK_EXCLUDED, 7, k20240105_0907, 1);
    // A time of -1 still gets a row, with zeros for the date and -1 for hour and minute.
    Add("never shown", TASK_EXCLUDED, 1, -1);
    EXPECT_THAT(BuildExcludedRows(*doc),
                ElementsAre("24/ 1/ 5  9: 7Buy milk", "24/ 1/ 5       Buy milk",
                            "24/ 1/ 5  9: 7-starred", " 0/ 0/ 0 -1:-1never shown"));
}

TEST_F(ExcludedRows, ListOnlyExcludedTasksWithText) {
    Add("open", TASK_OPEN, 0, k20240105_0907);
    Add("done", TASK_DONE, 0, k20240105_0907);
    Add("", TASK_EXCLUDED, 1, k20240105_0907);
    // State 3 is none of the three known states, and such a task must not be listed as excluded.
    Add("from a file", 3, 0, k20240105_0907);
    EXPECT_THAT(BuildExcludedRows(*doc), IsEmpty());
    Add("kept", TASK_EXCLUDED, 0, k20240105_0907);
    EXPECT_THAT(BuildExcludedRows(*doc), ElementsAre("24/ 1/ 5       kept"));
}

TEST_F(ExcludedRows, IgnoreSlotsPastTheCount) {
    Add("counted", TASK_EXCLUDED, 0, k20240105_0907);
    // Slot 1 holds an excluded text but lies beyond the one counted task, so a scan over filled
    // slots instead of the count would list it.
    SetTask(*doc, 1, {"stale", TASK_EXCLUDED});
    EXPECT_THAT(BuildExcludedRows(*doc), ElementsAre("24/ 1/ 5       counted"));
}

}  // namespace
