/*
 * Checks the text rows built for excluded tasks: which slots give a row, in what order, and how
 * the date heads the text. Tasks go in through AddTask, and BuildExcludedRows is compared with
 * whole strings, so column padding counts too.
 */
#include "tasks/excludedrows.h"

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
    ScopedTimeZone tz{"Asia/Tokyo"};
    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
};

TEST_F(ExcludedRows, HeadEachTextWithItsDateInSlotOrder) {
    // Finished on another day: the item date alone heads the row.
    AddTask(*doc, TaskOf("Buy milk", TASK_EXCLUDED, 0, 1, k20240105_0907, k20241231_1200));
    // With showTime 0, blanks take the place of the hour and minute. The equal text above is not
    // merged with this one.
    AddTask(*doc, TaskOf("Buy milk", TASK_EXCLUDED, 0, 0, k20240105_0907, k20241231_1200));
    // A showTime of 7 counts as set, like 1, and neither the mark nor the leading minus changes
    // the row.
    AddTask(*doc, TaskOf("-starred", TASK_EXCLUDED, 1, 7, k20240105_0907, k20241231_1200));
    AddTask(*doc, TaskOf("never shown", TASK_EXCLUDED, 0, 1, -1, k20241231_1200));
    EXPECT_THAT(BuildExcludedRows(*doc),
                ElementsAre("24/ 1/ 5  9: 7Buy milk", "24/ 1/ 5       Buy milk",
                            "24/ 1/ 5  9: 7-starred", " 0/ 0/ 0 -1:-1never shown"));
}

TEST_F(ExcludedRows, ListOnlyExcludedTasksWithText) {
    AddTask(*doc, TaskOf("open", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf("done", TASK_DONE, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf("", TASK_EXCLUDED, 0, 1, k20240105_0907));
    // State 3 is a value the table can hold, yet it gives no row.
    AddTask(*doc, TaskOf("from a file", 3, 0, 0, k20240105_0907));
    EXPECT_THAT(BuildExcludedRows(*doc), IsEmpty());
    AddTask(*doc, TaskOf("kept", TASK_EXCLUDED, 0, 0, k20240105_0907));
    EXPECT_THAT(BuildExcludedRows(*doc), ElementsAre("24/ 1/ 5       kept"));
}

TEST_F(ExcludedRows, IgnoreSlotsPastTheCount) {
    AddTask(*doc, TaskOf("counted", TASK_EXCLUDED, 0, 0, k20240105_0907));
    // SetTask leaves m_count at 1, so this excluded task lies beyond the table's end.
    SetTask(*doc, 1, TaskOf("stale", TASK_EXCLUDED));
    EXPECT_THAT(BuildExcludedRows(*doc), ElementsAre("24/ 1/ 5       counted"));
}

}  // namespace
