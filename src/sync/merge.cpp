#include "sync/merge.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "store/quondadoc.h"
#include "sync/mergeorder.h"

namespace {

bool SameText(const SyncTask& a, const SyncTask& b) {
    return a.text == b.text;
}
// The finish time belongs to the state only once a task is finished: an open task's finish time
// is a leftover of an edit and never travels.
bool SameState(const SyncTask& a, const SyncTask& b) {
    return a.state == b.state && (a.state == TASK_OPEN || a.doneTime == b.doneTime);
}
bool SameMark(const SyncTask& a, const SyncTask& b) {
    return (a.mark != 0) == (b.mark != 0);
}
bool SameDue(const SyncTask& a, const SyncTask& b) {
    return a.time == b.time && (a.showTime != 0) == (b.showTime != 0);
}
// What a move carries along: a task moved is the same task.
bool SameContent(const SyncTask& a, const SyncTask& b) {
    return SameText(a, b) && SameDue(a, b) && SameMark(a, b);
}
bool SameTask(const SyncTask& a, const SyncTask& b) {
    return SameContent(a, b) && SameState(a, b);
}
bool Syncable(const SyncTask& task) {
    return task.state == TASK_OPEN || task.state == TASK_DONE || task.state == TASK_EXCLUDED;
}

constexpr int kNone = -1;

// Pairs the unpaired entries of two sequences whose keys are equal, in order: the first unpaired
// of one side with the first unpaired of the other that shares its key.
template <typename Key, typename KeyA, typename KeyB>
void PairByKey(std::vector<int>& aToB, std::vector<int>& bToA, KeyA keyA, KeyB keyB) {
    std::multimap<Key, int> open;
    for (int b = 0; b < static_cast<int>(bToA.size()); ++b)
        if (bToA[b] == kNone) open.emplace(keyB(b), b);
    for (int a = 0; a < static_cast<int>(aToB.size()); ++a) {
        if (aToB[a] != kNone) continue;
        auto it = open.find(keyA(a));
        if (it == open.end()) continue;
        aToB[a] = it->second;
        bToA[it->second] = a;
        open.erase(it);
    }
}

using ContentKey = std::tuple<CString, int64_t, bool, bool>;
ContentKey KeyOf(const SyncTask& t) {
    return {t.text, t.time.GetTime(), t.showTime != 0, t.mark != 0};
}
using TaskKey = std::tuple<CString, int64_t, bool, bool, int>;
TaskKey FullKeyOf(const SyncTask& t) {
    return {t.text, t.time.GetTime(), t.showTime != 0, t.mark != 0, t.state};
}
using DueKey = std::tuple<CString, int64_t, bool>;
DueKey DueKeyOf(const SyncTask& t) {
    return {t.text, t.time.GetTime(), t.showTime != 0};
}

class Merger {
public:
    explicit Merger(const MergeInput& in) : m_in(in) {}

    MergeResult Run() {
        m_out.table = m_in.local;
        PairBaseWithRemote();
        PairBaseWithLocal();
        PairNewLocalWithNewRemote();

        for (size_t b = 0; b < m_in.base.size(); ++b) MergeKnown(b);
        for (size_t l = 0; l < m_in.local.size(); ++l)
            if (m_baseOfLocal[l] == kNone && m_remoteOfLocal[l] != kNone)
                MergeFoundAgain(static_cast<int>(l), m_remoteOfLocal[l]);
        for (size_t l = 0; l < m_in.local.size(); ++l)
            if (m_baseOfLocal[l] == kNone && m_remoteOfLocal[l] == kNone && Syncable(m_in.local[l]))
                CreateOnServer(static_cast<int>(l));
        TakeNewFromServer();
        PutInOrder(m_in, m_out);
        return std::move(m_out);
    }

private:
    void PairBaseWithRemote() {
        std::map<QString, int> byHref;
        for (size_t r = 0; r < m_in.remote.size(); ++r)
            byHref.emplace(m_in.remote[r].href, static_cast<int>(r));
        m_remoteOfBase.assign(m_in.base.size(), kNone);
        m_baseOfRemote.assign(m_in.remote.size(), kNone);
        for (size_t b = 0; b < m_in.base.size(); ++b) {
            if (m_in.base[b].goneThere) continue;
            auto it = byHref.find(m_in.base[b].href);
            if (it == byHref.end() || m_baseOfRemote[it->second] != kNone) continue;
            m_remoteOfBase[b] = it->second;
            m_baseOfRemote[it->second] = static_cast<int>(b);
        }
    }

