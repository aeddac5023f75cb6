#include "store/ledgermerge.h"

#include <algorithm>
#include <map>

namespace {

void TakeField(Task& to, const Task& from, int f) {
    switch (static_cast<TaskField>(f)) {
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
    to.ledger.changed[f] = from.ledger.changed[f];
    to.ledger.print.field[f] = from.ledger.print.field[f];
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
            }
            std::vector<int> both;
            int64_t mineLatest = kUnknownTime, theirsLatest = kUnknownTime;
            for (int f = 0; f < kTaskFieldCount; ++f) {
                const uint64_t mineField = mineTask.ledger.print.field[f];
                const uint64_t theirField = there.ledger.print.field[f];
                if (mineField == theirField) continue;
                const bool mineChanged = b == known.end() || b->second->print.field[f] != mineField;
                const bool theirsChanged =
                    b == known.end() || b->second->print.field[f] != theirField;
                if (mineChanged && !theirsChanged) TakeField(merged, mineTask, f);
                if (mineChanged && theirsChanged) {
                    both.push_back(f);
                    mineLatest = std::max(mineLatest, mineTask.ledger.changed[f]);
                    theirsLatest = std::max(theirsLatest, there.ledger.changed[f]);
                }
            }
            if (!both.empty()) {
                out.conflicts += static_cast<int>(both.size());
                // The later change wins; at the same second, this writer's, the one saving. The
                // version that lost stays, whole, as an excluded task.
                const bool mineWins = mineLatest >= theirsLatest;
                if (mineWins)
                    for (int f : both) TakeField(merged, mineTask, f);
                Task loser = mineWins ? there : mineTask;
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
