/*
 * Carries out the commands that edit a list by handing ChangeList a callback: ChangeList opens the
 * file, runs the callback on the document and saves only when it answers Changed. RunAdd reads the
 * text and the time first, so bad input is refused before the file is opened. RunRowCommand
 * resolves its row inside the callback, because a row number means something only against the list
 * just read.
 */
#include "cli/itemcommands.h"

#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/listfile.h"
#include "cli/messages.h"
#include "cli/report.h"
#include "framework/codepage.h"
#include "programtext.h"
#include "store/quondadoc.h"
#include "tasks/boardcommands.h"
#include "tasks/datetimetext.h"
#include "tasks/itemtext.h"
#include "tasks/listbuilder.h"

namespace {

// Reports and returns Refused in one expression, so that a callback can leave with it; RunAdd also
// calls it ahead of ChangeList, where it drops the result and returns the exit status itself. A
// null arg, the default, leaves text without substitution.
ChangeResult Refuse(const QString& text, const QString& arg = QString()) {
    ReportMessage(arg.isNull() ? text : text.arg(arg));
    return ChangeResult::Refused;
}

}  // namespace

int RunAdd(const CliRequest& request) {
    const ItemTextReading text = ReadItemText(request.text);
    if (!text.text) {
        Refuse(text.refusal);
        return kExitRefused;
    }
    Task values = ProposedTask(CTime::GetCurrentTime());
    if (request.time) {
        const std::optional<CTime> time = ReadDateTimeText(AnsiFromQString(*request.time));
        if (!time) {
            Refuse(ProgramText::Tr(ProgramText::kDateTimeRefused));
            return kExitRefused;
        }
        values.time = *time;
        // A time typed is a date the user gave.
        values.ledger.due = true;
    }
    values.text = *text.text;
    values.showTime = request.showTime ? 1 : 0;
    values.mark = request.mark ? 1 : 0;
    return ChangeList(request.file, true, [&](CQuondaDoc& doc) {
        // Checked before AddItem, so a full table is left as it was and nothing is saved.
        if (!CanAddItem(doc)) return Refuse(CliText::Tr(CliText::kTableFull));
        AddItem(doc, values);
        return ChangeResult::Changed;
    });
}

int RunRowCommand(const CliRequest& request) {
    const CliCommand command = *request.command;
    // Restore and Exclude take their row from the did list; Finish, Up and Down take it from the
    // to-do list.
    const bool doneList = command == CliCommand::Restore || command == CliCommand::Exclude;
    const CTime now = CTime::GetCurrentTime();
    return ChangeList(request.file, false, [&](CQuondaDoc& doc) {
        // Rows are numbered as the board shows the list with no filter ticked.
        const ListRows rows = BuildListRows(doc, FilterSettings{});
        const std::vector<int>& listSlots = doneList ? rows.done.RowSlots() : rows.open.RowSlots();
        const int count = static_cast<int>(listSlots.size());
        // Users count from 1 and the slot list from 0: row 3 looks up index 2, and row 0 becomes
        // -1. A negative slot means there is no such row.
        const int row = request.row - 1;
        const int slot = SlotOfRow(listSlots.data(), count, row);
        if (slot < 0) return Refuse(CliText::Tr(CliText::kNoSuchRow), request.rowText);
        switch (command) {
            case CliCommand::Finish:
                FinishItem(doc, slot, now);
                break;
            case CliCommand::Restore:
                RestoreItem(doc, slot);
                break;
            case CliCommand::Exclude:
                ExcludeItem(doc, slot, now);
                break;
            case CliCommand::Up:
            case CliCommand::Down: {
                const bool up = command == CliCommand::Up;
                const std::optional<ItemMove> move =
                    up ? PlanMoveUp(listSlots.data(), count, row)
                       : PlanMoveDown(listSlots.data(), count, row);
                // A move names the two table slots to swap; without one, the row is already at
                // that end of the list.
                if (!move) {
                    return Refuse(
                        CliText::Tr(up ? CliText::kCannotMoveUp : CliText::kCannotMoveDown),
                        request.rowText);
                }
                SwapTasks(doc, move->a, move->b);
                break;
            }
            default:
                return ChangeResult::Unchanged;
        }
        return ChangeResult::Changed;
    });
}