    // The table has no identifiers: a task is found again where it stood, or, moved, by its
    // content, or, edited after a move, by what the edit kept.
    void PairBaseWithLocal() {
        const auto& base = m_in.base;
        const auto& local = m_in.local;
        m_localOfBase.assign(base.size(), kNone);
        m_baseOfLocal.assign(local.size(), kNone);
        m_remoteOfLocal.assign(local.size(), kNone);
        m_localOfRemote.assign(m_in.remote.size(), kNone);
        // A sync cut short after the table was saved left the server's changes here already:
        // the server's present content finds a task as well as the content of the last sync.
        auto there = [&](int b) {
            const int r = m_remoteOfBase[b];
            return r == kNone ? base[b].task : RemoteView(m_in.remote[r], base[b].task);
        };
        // Strongest evidence first: where it stood with what it held, then what it held
        // anywhere, then less and less of it.
        auto atSlot = [&](auto matches) {
            for (size_t b = 0; b < base.size(); ++b) {
                const int s = base[b].slot;
                if (m_localOfBase[b] == kNone && s >= 0 && s < static_cast<int>(local.size()) &&
                    m_baseOfLocal[s] == kNone && Syncable(local[s]) &&
                    matches(static_cast<int>(b), local[s])) {
                    m_localOfBase[b] = s;
                    m_baseOfLocal[s] = static_cast<int>(b);
                }
            }
        };
        atSlot([&](int b, const SyncTask& l) {
            return SameContent(l, base[b].task) || SameContent(l, there(b));
        });
        // What the server holds now, items new to this side included: a task that a sync cut
        // short has brought here already is that item, not the one it resembles.
        {
            const auto& remote = m_in.remote;
            std::vector<int> localSide(local.size(), kNone);
            std::vector<int> remoteSide(remote.size(), kNone);
            for (size_t l = 0; l < local.size(); ++l)
                if (m_baseOfLocal[l] != kNone || !Syncable(local[l])) localSide[l] = -2;
            for (size_t r = 0; r < remote.size(); ++r) {
                const int b = m_baseOfRemote[r];
                if (b != kNone && m_localOfBase[b] != kNone) remoteSide[r] = -2;
            }
            PairByKey<ContentKey>(
                localSide, remoteSide, [&](int l) { return KeyOf(local[l]); },
                [&](int r) {
                    const int b = m_baseOfRemote[r];
                    return KeyOf(b == kNone ? remote[r].task : there(b));
                });
            for (size_t l = 0; l < local.size(); ++l) {
                const int r = localSide[l];
                if (r < 0) continue;
                const int b = m_baseOfRemote[r];
                if (b != kNone) {
                    m_localOfBase[b] = static_cast<int>(l);
                    m_baseOfLocal[l] = b;
                } else {
                    m_remoteOfLocal[l] = r;
                    m_localOfRemote[r] = static_cast<int>(l);
                }
            }
        }
        // Held out of the passes below; given back at the end.
        constexpr int kTakenByNewItem = -2;
        for (size_t l = 0; l < local.size(); ++l)
            if (m_remoteOfLocal[l] != kNone) m_baseOfLocal[l] = kTakenByNewItem;
        atSlot([&](int b, const SyncTask& l) {
            const SyncTask now = there(b);
            return SameText(l, base[b].task) || SameDue(l, base[b].task) || SameText(l, now) ||
                   SameDue(l, now);
        });
        PairByKey<ContentKey>(
            m_localOfBase, m_baseOfLocal, [&](int b) { return KeyOf(base[b].task); },
            [&](int l) { return KeyOf(local[l]); });
        PairByKey<DueKey>(
            m_localOfBase, m_baseOfLocal, [&](int b) { return DueKeyOf(base[b].task); },
            [&](int l) { return DueKeyOf(local[l]); });
        PairByKey<CString>(
            m_localOfBase, m_baseOfLocal, [&](int b) { return base[b].task.text; },
            [&](int l) { return local[l].text; });
        // Edited where it stood: everything changed but the place.
        atSlot([](int, const SyncTask&) { return true; });
        // Moved and edited: what is left of the slots the last sync knew, in order. Slots past
        // those are tasks added since.
        int known = 0;
        for (const SyncedItem& item : base) known = std::max(known, item.slot + 1);
        size_t l = 0;
        for (size_t b = 0; b < base.size(); ++b) {
            if (m_localOfBase[b] != kNone) continue;
            while (l < local.size() && static_cast<int>(l) < known &&
                   (m_baseOfLocal[l] != kNone || !Syncable(local[l])))
                ++l;
            if (l >= local.size() || static_cast<int>(l) >= known) break;
            m_localOfBase[b] = static_cast<int>(l);
            m_baseOfLocal[l] = static_cast<int>(b);
        }
        for (int& b : m_baseOfLocal)
            if (b == kTakenByNewItem) b = kNone;
    }

