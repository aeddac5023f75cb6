#include "store/ledgermerge.h"

#include <algorithm>
#include <map>

#include "store/taskcompare.h"
#include "store/taskmerge.h"

namespace {

// A field as the merge compares it: its fingerprint, and for the item time whether it is a
// due date, which the file does not hold but a user changes as the date's meaning.
uint64_t Held(const LedgerEntry& e, int f) {
    constexpr uint64_t kDue = 0x9E3779B97F4A7C15u;
    const uint64_t print = e.print.field[f];
    return f == static_cast<int>(TaskField::Time) && e.due ? print ^ kDue : print;
}

}  // namespace

TableMerge MergeByIdentity(const std::vector<LedgerEntry>& base, const std::vector<Task>& mine,
                           const std::vector<Task>& theirs, int capacity) {
    std::map<TaskId, const LedgerEntry*> known;
    for (const LedgerEntry& e : base) known[e.id] = &e;
    std::map<TaskId, const Task*> mineById;
    for (const Task& t : mine) mineById[t.ledger.id] = &t;

    TableMerge out;
    std::vector<Task> losers;
    std::map<TaskId, bool> placed;
    for (const Task& there : theirs) {
        Task merged = there;
        placed[there.ledger.id] = true;
        const auto here = mineById.find(there.ledger.id);
        if (here != mineById.end()) {
            const Task& mineTask = *here->second;
            const auto b = known.find(there.ledger.id);
            // Which server holds it is this writer's news when it learnt it since (a sync).
            if (b == known.end() ? merged.ledger.heldIn == 0
                                 : mineTask.ledger.heldIn != b->second->heldIn ||
                                       mineTask.ledger.goneThere != b->second->goneThere) {
                merged.ledger.heldIn = mineTask.ledger.heldIn;
                merged.ledger.goneThere = mineTask.ledger.goneThere;
                merged.ledger.editedSinceHeld = mineTask.ledger.editedSinceHeld;
            }
            FieldChanges changed;
            for (int f = 0; f < kTaskFieldCount; ++f) {
                const uint64_t mineField = Held(mineTask.ledger, f);
                const uint64_t theirField = Held(there.ledger, f);
                if (mineField == theirField) continue;
                changed.mine[f] = b == known.end() || Held(*b->second, f) != mineField;
                changed.theirs[f] = b == known.end() || Held(*b->second, f) != theirField;
            }
            // The one rule of every merge of two versions of a task; the other version's
            // fields stand but for those this writer's change wins.
            const TaskMerge m = MergeTaskVersions(mineTask, there, changed);
            for (int f = 0; f < kTaskFieldCount; ++f)
                if (m.keptMine & FieldBit(static_cast<TaskField>(f)))
                    TakeField(merged, mineTask, static_cast<TaskField>(f));
            // The date alike on both sides, made due or a mere date here alone: that stands too
            // (the versions' comparison looks at the date, not at what it means).
            const int time = static_cast<int>(TaskField::Time);
            if (mineTask.ledger.due != there.ledger.due && changed.mine[time] &&
                !changed.theirs[time] && SameInEffect(TaskField::Time, mineTask, there))
                TakeField(merged, mineTask, TaskField::Time);
            out.conflicts += m.conflicts;
            if (m.loser) {
                Task loser = *m.loser;
                loser.state = TASK_EXCLUDED;
                loser.ledger = LedgerEntry();
                losers.push_back(std::move(loser));
            }
        }
        out.tasks.push_back(std::move(merged));
    }
    // New here, or no longer in the other version: kept, in this writer's order.
    for (const Task& t : mine)
        if (!placed.count(t.ledger.id)) out.tasks.push_back(t);
    for (Task& t : losers) out.tasks.push_back(std::move(t));
    if (static_cast<int>(out.tasks.size()) > capacity) out.tasks.resize(size_t(capacity));
    return out;
}
