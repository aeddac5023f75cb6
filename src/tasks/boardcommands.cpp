/*
 * Changes the task table in place and gives the board's lists their row arithmetic. A task is one
 * index, its slot, across the document's parallel arrays, so a command writes the same slot in
 * several of them and then reports it through Changed. The step forms run the same commands
 * between two looks at the touched slots, which gives the undo history its before and after. The
 * last functions touch no document: they turn rows, positions in a list, into slots and back.
 * Slots are used as given, so the caller must pass valid ones.
 */
#include "tasks/boardcommands.h"

#include <algorithm>
#include <utility>

#include "framework/document.h"
#include "store/quondadoc.h"

bool CanAddItem(const CQuondaDoc& doc) {
    return doc.m_count < MAX_TASKS;
}

namespace {

// Every command ends so: the document has a change to save, and the ledger notes what it was.
void Changed(CQuondaDoc& doc, std::initializer_list<int> touched) {
    doc.SetModifiedFlag();
    doc.NoteChanges(touched);
}

}  // namespace

// Once due, a date stays due even when its time equals the proposal; otherwise any difference in
// time, earlier or later, makes it due.
bool GivesDueDate(const Task& proposed, const Task& confirmed) {
    return confirmed.ledger.due || confirmed.time != proposed.time;
}

Task ProposedTask(CTime now) {
    Task values;
    values.time = now;
    return values;
}

// There is no room check here: the caller asks CanAddItem first, since with MAX_TASKS tasks the
// slot written would lie past the last one.
void AddItem(CQuondaDoc& doc, const Task& values) {
    const int n = doc.m_count;
    doc.m_time[n] = values.time;
    doc.m_text[n] = values.text;
    doc.m_showTime[n] = values.showTime;
    doc.m_mark[n] = values.mark;
    doc.m_state[n] = TASK_OPEN;
    doc.m_wholeText[n] = values.wholeText;
    // A fresh entry replaces whatever the slot held, and of the values' own ledger only the due
    // flag is carried over.
    doc.m_ledger[n] = LedgerEntry();
    doc.m_ledger[n].due = values.ledger.due;
    doc.m_count = n + 1;
    Changed(doc, {n});
}

void FinishItem(CQuondaDoc& doc, int slot, CTime now) {
    doc.m_state[slot] = TASK_DONE;
    doc.m_doneTime[slot] = now;
    Changed(doc, {slot});
}

void ExcludeItem(CQuondaDoc& doc, int slot, CTime now) {
    // Tested before the state is overwritten: a task already finished keeps its finish time, and
    // only an open one is given now.
    if (doc.m_state[slot] == TASK_OPEN) doc.m_doneTime[slot] = now;
    doc.m_state[slot] = TASK_EXCLUDED;
    Changed(doc, {slot});
}

void RestoreItem(CQuondaDoc& doc, int slot) {
    doc.m_state[slot] = TASK_OPEN;
    Changed(doc, {slot});
}

Task BeginEditItem(CQuondaDoc& doc, int slot, CTime now) {
    doc.m_state[slot] = TASK_OPEN;
    doc.m_doneTime[slot] = now;
    Changed(doc, {slot});
    return doc.GetTask(slot);
}

void EndEditItem(CQuondaDoc& doc, int slot, const Task& values) {
    LedgerEntry& entry = doc.m_ledger[slot];
    // The flag can flip while the time stays equal, so the change is stamped on the Time field
    // here and not left to a comparison of times.
    if (entry.due != values.ledger.due) {
        entry.due = values.ledger.due;
        // The date means another thing now, which the other writers must learn as a change.
        entry.SetChangedAt(TaskField::Time, CTime::GetCurrentTime().GetTime());
        entry.NoteChangeHere(static_cast<int>(TaskField::Time));
    }
    doc.m_text[slot] = values.text;
    doc.m_wholeText[slot] = values.wholeText;
    doc.m_time[slot] = values.time;
    doc.m_showTime[slot] = values.showTime;
    doc.m_mark[slot] = values.mark;
    Changed(doc, {slot});
}

void SwapTasks(CQuondaDoc& doc, int a, int b) {
    std::swap(doc.m_text[a], doc.m_text[b]);
    std::swap(doc.m_time[a], doc.m_time[b]);
    std::swap(doc.m_state[a], doc.m_state[b]);
    std::swap(doc.m_mark[a], doc.m_mark[b]);
    std::swap(doc.m_showTime[a], doc.m_showTime[b]);
    // The identity moves with the task, and its change times with it: a move changes no field.
    std::swap(doc.m_ledger[a], doc.m_ledger[b]);
    std::swap(doc.m_wholeText[a], doc.m_wholeText[b]);
    Changed(doc, {a, b});
}

namespace {

// Runs change on the touched and keeps it as a step focused on focus.
template <typename Change>
TableStep Recorded(CQuondaDoc& doc, std::vector<int> touched, int focusBefore, int focusAfter,
                   Change change) {
    // The step must be built before change runs, while the slots still hold their old values;
    // TakeAfter then reads the new ones.
    TableStep step(doc, std::move(touched));
    change();
    step.TakeAfter(doc);
    step.SetFocus(focusBefore, focusAfter);
    return step;
}

}  // namespace

