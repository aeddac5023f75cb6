// What the ledger knows of one task beyond the list file: who it is (its id), when it was made,
// when each of its fields last changed here, whether its item time is a due date, and the
// fingerprints of what it held when the ledger last saw it, by which the ledger notices a change
// and finds the task again after the file changed without it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "store/taskid.h"

// The fields whose changes are timed. The show-time flag travels with the item time, the finish
// time with the state (an open task's finish time is a leftover of an edit and no change).
enum class TaskField : int { Text = 0, Time = 1, Mark = 2, State = 3 };
constexpr int kTaskFieldCount = 4;

// A collection's tag (LedgerEntry::heldIn) has this many bits.
constexpr uint32_t kCollectionTagMask = 0xffffff;

// A time nobody knows: a change made before the ledger saw the task, or by another program.
constexpr int64_t kUnknownTime = std::numeric_limits<int64_t>::min();

// Fingerprints of one task's fields, and of the whole record as the file holds it.
struct TaskPrint {
    uint64_t field[kTaskFieldCount] = {};
    uint64_t record = 0;

    bool operator==(const TaskPrint& o) const {
        return record == o.record && field[0] == o.field[0] && field[1] == o.field[1] &&
               field[2] == o.field[2] && field[3] == o.field[3];
    }
    bool operator!=(const TaskPrint& o) const { return !(*this == o); }
};

struct LedgerEntry {
    TaskId id;
    int64_t created = kUnknownTime;
    int64_t changed[kTaskFieldCount] = {kUnknownTime, kUnknownTime, kUnknownTime, kUnknownTime};
    bool due = false;  // the item time is a date the user gave, not the editor's proposal
    // With heldIn: that collection's server deleted the task and it was excluded here for it; it
    // stays off the server until it is restored here.
    bool goneThere = false;
    // With heldIn: its text or date changed here since that server was last known to hold it, so
    // a delete there meets work worth making again, even once the sync's own record is lost.
    bool editedSinceHeld = false;
    char unused[1] = {};  // named, so that the padding is always zero and entries compare whole
    // The collection whose server held the task when it was last synced (its 24-bit tag), 0 for
    // none: a task a server held and no longer holds was deleted there, even once the sync's own
    // record of it is lost. Another collection's tag says nothing about this one.
    uint32_t heldIn = 0;
    TaskPrint print;  // the task as the ledger last saw it

    int64_t ChangedAt(TaskField f) const { return changed[static_cast<int>(f)]; }
    void SetChangedAt(TaskField f, int64_t t) { changed[static_cast<int>(f)] = t; }
    // A change of field f made here: the text and the date are work a server's delete must not
    // undo.
    void NoteChangeHere(int f) {
        if (heldIn != 0 && !goneThere &&
            (f == static_cast<int>(TaskField::Text) || f == static_cast<int>(TaskField::Time)))
            editedSinceHeld = true;
    }

    // Whole, padding named: inline, so that a walk over 10,000 entries compares them in place.
    bool operator==(const LedgerEntry& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    bool operator!=(const LedgerEntry& o) const { return !(*this == o); }
};
