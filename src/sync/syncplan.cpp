/*
 * Carries a sync's data from the last state to the next. SnapshotOf seeds the snapshot, the
 * listings and reports mark what to fetch, and TakeBodies fills it in. Once a merge has made a
 * plan, its new items are named, its writes withheld, confirmed, refused or renamed, and NextState
 * folds plan and snapshot together. Each write points at its entry by an index into plan.items, so
 * entries must keep their places until then: one to be dropped has its href cleared instead.
 */
#include "sync/syncplan.h"

#include <algorithm>

#include "store/taskcompare.h"
#include "sync/vtodo.h"

namespace {

// Below this many a multiget is quick on any server.
constexpr int kQueryAllFrom = 16;

// Flattens a parsed task into the form the snapshot holds. The raw object is carried along as the
// series only when the task repeats.
RemoteItem ItemOf(const QString& href, const QByteArray& etag, const RemoteTask& read,
                  const QByteArray& object) {
    RemoteItem item;
    item.href = href;
    item.etag = etag;
    item.uid = read.uid;
    item.task = read.task;
    // With neither a due nor a start date on the server, the task's time is marked as not coming
    // from there.
    item.timeDerived = !read.hasDue && !read.hasStart;
    item.timeOfDayMadeUp = read.timeOfDayMadeUp;
    item.doneTimeMadeUp = read.doneTimeMadeUp;
    item.sortOrder = read.sortOrder;
    item.sortOrderGiven = read.hasSortOrder;
    if (read.hasLastModified) item.lastModified = read.lastModified;
    item.repeats = read.repeats;
    if (read.repeats) item.series = object;
    return item;
}

// Works on the URL's path alone, so the href has no scheme or host: path /cal/tasks and UID a1
// give /cal/tasks/a1.ics, with or without a slash at the path's end.
QString HrefFor(const QUrl& collection, const QByteArray& uid) {
    const QString folder =
        collection.path().endsWith('/') ? collection.path() : collection.path() + '/';
    return folder + QString::fromLatin1(uid) + QStringLiteral(".ics");
}

// An equal ETag means the body already known still holds, so only new or changed members cost a
// fetch.
void WantIfChanged(const ServerSnapshot& snapshot, const QString& href, const QByteArray& etag,
                   QStringList& wanted) {
    auto known = snapshot.items.find(href);
    if (known == snapshot.items.end() || known->second.etag != etag) wanted.append(href);
}

}  // namespace

ServerSnapshot SnapshotOf(const SyncState& state) {
    ServerSnapshot snapshot;
    for (const SyncedItem& base : state.items) {
        // The server no longer holds this one. Left out of the snapshot, its href counts as
        // unknown and is fetched if it ever turns up again.
        if (base.goneThere) continue;
        KnownItem known;
        known.etag = base.etag;
        known.item.href = base.href;
        known.item.etag = base.etag;
        known.item.uid = base.uid;
        known.item.task = base.task;
        known.item.timeDerived = base.timeDerived;
        known.item.sortOrder = base.sortOrder;
        auto object = state.objects.find(base.href);
        if (object != state.objects.end()) known.object = object->second;
        // A value the server's copy does not name was made up when it was read.
        known.item.sortOrderGiven =
            known.object.isEmpty() || known.object.contains("X-APPLE-SORT-ORDER");
        // Read again only when it changed: a line of its rule is enough to know a series.
        known.item.repeats = known.object.contains("\nRRULE") || known.object.contains("\nRDATE");
        if (known.item.repeats) known.item.series = known.object;
        snapshot.items[base.href] = std::move(known);
    }
    return snapshot;
}

// The snapshot's copy wins because it may be newer. An entry with an empty object does not count
// as a copy and falls through to the last state.
QByteArray ServerCopy(const ServerSnapshot& snapshot, const SyncState& last, const QString& href) {
    auto known = snapshot.items.find(href);
    if (known != snapshot.items.end() && !known->second.object.isEmpty())
        return known->second.object;
    auto old = last.objects.find(href);
    return old != last.objects.end() ? old->second : QByteArray();
}

