// The board's commands as changes of the task table, and the rules for its move buttons.
#include "tasks/boardcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kNow = 1735606800;  // 2024-12-31 10:00 in Tokyo

class BoardCommands : public ::testing::Test {
protected:
    BoardCommands() {
        AddTask(*doc, TaskOf("A", TASK_OPEN, 1, 1, 100, 200));
        AddTask(*doc, TaskOf("B", TASK_DONE, 0, 0, 300, 400));
        AddTask(*doc, TaskOf("C", TASK_EXCLUDED, 1, 0, 500, 600));
    }

    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
};

TEST_F(BoardCommands, AddWritesTheNextSlotAsAnOpenTaskAndLeavesItsFinishTime) {
    // Slot 3 still holds a finished task of a longer table loaded earlier.
    SetTask(*doc, 3, TaskOf("old", TASK_DONE, 1, 1, 700, 800));
    ASSERT_TRUE(CanAddItem(*doc));
    const Task fresh = ProposedTask(CTime(kNow));
    EXPECT_EQ(fresh.time.GetTime(), kNow);
    EXPECT_EQ(fresh.text, "");
    EXPECT_EQ(fresh.showTime, 0);
    EXPECT_EQ(fresh.mark, 0);

    AddItem(*doc, {"new", CTime(kNow), 1, 0});
    EXPECT_EQ(doc->m_count, 4);
    EXPECT_EQ(TaskAt(*doc, 3), (TaskOf("new", TASK_OPEN, 0, 1, kNow, 800)));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(BoardCommands, TheTableTakesNoTaskBeyondItsLastSlot) {
    doc->m_count = MAX_TASKS - 1;
    EXPECT_TRUE(CanAddItem(*doc));
    AddItem(*doc, ProposedTask(CTime(kNow)));
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_FALSE(CanAddItem(*doc));
}

TEST_F(BoardCommands, StateChangesKeepTheFinishTimeExceptFinish) {
    FinishItem(*doc, 0, CTime(kNow));
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf("A", TASK_DONE, 1, 1, 100, kNow)));
    RestoreItem(*doc, 0);
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf("A", TASK_OPEN, 1, 1, 100, kNow)));
    ExcludeItem(*doc, 1, CTime(kNow + 60));
    EXPECT_EQ(TaskAt(*doc, 1), (TaskOf("B", TASK_EXCLUDED, 0, 0, 300, 400)));
    EXPECT_EQ(doc->m_count, 3);
}

// An open task taken out of the lists at once (a mistyped one) counts as finished then: brought
// back from the excluded list it stands under that day, not under a finish time it never had.
TEST_F(BoardCommands, ExcludingAnOpenTaskFinishesItNow) {
    ExcludeItem(*doc, 0, CTime(kNow));
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf("A", TASK_EXCLUDED, 1, 1, 100, kNow)));
    EXPECT_TRUE(doc->IsModified());
}

// After a command on a task the keyboard stays on the task after it, or on the last row when
// it was the last; the rows follow slot order and may skip slots.
TEST(KeyboardRowAfter, TheTaskAfterTheOneActedOnOrTheLastRow) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        int slot;
        int row;
    };
    const Case cases[] = {
        {"the first task finished: the new first row", {2, 5, 7}, 0, 0},
        {"a middle task gone: the row it stood on", {0, 5, 7}, 2, 1},
        {"a task that stays (an edit): the one after it", {0, 2, 5}, 2, 2},
        {"the last task gone: the new last row", {0, 2}, 5, 1},
        {"the last task that stays: itself", {0, 2, 5}, 5, 2},
        {"the list emptied", {}, 3, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardRowAfter(c.rows, c.slot), c.row) << c.name;
    }
}

TEST_F(BoardCommands, EditReopensAndStampsBeforeTheEditorAndWritesOnlyWhatItConfirms) {
    const Task shown = BeginEditItem(*doc, 1, CTime(kNow));
    EXPECT_EQ(shown.text, "B");
    EXPECT_EQ(shown.time.GetTime(), 300);
    EXPECT_EQ(shown.showTime, 0);
    EXPECT_EQ(shown.mark, 0);
    // A cancelled editor stops here.
    EXPECT_EQ(TaskAt(*doc, 1), (TaskOf("B", TASK_OPEN, 0, 0, 300, kNow)));

    EndEditItem(*doc, 1, {"B2", CTime(999), 1, 1});
    EXPECT_EQ(TaskAt(*doc, 1), (TaskOf("B2", TASK_OPEN, 1, 1, 999, kNow)));
}

