#include "sync/seriesfinish.h"

#include <algorithm>

#include "store/ledger.h"
#include "store/quondadoc.h"
#include "sync/series.h"
#include "sync/sortorder.h"
#include "sync/vtodo.h"

namespace {

constexpr unsigned kStateBits = kSyncState | kSyncDoneTime;

// The ledger's fingerprints of what the task now holds, as the merge leaves them.
void Print(Task& t) {
    t.ledger.print = PrintOf(t.text, t.time, t.showTime, t.mark, t.state, t.doneTime);
}

// The series' occurrence still to do is later than the one this side showed when it was
// finished here (the table's own task, found by its identity; else the last sync's): that one is
// behind it.
bool MovedPastHere(const MergeInput& in, const ServerWrite& w, const RemoteTask& there) {
    // A start alone is as much the series' date as a due date; a time made up is none.
    if (!there.hasDue && !there.hasStart) return false;
    const Task* shown = nullptr;
    if (!w.task.ledger.id.IsNull())
        for (const Task& t : in.local)
            if (t.ledger.id == w.task.ledger.id) shown = &t;
    if (!shown)
        for (const SyncedItem& base : in.base)
            if (base.href == w.href && !base.timeDerived) shown = &base.task;
    return shown && shown->time.GetTime() < there.task.time.GetTime();
}

}  // namespace