    // Without a state (a new machine, a deleted data folder) or after a sync cut short, a task
    // here and an item there that hold the same task are one task, never two.
    void PairNewLocalWithNewRemote() {
        const auto& local = m_in.local;
        const auto& remote = m_in.remote;
        std::vector<int> localSide(local.size(), kNone);
        std::vector<int> remoteSide(remote.size(), kNone);
        // Only the unpaired take part: mark the paired as taken.
        for (size_t l = 0; l < local.size(); ++l)
            if (m_baseOfLocal[l] != kNone || !Syncable(local[l])) localSide[l] = -2;
        for (size_t r = 0; r < remote.size(); ++r)
            if (m_baseOfRemote[r] != kNone) remoteSide[r] = -2;
        for (size_t l = 0; l < local.size(); ++l)
            if (m_remoteOfLocal[l] != kNone) {
                localSide[l] = m_remoteOfLocal[l];
                remoteSide[m_remoteOfLocal[l]] = static_cast<int>(l);
            }
        PairByKey<TaskKey>(
            localSide, remoteSide, [&](int l) { return FullKeyOf(local[l]); },
            [&](int r) { return FullKeyOf(remote[r].task); });
        PairByKey<DueKey>(
            localSide, remoteSide, [&](int l) { return DueKeyOf(local[l]); },
            [&](int r) { return DueKeyOf(remote[r].task); });
        PairByKey<CString>(
            localSide, remoteSide, [&](int l) { return local[l].text; },
            [&](int r) { return remote[r].task.text; });
        for (size_t l = 0; l < local.size(); ++l)
            if (localSide[l] >= 0) {
                m_remoteOfLocal[l] = localSide[l];
                m_localOfRemote[localSide[l]] = static_cast<int>(l);
            }
    }

    bool RemoteIsLater(const RemoteItem& r) const {
        return r.lastModified && r.lastModified->GetTime() > m_in.localWritten.GetTime();
    }

    // The server's item as this side sees it: a made-up item time is no value of the server's.
    SyncTask RemoteView(const RemoteItem& r, const SyncTask& known) const {
        SyncTask t = r.task;
        if (r.timeDerived) {
            t.time = known.time;
            t.showTime = known.showTime;
        }
        if (t.state == TASK_OPEN) t.doneTime = known.doneTime;
        return t;
    }

    struct Outcome {
        SyncTask task;
        unsigned toServer = 0;
        bool changedHere = false;
        std::optional<SyncTask> loser;
    };

    // Property by property; base null when the two were paired by content with no state.
    Outcome MergeTask(const SyncTask* base, const SyncTask& local, const SyncTask& remote,
                      bool remoteLater) const {
        Outcome o;
        o.task = local;
        bool contentConflict = false;
        bool anyConflict = false;
        auto merge = [&](auto same, unsigned bits, auto take, bool content) {
            const bool here = base ? !same(local, *base) : !same(local, remote);
            const bool there = base ? !same(remote, *base) : !same(local, remote);
            if (!here && !there) return;
            if (here && !there) {
                o.toServer |= bits;
                return;
            }
            if (!here && there) {
                take(o.task, remote);
                o.changedHere = true;
                return;
            }
            if (same(local, remote)) return;
            anyConflict = true;
            contentConflict = contentConflict || content;
            if (remoteLater) {
                take(o.task, remote);
                o.changedHere = true;
            } else {
                o.toServer |= bits;
            }
        };
        merge(
            SameText, kSyncText, [](SyncTask& t, const SyncTask& r) { t.text = r.text; }, true);
        merge(
            SameDue, kSyncTime,
            [](SyncTask& t, const SyncTask& r) {
                t.time = r.time;
                t.showTime = r.showTime;
            },
            true);
        merge(
            SameMark, kSyncMark, [](SyncTask& t, const SyncTask& r) { t.mark = r.mark; }, false);
        merge(
            SameState, kSyncState | kSyncDoneTime,
            [](SyncTask& t, const SyncTask& r) {
                t.state = r.state;
                if (r.state != TASK_OPEN) t.doneTime = r.doneTime;
            },
            false);
        if (anyConflict && contentConflict) o.loser = remoteLater ? local : remote;
        return o;
    }

