// A task as the exports write it: its text in UTF-8 and its times in forms that other programs
// read, shared by every export format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"

class CQuondaDoc;

struct ExportTask {
    int state = 0;     // as stored; states other than the three known ones are kept as they are
    CString ansiText;  // the stored bytes, which identify the task together with its time
    std::string text;  // UTF-8, whole where the ledger keeps it so; bytes that are no code page
                       // 932 character read U+FFFD
    CTime time;
    CTime doneTime;
    bool showTime = false;
    bool mark = false;
    bool due = false;  // the time is a due date, not only the task's date
};

// Every task of the table, in table order.
std::vector<ExportTask> ExportTasks(const CQuondaDoc& doc);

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