// Applies each member's fate to the snapshot. A changed item keeps its old entry here, and is only
// replaced once TakeBodies gets the new body.
QStringList TakeChanges(ServerSnapshot& snapshot, const SyncChanges& changes, bool fromScratch) {
    if (fromScratch) {
        // A listing from scratch names every member: what it leaves out is gone.
        for (auto it = snapshot.items.begin(); it != snapshot.items.end();)
            it = changes.members.count(it->first) ? std::next(it) : snapshot.items.erase(it);
    }
    QStringList wanted;
    for (const auto& [href, member] : changes.members) {
        switch (SyncChanges::FateOf(member)) {
            case SyncChanges::Gone:
                snapshot.items.erase(href);
                break;
            case SyncChanges::Unseen:
                // The entry in items is left as last known. A 404 or the like that counts as
                // removal has gone the other way by now; of the rest only 4xx is noted as refused,
                // so a 503 is merely unseen.
                snapshot.unseen.insert(href);
                if (member.status >= 400 && member.status < 500)
                    snapshot.refused[href] = member.status;
                break;
            case SyncChanges::Present:
                WantIfChanged(snapshot, href, member.etag, wanted);
                break;
        }
    }
    return wanted;
}

QStringList TakeLookUp(ServerSnapshot& snapshot, const SyncChanges& looked,
                       const QStringList& wanted) {
    // A wanted href stays when the look-up is silent about it or finds it present; one found gone
    // or unseen drops out, as fetching it would bring nothing.
    QStringList out;
    for (const QString& href : wanted) {
        auto member = looked.members.find(href);
        if (member == looked.members.end() ||
            SyncChanges::FateOf(member->second) == SyncChanges::Present)
            out.append(href);
    }
    // Passes false because a look-up names only some members: taken as a listing from scratch, it
    // would erase all the others.
    for (const QString& href : TakeChanges(snapshot, looked, false))
        if (!out.contains(href)) out.append(href);
    return out;
}

// The listing is taken as complete, so whatever it does not name is erased. An empty one therefore
// empties the snapshot, and must not stand in for a failed request.
QStringList TakeListing(ServerSnapshot& snapshot, const QList<DavItem>& listed) {
    QSet<QString> named;
    QStringList wanted;
    for (const DavItem& item : listed) {
        named.insert(item.href);
        WantIfChanged(snapshot, item.href, item.etag, wanted);
    }
    for (auto it = snapshot.items.begin(); it != snapshot.items.end();)
        it = named.contains(it->first) ? std::next(it) : snapshot.items.erase(it);
    return wanted;
}

// Replaces entries with what was read from the bodies, then settles the wanted hrefs that got no
// body. With wanted empty nothing can be missing, so no entry is erased for its absence.
void TakeBodies(ServerSnapshot& snapshot, const QList<DavItem>& bodies, const QSet<QString>& wanted,
                Answered answered, CTime arrived) {
    QSet<QString> missing = wanted;
    QList<const DavItem*> taken;
    QList<QByteArray> objects;
    for (const DavItem& item : bodies) {
        if (!wanted.isEmpty() && !wanted.contains(item.href)) continue;
        taken << &item;
        objects << item.data;
    }
    // Reading is most of a first sync's own work: all of it at once, on threads.
    std::vector<std::optional<RemoteTask>> tasks = ReadVTodos(objects, arrived);
    // taken, objects and tasks run in step: slot i of each is the same item. The pointers in taken
    // look into bodies, which must stay unchanged meanwhile.
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const DavItem& item = *taken[i];
        missing.remove(item.href);
        std::optional<RemoteTask>& read = tasks[size_t(i)];
        if (!read) {
            // An event or a note: not ours to show.
            snapshot.items.erase(item.href);
            continue;
        }
        KnownItem known;
        known.etag = item.etag;
        known.item = ItemOf(item.href, item.etag, *read, item.data);
        known.object = item.data;
        snapshot.items[item.href] = std::move(known);
    }
    for (const QString& href : missing) {
        if (answered == Answered::Everything)
            snapshot.items.erase(href);
        else
            snapshot.unseen.insert(href);  // neither gone nor as it was: asked about next time
    }
}

// Counts the server's items as those known plus the wanted ones not yet known. With 10 known and
// 20 wanted, 15 of them new, that is 25, and 40 > 25 asks for everything. With 30 known it is 45,
// and 40 falls short.
bool FetchEverythingFor(const QStringList& wanted, const ServerSnapshot& snapshot) {
    size_t onServer = snapshot.items.size();
    for (const QString& href : wanted) onServer += snapshot.items.count(href) ? 0 : 1;
    return wanted.size() >= kQueryAllFrom && size_t(wanted.size()) * 2 > onServer;
}

// A create that already has an href keeps it. The write and its entry get the same name, since the
// entry's href is what NextState files the item under.
void NameNewItems(MergeResult& plan, const QUrl& collection) {
    for (ServerWrite& write : plan.writes) {
        if (write.kind != ServerWrite::Create || !write.href.isEmpty()) continue;
        write.href = HrefFor(collection, write.uid);
        plan.items[write.item].href = write.href;
    }
}

