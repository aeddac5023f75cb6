// The fields of a task a CalDAV server holds, one bit each, for writes that change only what
// changed here.
#pragma once

enum SyncField : unsigned {
    kSyncText = 1,
    kSyncState = 2,
    kSyncMark = 4,
    kSyncTime = 8,  // the item time and the show-time flag travel together (DUE)
    kSyncDoneTime = 16,
    kSyncSortOrder = 32,
    kSyncAll = 63
};
