// Two versions of one list merged by identity: what this writer holds and what another wrote to
// the file since both last agreed (the base, as the ledger knew it). Window-free and without
// files, so that it is tested with tables.
#pragma once

#include <vector>

#include "store/task.h"

struct TableMerge {
    std::vector<Task> tasks;
    int conflicts = 0;  // fields changed on both sides to different values
};

// Task by task and field by field, by the rule of MergeTaskVersions (the sync's too): a field
// changed on one side only takes that side's value; changed on both to different values, the
// later change wins, and a version that lost its text or its date is kept as an excluded copy,
// so that nothing typed is lost (a question would stop every writer).
// The other side's order stands; tasks new here follow it, and a task the other side no longer
// holds is kept. At most capacity tasks.
TableMerge MergeByIdentity(const std::vector<LedgerEntry>& base, const std::vector<Task>& mine,
                           const std::vector<Task>& theirs, int capacity);