// Without an onFailure entry the href is cleared rather than the item erased, which would shift
// the indexes the other writes hold. NextState skips it.
void TakeRefused(MergeResult& plan, size_t write) {
    const ServerWrite& w = plan.writes[write];
    if (w.onFailure)
        plan.items[w.item] = *w.onFailure;
    else
        plan.items[w.item].href.clear();
}

// Closes the gaps in plan.writes, so an index into it taken before this call may no longer fit.
// Call it before any write is sent by index.
void WithholdUnseen(MergeResult& plan, const QSet<QString>& unseen) {
    if (unseen.isEmpty()) return;
    std::vector<ServerWrite> kept;
    for (size_t i = 0; i < plan.writes.size(); ++i) {
        if (unseen.contains(plan.writes[i].href))
            TakeRefused(plan, i);
        else
            kept.push_back(std::move(plan.writes[i]));
    }
    plan.writes = std::move(kept);
}

// For an item made here this adds the snapshot entry, with only ETag and object filled in.
// NextState needs the object there, or it would keep the copy from before the write. An empty ETag
// differs from any the server later lists, so the item is then fetched again.
void TakeWritten(MergeResult& plan, ServerSnapshot& snapshot, size_t write,
                 const QByteArray& object, const QByteArray& etag) {
    const ServerWrite& w = plan.writes[write];
    plan.items[w.item].etag = etag;
    KnownItem& known = snapshot.items[w.href];
    known.etag = etag;
    known.object = object;
}

// Write and entry must change together, or the answer to the second try would be filed under the
// old name. The ETag is cleared because it belonged to the old item.
bool RenameForCopy(MergeResult& plan, size_t write, const QByteArray& newUid,
                   const QUrl& collection) {
    ServerWrite& w = plan.writes[write];
    // A write sent as it stands (a repeating task's occurrence) is no copy to make anew.
    if (w.kind != ServerWrite::Create || !w.object.isEmpty()) return false;
    w.uid = newUid;
    w.href = HrefFor(collection, newUid);
    w.etag.clear();
    // Made anew, the old item's name and copy are no longer this task's.
    w.onFailure.reset();
    SyncedItem& entry = plan.items[w.item];
    entry.uid = newUid;
    entry.href = w.href;
    entry.etag.clear();
    entry.goneThere = false;
    return true;
}

// Finds each uploaded task by its identity, wherever it now stands in the table.
bool MarkHeld(std::vector<Task>& table, const std::vector<SyncedItem>& uploaded, uint32_t tag) {
    std::map<TaskId, size_t> byId;
    for (size_t slot = 0; slot < table.size(); ++slot)
        if (!table[slot].ledger.id.IsNull()) byId.emplace(table[slot].ledger.id, slot);
    bool changed = false;
    for (const SyncedItem& item : uploaded) {
        Task* task = nullptr;
        // Without an identity only the slot is left to go by, and the table may have changed
        // since. The task there must also lack an identity and hold the same content, or another
        // task would be marked.
        if (!item.id.IsNull()) {
            const auto found = byId.find(item.id);
            if (found != byId.end()) task = &table[found->second];
        } else if (item.slot >= 0 && size_t(item.slot) < table.size() &&
                   table[size_t(item.slot)].ledger.id.IsNull() &&
                   SameInEffect(table[size_t(item.slot)], item.task)) {
            task = &table[size_t(item.slot)];
        }
        // A task already marked this way is passed over, so that true is returned only when the
        // table really differs.
        if (!task || (task->ledger.heldIn == tag && !task->ledger.goneThere &&
                      !task->ledger.editedSinceHeld))
            continue;
        task->ledger.heldIn = tag;
        task->ledger.goneThere = false;
        task->ledger.editedSinceHeld = false;
        changed = true;
    }
    return changed;
}

SyncState NextState(const SyncState& last, const MergeResult& plan, const ServerSnapshot& snapshot,
                    const QByteArray& newToken, bool madeAfterToken) {
    SyncState next;
    next.collection = last.collection;
    // What must come again next time must not be passed by.
    const bool comeAgain = plan.leftForRoom > 0 || !snapshot.unseen.isEmpty();
    // An empty token outranks the rest. Otherwise, with last token t1, new token t2 and one task
    // left for room, t1 is kept and the server reports the same changes again.
    next.syncToken = madeAfterToken ? QByteArray() : comeAgain ? last.syncToken : newToken;
    for (const SyncedItem& item : plan.items) {
        if (item.href.isEmpty()) continue;
        next.items.push_back(item);
        const QByteArray copy = ServerCopy(snapshot, last, item.href);
        if (!copy.isEmpty()) next.objects[item.href] = copy;
    }
    return next;
}
