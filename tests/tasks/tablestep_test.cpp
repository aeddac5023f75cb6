// Every command's undo step, on random tables and selections: put back, the table is the one
// before the command byte for byte (slots above the count included); made again, the one after.
#include "tasks/tablestep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"

namespace {

constexpr int64_t kNow = 1735606800;  // 2024-12-31 10:00 in Tokyo

// Every slot's bytes, not only those the file holds: an undone add must leave the slot it used
// as it was, since a later add keeps that slot's finish time.
std::vector<Task> AllSlots(const CQuondaDoc& doc) {
    std::vector<Task> touched;
    for (int s = 0; s < MAX_TASKS; ++s) {
        // The slots looked at depend on the count: a table of 10 gives 18. A paste adds at most 5
        // tasks, so the slots one command used above the old count are still compared once it is
        // put back. Snapshots taken at different counts differ in length and are never equal.
        if (s >= doc.m_count + 8) break;
        touched.push_back(TaskAt(doc, s));
    }
    return touched;
}

// The file's bytes show what a save would write, the tasks show the leftovers above the count as
// well; a step has to bring back both.
struct Snapshot {
    QByteArray file;
    std::vector<Task> touched;
    bool operator==(const Snapshot& other) const {
        return file == other.file && touched == other.touched;
    }
};

Snapshot Take(CQuondaDoc& doc) {
    return {TableToBytes(doc), AllSlots(doc)};
}

std::unique_ptr<CQuondaDoc> RandomTable(std::mt19937& rng, int count) {
    auto doc = std::make_unique<CQuondaDoc>();
    std::uniform_int_distribution<int> state(0, 2), flag(0, 1), letter('a', 'z');
    std::uniform_int_distribution<int64_t> time(0, 4102444800);
    // A few slots above the count hold tasks of a longer table read earlier.
    for (int s = 0; s < std::min(count + 4, MAX_TASKS); ++s) {
        // One letter, either once or 21 times, so a text is never empty and steps meet both short
        // and longer ones.
        std::string text(static_cast<size_t>(flag(rng) * 20 + 1), static_cast<char>(letter(rng)));
        SetTask(*doc, s, TaskOf(text, state(rng), flag(rng), flag(rng), time(rng), time(rng)));
    }
    // Set after the filling, so that up to four filled slots lie above the count as leftovers. A
    // full table has none, since the loop stops at MAX_TASKS.
    doc->m_count = count;
    return doc;
}

// A slot of the table in state, or -1 when none is.
int RandomSlotIn(const CQuondaDoc& doc, int state, std::mt19937& rng) {
    std::vector<int> touched;
    for (int s = 0; s < doc.m_count; ++s) {
        if (doc.m_state[s] == state) touched.push_back(s);
    }
    // Must come before the draw: with no slot found, size() - 1 would wrap round to a huge upper
    // bound and the index would leave the vector.
    if (touched.empty()) return -1;
    return touched[std::uniform_int_distribution<size_t>(0, touched.size() - 1)(rng)];
}

struct Command {
    const char* name;
    // Runs the command on doc and returns its step; nothing when the table offers it no task.
    std::function<std::optional<TableStep>(CQuondaDoc&, std::mt19937&)> run;
};

// Built on the first call and shared by the tests. The commands keep nothing between runs; all
// they work on comes in as the table and the random source.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"add",
         [](CQuondaDoc& d, std::mt19937&) -> std::optional<TableStep> {
             if (!CanAddItem(d)) return std::nullopt;
             return AddItemStep(d, {"new", CTime(kNow), 1, 1});
         }},
        {"finish",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_OPEN, rng);
             if (s < 0) return std::nullopt;
             return FinishItemStep(d, s, CTime(kNow));
         }},
        {"exclude",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_DONE, rng);
             if (s < 0) return std::nullopt;
             return ExcludeItemStep(d, s, CTime(kNow));
         }},
        {"exclude an open task",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             // The same call as in the entry above, from the other starting state, so its step has
             // to give back an open task rather than a done one.
             const int s = RandomSlotIn(d, TASK_OPEN, rng);
             if (s < 0) return std::nullopt;
             return ExcludeItemStep(d, s, CTime(kNow));
         }},
        {"restore",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_DONE, rng);
             if (s < 0) return std::nullopt;
             return RestoreItemStep(d, s);
         }},
        {"bring back",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_EXCLUDED, rng);
             if (s < 0) return std::nullopt;
             return BringBackItemStep(d, s);
         }},
        {"move",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int a = RandomSlotIn(d, TASK_OPEN, rng);
             const int b = RandomSlotIn(d, TASK_OPEN, rng);
             // Only a needs the test for -1: when it found an open task, the draw for b finds one
             // too. Equal slots would be no move, so a table with a single open task is always
             // passed over.
             if (a < 0 || a == b) return std::nullopt;
             return MoveTaskStep(d, a, b);
         }},
        {"edit confirmed",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_OPEN, rng);
             if (s < 0) return std::nullopt;
             Task current;
             // An edit is one step over two calls: this one starts it and fills current with the
             // task to edit, EndEditItemStep completes it. The step is returned only after both,
             // so the snapshot taken afterwards shows the finished edit.
             TableStep step = BeginEditItemStep(d, s, CTime(kNow), current);
             current.text += "!";
             current.mark = !current.mark;
             EndEditItemStep(d, step, current);
             return step;
         }},
        {"edit cancelled",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             const int s = RandomSlotIn(d, TASK_DONE, rng);
             if (s < 0) return std::nullopt;
             Task current;
             TableStep step = BeginEditItemStep(d, s, CTime(kNow), current);
             // No task given means the edit was cancelled. The step is returned all the same, so
             // undo and redo are tried on it like on any other.
             EndEditItemStep(d, step, std::nullopt);
             return step;
         }},
        {"paste",
         [](CQuondaDoc& d, std::mt19937& rng) -> std::optional<TableStep> {
             std::vector<Task> tasks(std::uniform_int_distribution<size_t>(1, 5)(rng));
             for (Task& t : tasks) t = {"pasted", CTime(5), 0, 1, TASK_DONE, CTime(kNow)};
             // Returns a step even when the table is full and nothing was added, so that step too
             // has to put back and make again correctly.
             return PasteTasksStep(d, tasks).step;
         }},
    };
    return commands;
}

