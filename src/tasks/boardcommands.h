// The item commands of the board as changes of the task table, given the slot or the row they
// act on, and the rules that enable the buttons of a selection. Window-free: the board view
// reads the selection, shows the editor and rebuilds its lists around these.
#pragma once

#include <optional>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/task.h"
#include "tasks/tablestep.h"

class CDocument;
class CQuondaDoc;

// The item editor shows and gives back a task's text, item time, show-time flag and mark, and
// whether the time is a due date (the ledger's due flag); the other fields of those Tasks play
// no part.

// A date the user gave is a due date: the editor's time changed from what it proposed (for a
// new task, the moment of the command). A proposal left as it was only dates the task.
bool GivesDueDate(const Task& proposed, const Task& confirmed);

// Every change below marks the document modified; a save clears the mark.

// Room for one more task.
bool CanAddItem(const CQuondaDoc& doc);
// What the editor of a new task shows: the moment of the command, nothing else.
Task ProposedTask(CTime now);
// Writes the task into slot m_count as an open task and counts it, a new task of the ledger with
// the values' due flag; the slot's finish time stays.
void AddItem(CQuondaDoc& doc, const Task& values);
void FinishItem(CQuondaDoc& doc, int slot, CTime now);
// Takes a finished task, or an open one, out of the lists. An open task counts as finished now,
// so that brought back it stands in the did list under the day it was taken out.
void ExcludeItem(CQuondaDoc& doc, int slot, CTime now);
void RestoreItem(CQuondaDoc& doc, int slot);
// The part of an edit that stands whatever the editor's outcome: the task is open again and
// finished now. Returns the values the editor starts from.
Task BeginEditItem(CQuondaDoc& doc, int slot, CTime now);
// Writes the values the editor confirmed back into the slot, the due flag with them: the editor
// is where a date becomes due or a mere date again. That is a change of the item time.
void EndEditItem(CQuondaDoc& doc, int slot, const Task& values);
// Exchanges the text, item time, state, mark and show-time flag of two slots; each keeps its
// own finish time.
void SwapTasks(CQuondaDoc& doc, int a, int b);

// The commands again, each returning the step that puts it back (for the board's undo history);
// the step's focus is the task the command acted on, where it stands before and after.
TableStep AddItemStep(CQuondaDoc& doc, const Task& values);
TableStep FinishItemStep(CQuondaDoc& doc, int slot, CTime now);
TableStep ExcludeItemStep(CQuondaDoc& doc, int slot, CTime now);
TableStep RestoreItemStep(CQuondaDoc& doc, int slot);
// The task at from exchanged with the one at to: it ends at to.
TableStep MoveTaskStep(CQuondaDoc& doc, int from, int to);
// An edit in its two parts: begin before the editor opens, end after it closed (values only when
// the user confirmed).
TableStep BeginEditItemStep(CQuondaDoc& doc, int slot, CTime now, Task& current);
void EndEditItemStep(CQuondaDoc& doc, TableStep& step, const std::optional<Task>& values);
// An excluded task back among the finished ones, its finish time kept.
void BringBackItem(CQuondaDoc& doc, int slot);
TableStep BringBackItemStep(CQuondaDoc& doc, int slot);

// Adds tasks after the last one as they are given, as many as there is room for.
struct PasteResult {
    TableStep step;
    int added;
};
// Each is a new task: of their ledger parts only the due flag is kept.
PasteResult PasteTasksStep(CQuondaDoc& doc, const std::vector<Task>& tasks);

// Where the keyboard stays in a list after a command on the task of slot: the row of the first
// task after it that the rebuilt list shows, else of its last row; -1 when it is empty. The rows
// follow slot order, as every list of the board does.
int KeyboardRowAfter(const std::vector<int>& rowSlots, int slot);

// The slot behind row of a list of rowCount rows, or -1 when the row is not one of them.
int SlotOfRow(const int* rowSlots, int rowCount, int row);

// A move of the selected to-do row: the two slots to exchange and the row to select afterwards
// (-1: none).
struct ItemMove {
    int a;
    int b;
    int reselect;
};
// Nothing when row has no row above it (or is no row of a list of rowCount rows).
std::optional<ItemMove> PlanMoveUp(const int* rowSlots, int rowCount, int row);
// Nothing when row has no row below it.
std::optional<ItemMove> PlanMoveDown(const int* rowSlots, int rowCount, int row);

// The move buttons for the selected to-do row of a list of rowCount rows: on only while no
// filter is ticked, and only where a row lies in that direction.
bool CanMoveUp(int row, int rowCount, bool filtered);
bool CanMoveDown(int row, int rowCount, bool filtered);
