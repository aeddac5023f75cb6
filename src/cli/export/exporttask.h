// What every export format shares: the tasks of the table, their text in UTF-8 and their times
// in forms that other programs read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/task.h"

class CQuondaDoc;

// Every task of the table, in table order, ledger part included (its due flag says whether the
// time is a due date or only the task's date). States other than the three known ones are kept
// as they are.
std::vector<Task> ExportTasks(const CQuondaDoc& doc);

// The task's text in UTF-8, whole where the ledger keeps it so; bytes that are no code page 932
// character read U+FFFD.
std::string Utf8Text(const Task& task);

// "open", "done", "excluded", or the stored number for any other state.
std::string StateName(int state);

// Done or excluded: only such a task has a finish time to show. An open task may still hold
// one from before it was restored.
bool IsFinished(int state);

// A time's local calendar fields and its offset from UTC in seconds; nothing for a time that
// does not break down (before the epoch or after 3001-01-01 07:59:59 UTC).
struct LocalStamp {
    LocalTimeFields fields;
    int utcOffset = 0;
};
std::optional<LocalStamp> LocalStampOf(CTime time);

// ISO 8601 in local time with its offset, 2024-01-05T09:07:00+09:00; empty when the time does
// not break down.
std::string IsoLocalDateTime(CTime time);
// The local date alone, 2024-01-05; empty when the time does not break down.
std::string IsoLocalDate(CTime time);