TEST(UndoSteps, EachCommandPutBackAndMadeAgainOnRandomTables) {
    // A fixed seed, so a round that fails comes back the next time the same build runs.
    std::mt19937 rng(20241231);
    for (const Command& command : Commands()) {
        int ran = 0;
        for (int round = 0; round < 60; ++round) {
            // Now and then a full table, where add and paste find no room.
            const int count =
                round % 15 == 14 ? MAX_TASKS : std::uniform_int_distribution<int>(0, 30)(rng);
            auto doc = RandomTable(rng, count);
            const Snapshot before = Take(*doc);
            std::optional<TableStep> step = command.run(*doc, rng);
            // The table had no task for this command, for example a restore with nothing done;
            // such a round checks nothing and is not counted.
            if (!step) continue;
            ++ran;
            const Snapshot after = Take(*doc);
            // Cleared after the command, which may have set it, so that the check below can only
            // pass when PutBack sets the flag itself.
            doc->SetModifiedFlag(false);
            step->PutBack(*doc);
            EXPECT_TRUE(doc->IsModified()) << command.name;
            ASSERT_TRUE(Take(*doc) == before) << command.name << " round " << round;
            // Works on the table PutBack has just restored, so it starts from the state the
            // command itself started from.
            step->MakeAgain(*doc);
            ASSERT_TRUE(Take(*doc) == after) << command.name << " round " << round;
        }
        // Guards against a test that passes because its command hardly ever ran: more than 20 of
        // the 60 rounds must have found a task for it.
        EXPECT_GT(ran, 20) << command.name;
    }
}

TEST(UndoSteps, AMixedSequenceUndoneToTheStartGivesTheOpeningFileAndRedoneTheLast) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        auto doc = RandomTable(rng, std::uniform_int_distribution<int>(0, 12)(rng));
        const Snapshot opening = Take(*doc);
        std::vector<TableStep> steps;
        // Forty draws give at most forty steps, since a command without a task adds none. Later
        // commands work on what earlier ones left, so one slot may be touched by many steps.
        for (int i = 0; i < 40; ++i) {
            const Command& command =
                Commands()[std::uniform_int_distribution<size_t>(0, Commands().size() - 1)(rng)];
            if (auto step = command.run(*doc, rng)) steps.push_back(std::move(*step));
        }
        const Snapshot last = Take(*doc);
        // Last step first: each one expects the table as it stood right after its own command,
        // which holds only when all later steps have been put back.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->PutBack(*doc);
        ASSERT_TRUE(Take(*doc) == opening) << "round " << round;
        // Redo goes forward from the opening table, in the order the commands ran.
        for (const TableStep& step : steps) step.MakeAgain(*doc);
        ASSERT_TRUE(Take(*doc) == last) << "round " << round;
    }
}

TEST(UndoSteps, AStepFocusesTheTaskItConcernsWhereItStands) {
    auto doc = TableOf({"A", "B", "C"});
    // Moves C from slot 2 to slot 1; undo should focus it where it was, redo where it went.
    const TableStep up = MoveTaskStep(*doc, 2, 1);
    EXPECT_EQ(up.FocusBefore(), 2);
    EXPECT_EQ(up.FocusAfter(), 1);
    const TableStep add = AddItemStep(*doc, {"D", CTime(kNow), 0, 0});
    // D had no slot before it was added, so there is nothing to focus after an undo and the answer
    // is -1.
    EXPECT_EQ(add.FocusBefore(), -1);
    EXPECT_EQ(add.FocusAfter(), 3);
}

TEST(UndoSteps, APasteTakesWhatTheTableHasRoomForAndKeepsOnlyThoseSlots) {
    auto doc = std::make_unique<CQuondaDoc>();
    // Only the count is raised, which is enough to leave two free slots; the slots below keep what
    // a new table holds.
    doc->m_count = MAX_TASKS - 2;
    const std::vector<Task> tasks(5, Task{"x", CTime(1), 0, 0, TASK_OPEN, CTime(0)});
    const PasteResult result = PasteTasksStep(*doc, tasks);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_EQ(result.step.Slots(), (std::vector<int>{MAX_TASKS - 2, MAX_TASKS - 1}));
    // The focus goes to the first of the pasted tasks, not the last.
    EXPECT_EQ(result.step.FocusAfter(), MAX_TASKS - 2);
}

}  // namespace
