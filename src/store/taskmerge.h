// One task merged from two versions of it, field by field: the rule every merge of versions of
// a task follows, the two writers of a list and the sync with a server alike.
#pragma once

#include <optional>

#include "store/task.h"

// Whether each side changed a field since the version both last agreed on.
struct FieldChanges {
    bool mine[kTaskFieldCount] = {};
    bool theirs[kTaskFieldCount] = {};
};

constexpr unsigned FieldBit(TaskField field) {
    return 1u << static_cast<int>(field);
}

struct TaskMerge {
    Task task;                // mine, with what it took of theirs
    unsigned keptMine = 0;    // fields (FieldBit) changed here whose value stands: news for theirs
    unsigned tookTheirs = 0;  // fields taken from theirs: news here
    int conflicts = 0;        // fields changed on both sides to different values
    // The version that lost a conflict over its text or its date, whole, to be kept as an
    // excluded copy so that nothing typed is lost. A mark or a state that lost is not kept.
    std::optional<Task> loser;
};

// A field changed on one side only takes that side's value. Changed on both to different values
// (SameInEffect), the later change wins, by each version's ledger times over the fields in
// conflict (one of mine the ledger does not know counts as mineUnknownAt; one of theirs as
// never); at the same moment mine, the side merging, wins.
TaskMerge MergeTaskVersions(const Task& mine, const Task& theirs, const FieldChanges& changed,
                            int64_t mineUnknownAt = kUnknownTime);

// One field's value (with what travels with it) taken from `from`, with its change time and
// fingerprint.
void TakeField(Task& to, const Task& from, TaskField field);