    bool HasRoom(int more) const {
        return static_cast<int>(m_out.table.size()) + more <= m_in.capacity;
    }

    int Append(const SyncTask& task) {
        m_out.table.push_back(task);
        m_out.tableChanged = true;
        return static_cast<int>(m_out.table.size()) - 1;
    }

    // A version that lost a conflict, kept as an excluded task here and there.
    void KeepLoser(SyncTask loser) {
        loser.state = TASK_EXCLUDED;
        loser.doneTime = m_in.now;
        const int slot = Append(loser);
        ++m_out.keptExcluded;
        CreateOnServer(slot);
    }

    void Write(ServerWrite::Kind kind, const SyncedItem& entry, unsigned fields,
               std::optional<SyncedItem> onFailure) {
        ServerWrite w;
        w.kind = kind;
        w.href = entry.href;
        w.uid = entry.uid;
        w.etag = kind == ServerWrite::Update ? entry.etag : QByteArray();
        w.fields = fields;
        w.task = entry.task;
        w.sortOrder = entry.sortOrder;
        w.item = m_out.items.size() - 1;
        w.onFailure = std::move(onFailure);
        m_out.writes.push_back(std::move(w));
    }

    void SetLocal(int slot, const SyncTask& task) {
        if (SameTask(m_out.table[slot], task) && m_out.table[slot].doneTime == task.doneTime)
            return;
        m_out.table[slot] = task;
        m_out.tableChanged = true;
        ++m_out.received;
    }

    // Both sides had it at the last sync.
    void MergeKnown(size_t b) {
        const SyncedItem& base = m_in.base[b];
        const int slot = m_localOfBase[b];
        const int r = m_remoteOfBase[b];
        if (slot == kNone && r == kNone) return;
        if (slot == kNone) {
            // The file lost it (replaced by another version, say): the server's copy comes back.
            const RemoteItem& remote = m_in.remote[r];
            if (!HasRoom(1)) {
                ++m_out.leftForRoom;
                return;
            }
            SyncedItem entry = base;
            entry.task = RemoteView(remote, base.task);
            entry.etag = remote.etag;
            entry.sortOrder = remote.sortOrder.value_or(base.sortOrder);
            entry.timeDerived = remote.timeDerived;
            entry.slot = Append(entry.task);
            ++m_out.received;
            m_out.items.push_back(entry);
            return;
        }
        const SyncTask& local = m_in.local[slot];
        if (r == kNone) {
            // A text or a date changed here is work worth making again there; a state or a mark
            // alone is not, against a delete. Once gone, any change here (a restore) brings it
            // back.
            const bool workHere = base.goneThere ? !SameTask(local, base.task)
                                                 : !SameText(local, base.task) ||
                                                       !SameDue(local, base.task);
            if (base.goneThere && !workHere) {
                SyncedItem entry = base;
                entry.slot = slot;
                m_out.items.push_back(entry);
            } else if (workHere) {
                // Deleted there, changed here: made again there, with its old name.
                SyncedItem entry = base;
                entry.task = local;
                entry.slot = slot;
                entry.sortOrder = slot;
                entry.timeDerived = false;
                entry.goneThere = false;
                m_out.items.push_back(entry);
                Write(ServerWrite::Create, entry, kSyncAll, base);
            } else {
                // Deleted there: Quonda deletes nothing, the task leaves the lists, and is
                // remembered as gone so that it is not sent back.
                SyncTask excluded = local;
                if (excluded.state == TASK_OPEN) excluded.doneTime = m_in.now;
                excluded.state = TASK_EXCLUDED;
                SetLocal(slot, excluded);
                SyncedItem entry = base;
                entry.task = excluded;
                entry.slot = slot;
                entry.goneThere = true;
                m_out.items.push_back(entry);
            }
            return;
        }
        const RemoteItem& remote = m_in.remote[r];
        const SyncTask there = RemoteView(remote, base.task);
        Outcome o = MergeTask(&base.task, local, there, RemoteIsLater(remote));
        if (o.loser && !HasRoom(1)) {
            // No room for the version that would lose: leave both sides as they are for now.
            ++m_out.leftForRoom;
            m_out.items.push_back(base);
            return;
        }
        SyncedItem entry = base;
        entry.task = o.task;
        entry.etag = remote.etag;
        entry.slot = slot;
        entry.sortOrder = remote.sortOrder.value_or(base.sortOrder);
        entry.timeDerived = remote.timeDerived && !(o.toServer & kSyncTime);
        Settle(slot, entry, o, there, remote, entry);
    }