void MoveFinishedSeriesOn(const MergeInput& in, MergeResult& merge,
                          const std::function<QByteArray(const QString& href)>& serverCopy) {
    const size_t count = merge.writes.size();
    std::vector<bool> dropped(count, false);
    for (size_t i = 0; i < count; ++i) {
        const ServerWrite w = merge.writes[i];  // a copy: the creates below grow the list
        // A create under a name of its own is a task deleted there and made again from its
        // copy: a series among them moves on as an update would.
        const bool madeAgain = w.kind == ServerWrite::Create && !w.href.isEmpty();
        if ((w.kind != ServerWrite::Update && !madeAgain) || !w.object.isEmpty()) continue;
        const bool finishing = (w.fields & kSyncState) && w.task.state == TASK_DONE;
        const bool dated = !finishing && (w.fields & kSyncTime) && w.task.state == TASK_OPEN;
        if (!finishing && !dated) continue;
        const QByteArray copy = serverCopy(w.href);
        if (copy.isEmpty()) continue;
        const std::optional<RemoteTask> there = ReadVTodo(copy, in.now, nullptr);
        if (!there || !there->repeats || there->task.state != TASK_OPEN) continue;
        if (dated) {
            // A date moved here onto one of the series' later occurrences is the series moved
            // on, COUNT and all: what a finish here leaves behind when its own write did not get
            // through.
            Task open = w.task;
            open.time = there->task.time;
            open.showTime = there->task.showTime;
            const unsigned others = w.fields & ~kSyncTime;
            const QByteArray start =
                others ? UpdateVTodo(copy, open, others, w.sortOrder, in.now) : copy;
            const QByteArray moved =
                start.isEmpty() || w.task.time.GetTime() <= there->task.time.GetTime()
                    ? QByteArray()
                    : MoveSeriesOnTo(start, w.task.time, w.task.showTime != 0, in.now);
            if (!moved.isEmpty()) merge.writes[i].object = moved;
            continue;
        }
        SyncedItem& entry = merge.items[w.item];
        if (MovedPastHere(in, w, *there)) {
            // Another client finished the occurrence this side showed and moved the series on:
            // it is done already, and the series waits here at the server's date.
            Task series = w.task;
            series.state = TASK_OPEN;
            series.time = there->task.time;
            series.showTime = there->task.showTime;
            series.ledger.SetChangedAt(TaskField::State, in.now.GetTime());
            Print(series);
            merge.table[entry.slot] = series;
            merge.tableChanged = true;
            entry.task = series;
            merge.writes[i].task = series;
            merge.writes[i].fields &= ~kStateBits;
            dropped[i] = merge.writes[i].fields == 0;
            continue;
        }

        // What else changed here goes to the series; its date moves on from the server's.
        Task open = w.task;
        open.state = TASK_OPEN;
        open.time = there->task.time;
        open.showTime = there->task.showTime;
        const unsigned others = w.fields & ~(kStateBits | kSyncTime);
        QByteArray start = others ? UpdateVTodo(copy, open, others, w.sortOrder, in.now) : copy;
        // Finished at a later occurrence than the server's: an earlier finish here never got
        // there (its writes were cut short). The series moves on to the one finished first.
        QByteArray from = copy;
        if (!start.isEmpty() && w.task.time.GetTime() > there->task.time.GetTime() &&
            FollowsInSeries(copy, there->task.time, w.task.time)) {
            const QByteArray ahead =
                MoveSeriesOnTo(start, w.task.time, w.task.showTime != 0, in.now);
            const QByteArray doneFrom =
                ahead.isEmpty() ? QByteArray()
                                : MoveSeriesOnTo(copy, w.task.time, w.task.showTime != 0, in.now);
            if (!ahead.isEmpty() && !doneFrom.isEmpty()) {
                start = ahead;
                from = doneFrom;
            }
        }
        const QByteArray moved = start.isEmpty() ? QByteArray() : MoveSeriesOn(start, in.now);
        // No occurrence after this one: finishing it ends the series, which is what it says.
        if (moved.isEmpty()) continue;
        const std::optional<RemoteTask> next = ReadVTodo(moved, in.now, nullptr);
        const QByteArray uid = in.newUid();
        const int doneSlot = static_cast<int>(merge.table.size());
        // At the end of the table, and of the server's order.
        qint64 order = 0;
        for (const SyncedItem& item : merge.items) order = std::max(order, item.sortOrder);
        order += kSortOrderStep;
        const QByteArray finished = FinishedOccurrence(from, uid, w.task, order, in.now);
        if (!next || finished.isEmpty()) continue;

        if (static_cast<int>(merge.table.size()) >= in.capacity) {
            // No slot for the occurrence done: the finish waits here, unsent, for room.
            ++merge.leftForRoom;
            entry.task.state = TASK_OPEN;
            merge.writes[i].fields &= ~kStateBits;
            dropped[i] = merge.writes[i].fields == 0;
            continue;
        }
        // The series keeps its identity, changed now; the occurrence done is a task new here.
        open.time = next->task.time;
        open.showTime = next->task.showTime;
        open.ledger.SetChangedAt(TaskField::Time, in.now.GetTime());
        open.ledger.SetChangedAt(TaskField::State, in.now.GetTime());
        Print(open);
        merge.table[entry.slot] = open;
        entry.task = open;
        merge.writes[i].task = open;
        merge.writes[i].object = moved;

        Task occurrence = w.task;
        const bool due = occurrence.ledger.due;
        occurrence.ledger = LedgerEntry();
        occurrence.ledger.id = in.newId ? in.newId() : TaskId::Random();
        occurrence.ledger.created = in.now.GetTime();
        for (int64_t& changed : occurrence.ledger.changed) changed = in.now.GetTime();
        occurrence.ledger.due = due;
        Print(occurrence);
        merge.table.push_back(occurrence);
        merge.tableChanged = true;
        SyncedItem done;
        done.id = occurrence.ledger.id;
        done.uid = uid;
        done.task = occurrence;
        done.slot = doneSlot;
        done.sortOrder = order;
        merge.items.push_back(done);
        ServerWrite create;
        create.kind = ServerWrite::Create;
        create.uid = uid;
        create.fields = kSyncAll;
        create.task = occurrence;
        create.sortOrder = order;
        create.item = merge.items.size() - 1;
        create.object = finished;
        // Once the series has moved on: a series that did not is still the occurrence to do,
        // and the finish here goes again next time (or meets another device's).
        create.after = w.item;
        merge.writes.push_back(create);
    }
    std::vector<ServerWrite> kept;
    kept.reserve(merge.writes.size());
    for (size_t i = 0; i < merge.writes.size(); ++i)
        if (i >= count || !dropped[i]) kept.push_back(std::move(merge.writes[i]));
    merge.writes = std::move(kept);
}
