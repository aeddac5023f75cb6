// The heart of the sync: a pure function from the state of the last sync, the local table and
// the server's items to the new table, the writes to send and the state to keep once they are
// confirmed. No files, no network, no clock: the engine around it does those.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "store/task.h"
#include "sync/syncfield.h"

// One task as both sides held it after the last sync.
struct SyncedItem {
    TaskId id;  // the task's identity in the ledger; null in a state of the previous version
    QByteArray uid;
    QString href;
    QByteArray etag;
    Task task;                 // its fields; of the ledger's part only the due flag
    int slot = 0;              // where it stood in the table
    qint64 sortOrder = 0;      // the server's manual order value
    bool timeDerived = false;  // the server has no DUE: the item time was made up here
    bool goneThere = false;    // deleted on the server and excluded here: never sent again
};

// One item as the server holds it now.
struct RemoteItem {
    QString href;
    QByteArray etag;
    QByteArray uid;
    Task task;
    bool timeDerived = false;      // no date at all: the item time is made up
    bool timeOfDayMadeUp = false;  // a date alone, read as its midnight
    bool doneTimeMadeUp = false;   // finished without a finish time: the one read is made up
    std::optional<qint64> sortOrder;
    bool sortOrderGiven = true;  // the item names its value; false: derived from its CREATED
    std::optional<CTime> lastModified;
    bool repeats = false;  // a series (RRULE, RDATE): a finish here moves it on, open again
    QByteArray series;     // the server's object, when it is a series
};

struct ServerWrite {
    enum Kind { Create, Update };
    Kind kind = Update;
    QString href;  // empty for a task new here: the engine names it after the uid
    QByteArray uid;
    QByteArray etag;      // If-Match for an update; a create sends If-None-Match: *
    unsigned fields = 0;  // what changed here (kSyncAll for a create)
    Task task;
    qint64 sortOrder = 0;
    size_t item = 0;  // the entry of MergeResult::items this write concerns
    // What that entry becomes when the write fails, so that the next sync sees the change again;
    // nothing: the entry is dropped (a create, found again by its content).
    std::optional<SyncedItem> onFailure;
    // When set, the object sent as it stands (a repeating task's move and the occurrence done).
    QByteArray object;
    // Sent only once the write of that entry of MergeResult::items is confirmed, and refused
    // with it: an occurrence done goes after its series has moved on.
    std::optional<size_t> after;
};

struct MergeInput {
    std::vector<SyncedItem> base;    // the state of the last sync; empty when it was lost
    std::vector<Task> local;         // slots 0 .. count - 1, with their ledger entries
    CTime localWritten;              // when the list file was last written
    std::vector<RemoteItem> remote;  // every task item on the server
    CTime now;
    int capacity = 10000;  // slots the table can hold
    std::function<QByteArray()> newUid;
    std::function<TaskId()> newId;  // for tasks new here; empty: random ids
    // The collection's tag in the ledger (LedgerEntry::heldIn, CollectionTag): a task the ledger
    // says this server held and no longer holds was deleted there. 0: the ledger is not asked.
    uint32_t collectionTag = 0;
};

struct MergeResult {
    // The new local table. What came from the server carries the server's change times in its
    // ledger entry, and the fingerprints of what it now holds, so that a save keeps those times.
    std::vector<Task> table;
    bool tableChanged = false;
    std::vector<ServerWrite> writes;
    std::vector<SyncedItem> items;  // the state to keep, once every write is confirmed
    int received = 0;               // local tasks changed or added from the server
    int keptExcluded = 0;           // versions that lost a conflict, kept as excluded tasks
    int leftForRoom = 0;            // server tasks not taken: the table is full
};

MergeResult MergeSync(const MergeInput& input);