    // Applies a merged task here, keeps its entry and sends what changed here. When the write
    // fails the entry holds the server's version, so that the next sync sees the change again.
    void Settle(int slot, const SyncedItem& entry, const Outcome& o, const SyncTask& there,
                const RemoteItem& remote, SyncedItem failed) {
        if (o.changedHere) SetLocal(slot, o.task);
        m_out.items.push_back(entry);
        if (o.toServer) {
            failed.task = there;
            failed.timeDerived = remote.timeDerived;
            Write(ServerWrite::Update, entry, o.toServer, failed);
        }
        if (o.loser) KeepLoser(*o.loser);
    }

    // A task here and an item there that no state links, found to be the same task.
    void MergeFoundAgain(int slot, int r) {
        const RemoteItem& remote = m_in.remote[r];
        const SyncTask& local = m_in.local[slot];
        const SyncTask there = RemoteView(remote, local);
        Outcome o = MergeTask(nullptr, local, there, RemoteIsLater(remote));
        if (o.loser && !HasRoom(1)) o.loser.reset();
        SyncedItem entry;
        entry.uid = remote.uid;
        entry.href = remote.href;
        entry.etag = remote.etag;
        entry.task = o.task;
        entry.slot = slot;
        entry.sortOrder = remote.sortOrder.value_or(slot);
        entry.timeDerived = remote.timeDerived && !(o.toServer & kSyncTime);
        Settle(slot, entry, o, there, remote, entry);
    }

    void CreateOnServer(int slot) {
        SyncedItem entry;
        entry.uid = m_in.newUid();
        entry.task = m_out.table[slot];
        entry.slot = slot;
        entry.sortOrder = slot;
        m_out.items.push_back(entry);
        Write(ServerWrite::Create, entry, kSyncAll, std::nullopt);
    }

    // Items new on the server join the end of the table, as an added task would, in the
    // server's manual order.
    void TakeNewFromServer() {
        std::vector<int> fresh;
        for (size_t r = 0; r < m_in.remote.size(); ++r)
            if (m_baseOfRemote[r] == kNone && m_localOfRemote[r] == kNone)
                fresh.push_back(static_cast<int>(r));
        const auto& remote = m_in.remote;
        std::stable_sort(fresh.begin(), fresh.end(), [&](int a, int b) {
            const auto& ra = remote[a];
            const auto& rb = remote[b];
            if (ra.sortOrder.has_value() != rb.sortOrder.has_value())
                return ra.sortOrder.has_value();
            if (ra.sortOrder && *ra.sortOrder != *rb.sortOrder)
                return *ra.sortOrder < *rb.sortOrder;
            return ra.href < rb.href;
        });
        for (int r : fresh) {
            if (!HasRoom(1)) {
                ++m_out.leftForRoom;
                continue;
            }
            SyncTask task = remote[r].task;
            if (task.state == TASK_OPEN) task.doneTime = CTime();
            if (remote[r].timeDerived) task.showTime = 0;
            SyncedItem entry;
            entry.uid = remote[r].uid;
            entry.href = remote[r].href;
            entry.etag = remote[r].etag;
            entry.task = task;
            entry.slot = Append(task);
            entry.sortOrder = remote[r].sortOrder.value_or(entry.slot);
            entry.timeDerived = remote[r].timeDerived;
            ++m_out.received;
            m_out.items.push_back(entry);
        }
    }

    const MergeInput& m_in;
    MergeResult m_out;
    std::vector<int> m_localOfBase, m_baseOfLocal;
    std::vector<int> m_remoteOfBase, m_baseOfRemote;
    std::vector<int> m_remoteOfLocal, m_localOfRemote;
};

}  // namespace

MergeResult MergeSync(const MergeInput& input) {
    return Merger(input).Run();
}