// Unticking 期限 alone changes no field of the file, yet it is a change: a step to take back,
// and a change of the item time for the other writers.
TEST_F(BoardCommands, AnEditThatOnlyMakesTheDateUndueIsAStepAndAChangeOfTheTime) {
    ScopedHooks hooks;
    hooks.SetNow(kNow);
    doc->NoteChanges();
    ASSERT_TRUE(doc->IsDueDate(0));
    Task current;
    TableStep step = BeginEditItemStep(*doc, 0, CTime(kNow), current);
    hooks.SetNow(kNow + 60);
    current.ledger.due = false;
    EndEditItemStep(*doc, step, current);
    EXPECT_FALSE(doc->IsDueDate(0));
    EXPECT_EQ(doc->m_time[0].GetTime(), 100);
    EXPECT_EQ(doc->m_ledger[0].ChangedAt(TaskField::Time), kNow + 60);
    EXPECT_EQ(doc->m_ledger[0].ChangedAt(TaskField::Text), kNow);

    // Already open and stamped, the task differs from before the edit in its due flag alone.
    Task again;
    TableStep onlyDue = BeginEditItemStep(*doc, 0, CTime(kNow), again);
    again.ledger.due = true;
    EndEditItemStep(*doc, onlyDue, again);
    EXPECT_TRUE(onlyDue.ChangesAnything());
    onlyDue.PutBack(*doc);
    EXPECT_FALSE(doc->IsDueDate(0));
    step.PutBack(*doc);
    EXPECT_TRUE(doc->IsDueDate(0));
}

TEST_F(BoardCommands, SwapMovesFiveFieldsAndLeavesEachSlotItsFinishTime) {
    SwapTasks(*doc, 0, 2);
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf("C", TASK_EXCLUDED, 1, 0, 500, 200)));
    EXPECT_EQ(TaskAt(*doc, 2), (TaskOf("A", TASK_OPEN, 1, 1, 100, 600)));
    EXPECT_EQ(TaskAt(*doc, 1), (TaskOf("B", TASK_DONE, 0, 0, 300, 400)));
    EXPECT_EQ(doc->m_count, 3);
    EXPECT_TRUE(doc->IsModified());
}

TEST(BoardRows, ARowOutsideTheListHasNoSlot) {
    const int rows[] = {4, 7, 9};
    EXPECT_EQ(SlotOfRow(rows, 3, 0), 4);
    EXPECT_EQ(SlotOfRow(rows, 3, 2), 9);
    EXPECT_EQ(SlotOfRow(rows, 3, -1), -1);
    EXPECT_EQ(SlotOfRow(rows, 3, 3), -1);
    EXPECT_EQ(SlotOfRow(rows, 0, 0), -1);
}

// A move exchanges the slots of two neighbouring rows, whatever lies between them, and keeps
// the moved task selected unless it reached the end of the list.
TEST(BoardRows, MovesPlanTheirSlotsAndTheRowToSelect) {
    const int rows[] = {0, 2, 5, 6};  // slots 1, 3 and 4 are not shown
    struct Case {
        bool up;
        int row;
        std::optional<ItemMove> expected;
    };
    const Case cases[] = {
        {true, -1, std::nullopt},      {true, 0, std::nullopt},
        {true, 1, ItemMove{0, 2, -1}}, {true, 2, ItemMove{2, 5, 1}},
        {true, 3, ItemMove{5, 6, 2}},  {true, 4, std::nullopt},
        {false, -1, std::nullopt},     {false, 0, ItemMove{0, 2, 1}},
        {false, 1, ItemMove{2, 5, 2}}, {false, 2, ItemMove{5, 6, -1}},
        {false, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto move = c.up ? PlanMoveUp(rows, 4, c.row) : PlanMoveDown(rows, 4, c.row);
        ASSERT_EQ(move.has_value(), c.expected.has_value()) << c.up << " " << c.row;
        if (!move) continue;
        EXPECT_EQ(move->a, c.expected->a) << c.up << " " << c.row;
        EXPECT_EQ(move->b, c.expected->b) << c.up << " " << c.row;
        EXPECT_EQ(move->reselect, c.expected->reselect) << c.up << " " << c.row;
    }
}

TEST(BoardRows, MoveButtonsFollowThePositionAndAnyTickedFilter) {
    struct Case {
        int row, count;
        bool filtered, up, down;
    };
    const Case cases[] = {
        {0, 3, false, false, true},  {1, 3, false, true, true},  {2, 3, false, true, false},
        {0, 1, false, false, false}, {1, 3, true, false, false}, {0, 3, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanMoveUp(c.row, c.count, c.filtered), c.up) << c.row << "/" << c.count;
        EXPECT_EQ(CanMoveDown(c.row, c.count, c.filtered), c.down) << c.row << "/" << c.count;
    }
}

}  // namespace
