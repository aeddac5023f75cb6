/*
 * Opens the list, picks the due slots and prints them with the row numbers of the unfiltered to-do
 * list. The order comes from DueSlots and the numbers from BuildListRows, so the numbers printed
 * need not ascend.
 */
#include "cli/duecommand.h"

#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/dueselection.h"
#include "cli/listcommand.h"
#include "cli/listfile.h"
#include "cli/report.h"
#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "tasks/listbuilder.h"

// RunCli answers a mistyped due with kExitUsage before RunDue is reached, so the two values have
// to agree.
static_assert(kExitDueTrouble == kExitUsage, "a usage error of due is one of its troubles");

int RunDue(const CliRequest& request) {
    auto doc = std::make_unique<CQuondaDoc>();
    if (!OpenList(*doc, request.file, false)) return kExitDueTrouble;
    const CTime now = CTime::GetCurrentTime();
    const std::vector<int> dueSlots = DueSlots(*doc, now, DueLimit(now, request.within));
    if (dueSlots.empty()) return kExitNoneDue;

    // Numbered as the board numbers the to-do list with no filter ticked: finish's numbers.
    const ListRows rows = BuildListRows(*doc, FilterSettings{});
    // Turns the list's row-to-slot order round: if the rows hold slots 4, 0, 2, then slot 0 is at
    // index 1 and prints as 2.
    std::vector<int> rowOfSlot(static_cast<size_t>(doc->m_count), -1);
    for (size_t r = 0; r < rows.open.Size(); ++r) {
        rowOfSlot[static_cast<size_t>(rows.open.Slot(r))] = static_cast<int>(r);
    }
    RowLines lines;
    for (const int slot : dueSlots) {
        const int row = rowOfSlot[static_cast<size_t>(slot)];
        lines.Add(rows.open, static_cast<size_t>(row), row + 1);
    }
    return WriteOutput(lines.Utf8()) ? kExitDone : kExitDueTrouble;
}
