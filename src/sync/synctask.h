// SyncTask: the fields of one task that travel to a CalDAV server, as the sync compares them,
// apart from where the task lives (a slot of the table, or a VTODO on the server).
#pragma once

#include <cstdint>

#include "framework/cstring.h"
#include "framework/ctime.h"

struct SyncTask {
    CString text;      // code page 932 bytes, as the table holds them
    int state = 0;     // TASK_OPEN, TASK_DONE or TASK_EXCLUDED
    int mark = 0;      // 0 off, else on
    int showTime = 0;  // 0 date only, else date and time
    CTime time;        // the item time
    CTime doneTime;    // the finish time; meaningful for finished and excluded tasks
};

inline bool operator==(const SyncTask& a, const SyncTask& b) {
    return a.text == b.text && a.state == b.state && (a.mark != 0) == (b.mark != 0) &&
           (a.showTime != 0) == (b.showTime != 0) && a.time == b.time && a.doneTime == b.doneTime;
}
inline bool operator!=(const SyncTask& a, const SyncTask& b) {
    return !(a == b);
}

// The mapped fields, one bit each, for writes that change only what changed here.
enum SyncField : unsigned {
    kSyncText = 1,
    kSyncState = 2,
    kSyncMark = 4,
    kSyncTime = 8,  // the item time and the show-time flag travel together (DUE)
    kSyncDoneTime = 16,
    kSyncSortOrder = 32,
    kSyncAll = 63
};

class CQuondaDoc;

// The task in slot `slot` of the table, and the other way round: every field of the slot,
// the finish time included.
SyncTask ReadSlot(const CQuondaDoc& doc, int slot);
void WriteSlot(CQuondaDoc& doc, int slot, const SyncTask& task);
