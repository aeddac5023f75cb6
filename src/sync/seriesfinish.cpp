#include "sync/seriesfinish.h"

#include "store/quondadoc.h"
#include "sync/series.h"
#include "sync/vtodo.h"

namespace {

constexpr unsigned kStateBits = kSyncState | kSyncDoneTime;

}  // namespace

void MoveFinishedSeriesOn(const MergeInput& in, MergeResult& merge,
                          const std::function<QByteArray(const QString& href)>& serverCopy) {
    const size_t count = merge.writes.size();
    std::vector<bool> dropped(count, false);
    for (size_t i = 0; i < count; ++i) {
        const ServerWrite w = merge.writes[i];  // a copy: the creates below grow the list
        if (w.kind != ServerWrite::Update || !(w.fields & kSyncState) ||
            w.task.state != TASK_DONE || !w.object.isEmpty())
            continue;
        const QByteArray copy = serverCopy(w.href);
        if (copy.isEmpty()) continue;
        const std::optional<RemoteTask> there = ReadVTodo(copy, in.now, nullptr);
        if (!there || !there->repeats || there->task.state != TASK_OPEN) continue;

        // What else changed here goes to the series; its date moves on from the server's.
        Task open = w.task;
        open.state = TASK_OPEN;
        open.time = there->task.time;
        open.showTime = there->task.showTime;
        const unsigned others = w.fields & ~(kStateBits | kSyncTime);
        const QByteArray start =
            others ? UpdateVTodo(copy, open, others, w.sortOrder, in.now) : copy;
        const QByteArray moved = start.isEmpty() ? QByteArray() : MoveSeriesOn(start, in.now);
        // No occurrence after this one: finishing it ends the series, which is what it says.
        if (moved.isEmpty()) continue;
        const std::optional<RemoteTask> next = ReadVTodo(moved, in.now, nullptr);
        const QByteArray uid = in.newUid();
        const int doneSlot = static_cast<int>(merge.table.size());
        const QByteArray finished = FinishedOccurrence(copy, uid, w.task, doneSlot, in.now);
        if (!next || finished.isEmpty()) continue;

        SyncedItem& entry = merge.items[w.item];
        if (static_cast<int>(merge.table.size()) >= in.capacity) {
            // No slot for the occurrence done: the finish waits here, unsent, for room.
            ++merge.leftForRoom;
            entry.task.state = TASK_OPEN;
            merge.writes[i].fields &= ~kStateBits;
            dropped[i] = merge.writes[i].fields == 0;
            continue;
        }
        open.time = next->task.time;
        open.showTime = next->task.showTime;
        merge.table[entry.slot] = open;
        entry.task = open;
        merge.writes[i].task = open;
        merge.writes[i].object = moved;

        merge.table.push_back(w.task);
        merge.tableChanged = true;
        SyncedItem done;
        done.uid = uid;
        done.task = w.task;
        done.slot = doneSlot;
        done.sortOrder = doneSlot;
        merge.items.push_back(done);
        ServerWrite create;
        create.kind = ServerWrite::Create;
        create.uid = uid;
        create.fields = kSyncAll;
        create.task = w.task;
        create.sortOrder = doneSlot;
        create.item = merge.items.size() - 1;
        create.object = finished;
        merge.writes.push_back(create);
    }
    std::vector<ServerWrite> kept;
    kept.reserve(merge.writes.size());
    for (size_t i = 0; i < merge.writes.size(); ++i)
        if (i >= count || !dropped[i]) kept.push_back(std::move(merge.writes[i]));
    merge.writes = std::move(kept);
}
