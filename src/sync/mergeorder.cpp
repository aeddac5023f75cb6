#include "sync/mergeorder.h"

#include <algorithm>
#include <map>

#include "store/task.h"
#include "sync/sortorder.h"

namespace {

// What is known of one item's manual order value.
struct Values {
    std::optional<qint64> base;    // both sides had it at the last sync
    std::optional<qint64> remote;  // the server has it now
    bool remoteGiven = false;      // the server's item names it (rather than its CREATED)
    bool openSeries = false;       // the server's item is a series still to do
};

}  // namespace

void PutInOrder(const MergeInput& in, MergeResult& out) {
    std::map<QString, const SyncedItem*> baseByHref;
    for (const SyncedItem& b : in.base)
        if (!b.href.isEmpty()) baseByHref.emplace(b.href, &b);
    std::map<QString, const RemoteItem*> remoteByHref;
    for (const RemoteItem& r : in.remote) remoteByHref.emplace(r.href, &r);

    const size_t tableSize = out.table.size();
    const size_t localCount = std::min(in.local.size(), tableSize);
    std::vector<int> itemOf(tableSize, -1);
    std::vector<Values> values(out.items.size());
    for (size_t i = 0; i < out.items.size(); ++i) {
        const SyncedItem& item = out.items[i];
        if (item.slot < 0 || size_t(item.slot) >= tableSize || itemOf[size_t(item.slot)] >= 0)
            continue;
        itemOf[size_t(item.slot)] = int(i);
        if (item.href.isEmpty()) continue;
        if (auto b = baseByHref.find(item.href); b != baseByHref.end())
            values[i].base = b->second->sortOrder;
        if (auto r = remoteByHref.find(item.href);
            r != remoteByHref.end() && r->second->sortOrder) {
            values[i].remote = r->second->sortOrder;
            values[i].remoteGiven = r->second->sortOrderGiven;
        }
        if (auto r = remoteByHref.find(item.href); r != remoteByHref.end())
            values[i].openSeries = r->second->repeats && r->second->task.state == TASK_OPEN;
    }
    std::vector<int> writeOf(out.items.size(), -1);
    for (size_t w = 0; w < out.writes.size(); ++w)
        if (out.writes[w].item < writeOf.size()) writeOf[out.writes[w].item] = int(w);
    // A series finished here comes back open where it stands, at its next occurrence: it keeps
    // its place among the open tasks, or what comes from the server would be placed past it.
    auto open = [&](size_t s) {
        const TaskState state = static_cast<TaskState>(out.table[s].state);
        return state == TASK_OPEN ||
               (state == TASK_DONE && itemOf[s] >= 0 && values[size_t(itemOf[s])].openSeries);
    };
    // Equal values stand in the order of their names, as the server's tasks are placed here.
    std::vector<int64_t> tie(out.items.size(), 0);
    {
        std::vector<std::pair<QString, size_t>> names;
        for (size_t i = 0; i < out.items.size(); ++i) names.emplace_back(out.items[i].href, i);
        std::sort(names.begin(), names.end());
        for (size_t n = 0; n < names.size(); ++n) tie[names[n].second] = int64_t(n);
    }

    // Placed by the server's value: what came from there, what was moved there, and, with no
    // record of the last sync, what was found there again (linking keeps the server's order).
    std::vector<bool> byServer(tableSize, false);
    for (size_t s = 0; s < tableSize; ++s) {
        if (itemOf[s] < 0) continue;
        const Values& v = values[size_t(itemOf[s])];
        byServer[s] =
            v.remote && (s >= localCount || !v.base || (v.remoteGiven && *v.base != *v.remote));
    }
    // What stays where it stands with its value: of the open tasks the last sync knew, the most
    // whose values still rise along the list. The others were moved here.
    std::vector<size_t> known;
    std::vector<OrderEntry> entries;
    for (size_t s = 0; s < localCount; ++s) {
        const int i = itemOf[s];
        if (i < 0 || byServer[s] || !open(s) || !values[size_t(i)].base) continue;
        known.push_back(s);
        entries.push_back({values[size_t(i)].base, tie[size_t(i)], true, writeOf[size_t(i)] >= 0});
    }
    const std::vector<int64_t> kept = PlaceInOrder(entries);
    using Key = std::pair<qint64, int64_t>;       // a value and its tie
    std::vector<std::pair<Key, size_t>> anchors;  // rising in value and in slot
    std::vector<bool> anchored(tableSize, false);
    for (size_t k = 0; k < known.size(); ++k) {
        const Key key{kept[k], entries[k].tie};
        if (kept[k] != *entries[k].value) continue;
        if (!anchors.empty() && anchors.back().first >= key) continue;
        anchors.emplace_back(key, known[k]);
        anchored[known[k]] = true;
    }

    // The new table: each task placed by the server goes right after the last anchor whose value
    // is not above its own, in the server's order; everything else stays in the order it has.
    std::vector<size_t> incoming;
    for (size_t s = 0; s < tableSize; ++s)
        if (byServer[s]) incoming.push_back(s);
    auto remoteOf = [&](size_t s) {
        return Key{*values[size_t(itemOf[s])].remote, tie[size_t(itemOf[s])]};
    };
    std::sort(incoming.begin(), incoming.end(),
              [&](size_t a, size_t b) { return remoteOf(a) < remoteOf(b); });
    std::vector<std::vector<size_t>> afterAnchor(anchors.size() + 1);
    for (size_t s : incoming) {
        const auto gap = std::upper_bound(anchors.begin(), anchors.end(), remoteOf(s),
                                          [](const Key& k, const auto& a) { return k < a.first; });
        afterAnchor[size_t(gap - anchors.begin())].push_back(s);
    }
    std::vector<size_t> order(afterAnchor[0]);
    order.reserve(tableSize);
    size_t anchorsPassed = 0;
    for (size_t s = 0; s < tableSize; ++s) {
        if (byServer[s]) continue;
        order.push_back(s);
        if (anchored[s]) {
            const auto& next = afterAnchor[++anchorsPassed];
            order.insert(order.end(), next.begin(), next.end());
        }
    }

    // The values along the new table: anchors and what the server placed keep theirs, what was
    // moved or added here gets one between its neighbours.
    std::vector<OrderEntry> placed;
    std::vector<size_t> placedItem;
    for (size_t s : order) {
        const int i = itemOf[s];
        if (i < 0) continue;
        const Values& v = values[size_t(i)];
        OrderEntry e;
        e.tie = tie[size_t(i)];
        e.ranked = open(s);
        e.sentAnyway = writeOf[size_t(i)] >= 0;
        if (anchored[s])
            e.value = v.base;
        else if (byServer[s])
            e.value = v.remote;
        else if (!e.ranked)
            e.value = v.base ? v.base : v.remote;
        placed.push_back(e);
        placedItem.push_back(size_t(i));
    }
    const std::vector<int64_t> given = PlaceInOrder(placed);

    std::vector<int> newSlot(tableSize, -1);
    bool reordered = false;
    for (size_t n = 0; n < order.size(); ++n) {
        newSlot[order[n]] = int(n);
        reordered = reordered || order[n] != n;
    }
    if (reordered) {
        decltype(out.table) table;
        table.reserve(tableSize);
        for (size_t s : order) table.push_back(std::move(out.table[s]));
        out.table = std::move(table);
        out.tableChanged = true;
        for (size_t s = localCount; s-- > 0;) {
            const int i = itemOf[s];
            if (i >= 0 && byServer[s] && values[size_t(i)].base && newSlot[s] != int(s))
                ++out.received;
        }
    }
    for (SyncedItem& item : out.items)
        if (item.slot >= 0 && size_t(item.slot) < tableSize) item.slot = newSlot[size_t(item.slot)];

    for (size_t k = 0; k < placed.size(); ++k) {
        const size_t i = placedItem[k];
        SyncedItem& item = out.items[i];
        item.sortOrder = given[k];
        const Values& v = values[i];
        // A server item without a value of its own has one made up from when it was read: it
        // changes with every fetch and is no move. Only a value of ours is worth sending then.
        const bool thereAlready =
            v.remote && (*v.remote == given[k] || (!v.remoteGiven && v.base == given[k]));
        if (writeOf[i] >= 0) {
            ServerWrite& w = out.writes[size_t(writeOf[i])];
            w.sortOrder = given[k];
            // Written anyway: a made-up value goes along and is the server's from now on, so
            // that every device orders the task alike.
            if (w.kind == ServerWrite::Update && (!thereAlready || !v.remoteGiven))
                w.fields |= kSyncSortOrder;
            if (w.onFailure) {
                w.onFailure->slot = item.slot;
                if (v.remote) w.onFailure->sortOrder = *v.remote;
            }
            continue;
        }
        if (thereAlready || item.goneThere || item.href.isEmpty() || !v.remote) continue;
        // The value alone changed: an update of it, the item otherwise as the server has it.
        ServerWrite w;
        w.kind = ServerWrite::Update;
        w.href = item.href;
        w.uid = item.uid;
        w.etag = item.etag;
        w.fields = kSyncSortOrder;
        w.task = item.task;
        w.sortOrder = given[k];
        w.item = i;
        SyncedItem failed = item;
        failed.sortOrder = *v.remote;
        w.onFailure = failed;
        out.writes.push_back(std::move(w));
    }
}