TableStep AddItemStep(CQuondaDoc& doc, const Task& values) {
    // Read before AddItem raises the count, so it names the slot about to be filled.
    const int slot = doc.m_count;
    return Recorded(doc, {slot}, -1, slot, [&] { AddItem(doc, values); });
}

TableStep FinishItemStep(CQuondaDoc& doc, int slot, CTime now) {
    return Recorded(doc, {slot}, slot, slot, [&] { FinishItem(doc, slot, now); });
}

TableStep ExcludeItemStep(CQuondaDoc& doc, int slot, CTime now) {
    return Recorded(doc, {slot}, slot, slot, [&] { ExcludeItem(doc, slot, now); });
}

TableStep RestoreItemStep(CQuondaDoc& doc, int slot) {
    return Recorded(doc, {slot}, slot, slot, [&] { RestoreItem(doc, slot); });
}

TableStep MoveTaskStep(CQuondaDoc& doc, int from, int to) {
    return Recorded(doc, {from, to}, from, to, [&] { SwapTasks(doc, from, to); });
}

// Recorded does not fit here because the editor is open between the two halves. The step is
// returned without its after state, which EndEditItemStep must supply.
TableStep BeginEditItemStep(CQuondaDoc& doc, int slot, CTime now, Task& current) {
    TableStep step(doc, {slot});
    step.SetFocus(slot, slot);
    current = BeginEditItem(doc, slot, now);
    return step;
}

void EndEditItemStep(CQuondaDoc& doc, TableStep& step, const std::optional<Task>& values) {
    const int slot = step.Slots().front();
    if (values) EndEditItem(doc, slot, *values);
    // Taken for a cancelled edit too, because BeginEditItem has already reopened the task and set
    // its finish time.
    step.TakeAfter(doc);
}

void BringBackItem(CQuondaDoc& doc, int slot) {
    doc.m_state[slot] = TASK_DONE;
    Changed(doc, {slot});
}

TableStep BringBackItemStep(CQuondaDoc& doc, int slot) {
    return Recorded(doc, {slot}, slot, slot, [&] { BringBackItem(doc, slot); });
}

PasteResult PasteTasksStep(CQuondaDoc& doc, const std::vector<Task>& tasks) {
    const int first = doc.m_count;
    // With room for 3 and 5 tasks given, the first 3 are added; a full table gives 0, an empty
    // touched list and no focus.
    const int added = std::min(static_cast<int>(tasks.size()), MAX_TASKS - first);
    std::vector<int> touched(static_cast<size_t>(added));
    for (int i = 0; i < added; ++i) touched[static_cast<size_t>(i)] = first + i;
    // touched is passed as a copy, not moved, because the lambda still reads it for NoteChanges.
    TableStep step = Recorded(doc, touched, -1, added > 0 ? first : -1, [&] {
        // Each pasted task is a new task: a new identity, made now. Its date stays due or not.
        for (int i = 0; i < added; ++i) {
            Task task = tasks[static_cast<size_t>(i)];
            task.ledger = LedgerEntry();
            task.ledger.due = tasks[static_cast<size_t>(i)].ledger.due;
            doc.SetTask(first + i, task);
        }
        doc.m_count = first + added;
        // Into a full table nothing changes, and closing must not ask about saving it.
        if (added > 0) doc.SetModifiedFlag();
        doc.NoteChanges(touched);
    });
    return {std::move(step), added};
}

// The binary search needs rowSlots ascending. For rows {2, 5, 9}, slot 5 gives row 2 (slot 9), and
// slot 9 has nothing after it, so the last row, 2, is returned.
int KeyboardRowAfter(const std::vector<int>& rowSlots, int slot) {
    if (rowSlots.empty()) return -1;
    const auto after = std::upper_bound(rowSlots.begin(), rowSlots.end(), slot);
    if (after == rowSlots.end()) return static_cast<int>(rowSlots.size()) - 1;
    return static_cast<int>(after - rowSlots.begin());
}

int SlotOfRow(const int* rowSlots, int rowCount, int row) {
    return (row >= 0 && row < rowCount) ? rowSlots[row] : -1;
}

// The upper row's slot comes first. For slots {4, 7, 9}, row 2 gives {7, 9} and reselects row 1;
// row 1 gives {4, 7} and reselects nothing, as the task has reached the top.
std::optional<ItemMove> PlanMoveUp(const int* rowSlots, int rowCount, int row) {
    if (row < 1 || row >= rowCount) return std::nullopt;
    return ItemMove{rowSlots[row - 1], rowSlots[row], row - 1 > 0 ? row - 1 : -1};
}

// With 3 rows, moving row 0 reselects row 1, while moving row 1 puts the task last and reselects
// nothing.
std::optional<ItemMove> PlanMoveDown(const int* rowSlots, int rowCount, int row) {
    if (row < 0 || row + 1 >= rowCount) return std::nullopt;
    return ItemMove{rowSlots[row], rowSlots[row + 1], row + 1 < rowCount - 1 ? row + 1 : -1};
}

// PlanMoveUp knows nothing of filters, so this is where a filtered list is refused; the row bounds
// agree with it.
bool CanMoveUp(int row, int rowCount, bool filtered) {
    return !filtered && row > 0 && row < rowCount;
}

bool CanMoveDown(int row, int rowCount, bool filtered) {
    return !filtered && row >= 0 && row < rowCount - 1;
}
