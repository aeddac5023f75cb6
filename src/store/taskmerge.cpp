/*
 * Merges two versions of one task in two passes over its fields. The first settles the fields that
 * only one side changed and gathers the conflicts; the second gives all conflicts to one winner.
 * TakeField makes each copy from the other side, so a value moves together with its change time
 * and print.
 */
#include "store/taskmerge.h"

#include <algorithm>

#include "store/taskcompare.h"

void TakeField(Task& to, const Task& from, TaskField field) {
    switch (field) {
        case TaskField::Text:
            to.text = from.text;
            to.wholeText = from.wholeText;
            break;
        case TaskField::Time:
            to.time = from.time;
            to.showTime = from.showTime;
            to.ledger.due = from.ledger.due;
            break;
        case TaskField::Mark:
            to.mark = from.mark;
            break;
        case TaskField::State:
            to.state = from.state;
            to.doneTime = from.doneTime;
            break;
    }
    const int f = static_cast<int>(field);
    to.ledger.changed[f] = from.ledger.changed[f];
    to.ledger.print.field[f] = from.ledger.print.field[f];
}

TaskMerge MergeTaskVersions(const Task& mine, const Task& theirs, const FieldChanges& changed,
                            int64_t mineUnknownAt) {
    TaskMerge out;
    out.task = mine;
    unsigned both = 0;
    int64_t mineLatest = kUnknownTime, theirsLatest = kUnknownTime;
    bool contentInConflict = false;  // a text or a date: the version that loses it is kept
    for (int f = 0; f < kTaskFieldCount; ++f) {
        const TaskField field = static_cast<TaskField>(f);
        // Fields alike in effect stay as mine, even when both sides changed them, and count as no
        // conflict.
        if (SameInEffect(field, mine, theirs)) continue;
        const bool here = changed.mine[f], there = changed.theirs[f];
        if (here && !there) out.keptMine |= FieldBit(field);
        if (!here && there) {
            TakeField(out.task, theirs, field);
            out.tookTheirs |= FieldBit(field);
        }
        if (here && there) {
            // The winner has to wait for all conflicts, as the latest time over them decides. With
            // the text changed here at 100 and there at 200, and the mark here at 300 and there at
            // 150, it is 300 against 200: mine keeps both.
            both |= FieldBit(field);
            ++out.conflicts;
            const int64_t mineAt = mine.ledger.changed[f];
            mineLatest = std::max(mineLatest, mineAt != kUnknownTime ? mineAt : mineUnknownAt);
            theirsLatest = std::max(theirsLatest, theirs.ledger.changed[f]);
            contentInConflict =
                contentInConflict || field == TaskField::Text || field == TaskField::Time;
        }
    }
    if (!both) return out;
    const bool mineWins = mineLatest >= theirsLatest;
    for (int f = 0; f < kTaskFieldCount; ++f) {
        const TaskField field = static_cast<TaskField>(f);
        if (!(both & FieldBit(field))) continue;
        if (mineWins) {
            out.keptMine |= FieldBit(field);
        } else {
            TakeField(out.task, theirs, field);
            out.tookTheirs |= FieldBit(field);
        }
    }
    // Copied from the inputs, not from out.task, which may already hold a mixture of both.
    if (contentInConflict) out.loser = mineWins ? theirs : mine;
    return out;
}
