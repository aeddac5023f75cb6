#include "sync/merge.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "store/ledger.h"
#include "store/taskcompare.h"
#include "store/taskmerge.h"
#include "store/wholetext.h"
#include "sync/mergeorder.h"
#include "sync/series.h"

namespace {

bool SameText(const Task& a, const Task& b) {
    return SameInEffect(TaskField::Text, a, b);
}
bool SameDue(const Task& a, const Task& b) {
    return SameInEffect(TaskField::Time, a, b);
}
// What a move carries along: a task moved is the same task.
bool SameContent(const Task& a, const Task& b) {
    return SameText(a, b) && SameDue(a, b) && SameInEffect(TaskField::Mark, a, b);
}
bool SameTask(const Task& a, const Task& b) {
    return SameInEffect(a, b);
}
bool Syncable(const Task& task) {
    return task.state == TASK_OPEN || task.state == TASK_DONE || task.state == TASK_EXCLUDED;
}

constexpr int kNone = -1;
// A task here that the ledger knows by its identity: no content makes it another task.
constexpr int kHeldOut = -3;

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

// A date-only task's day, as this side's clock reads it.
int64_t LocalDay(CTime time) {
    const LocalTimeFields f = time.GetLocalFields();
    return (int64_t{f.year} * 13 + f.month) * 32 + f.day;
}

// The item time as pairing without a state compares it: a date-only task by its local day,
// which another client (or the server's DATE) keeps when its time of day is not kept.
int64_t PairingTime(const Task& t) {
    return t.showTime ? t.time.GetTime() : LocalDay(t.time);
}

using ContentKey = std::tuple<CString, int64_t, bool, bool>;
ContentKey KeyOf(const Task& t) {
    return {t.text, t.time.GetTime(), t.showTime != 0, t.mark != 0};
}
using TaskKey = std::tuple<CString, int64_t, bool, bool, int>;
using DueKey = std::tuple<CString, int64_t, bool>;
DueKey DueKeyOf(const Task& t) {
    return {t.text, t.time.GetTime(), t.showTime != 0};
}

class Merger {
public:
    explicit Merger(const MergeInput& in) : m_in(in) {
        m_newId = m_in.newId ? m_in.newId : [] { return TaskId::Random(); };
    }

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
                NewHereOrGoneThere(static_cast<int>(l));
        TakeNewFromServer();
        PutInOrder(m_in, m_out);
        NoteWhatTheServerHolds();
        return std::move(m_out);
    }

private:
    void PairBaseWithRemote() {
        std::map<QString, int> byHref;
        for (size_t r = 0; r < m_in.remote.size(); ++r)
            byHref.emplace(m_in.remote[r].href, static_cast<int>(r));
        m_remoteOfBase.assign(m_in.base.size(), kNone);
        m_baseOfRemote.assign(m_in.remote.size(), kNone);
        // One deleted there that is there again was made again (by a device that had changed
        // it): it comes back in place of the copy excluded here, not beside it.
        for (size_t b = 0; b < m_in.base.size(); ++b) {
            auto it = byHref.find(m_in.base[b].href);
            if (it == byHref.end() || m_baseOfRemote[it->second] != kNone) continue;
            m_remoteOfBase[b] = it->second;
            m_baseOfRemote[it->second] = static_cast<int>(b);
        }
    }

    // By the ledger's identity. Only where that says nothing (a state of the previous version,
    // tasks the ledger met for the first time when the list changed without it) is a task found
    // again by evidence: where it stood, or, moved, by its content, or, edited after a move, by
    // what the edit kept.
    void PairBaseWithLocal() {
        const auto& base = m_in.base;
        const auto& local = m_in.local;
        m_localOfBase.assign(base.size(), kNone);
        m_baseOfLocal.assign(local.size(), kNone);
        m_remoteOfLocal.assign(local.size(), kNone);
        m_localOfRemote.assign(m_in.remote.size(), kNone);
        {
            std::map<TaskId, int> byId;
            for (size_t l = 0; l < local.size(); ++l)
                if (!local[l].ledger.id.IsNull() && Syncable(local[l]))
                    byId.emplace(local[l].ledger.id, static_cast<int>(l));
            bool anonymousBase = false;
            for (size_t b = 0; b < base.size(); ++b) {
                anonymousBase = anonymousBase || base[b].id.IsNull();
                auto it = base[b].id.IsNull() ? byId.end() : byId.find(base[b].id);
                if (it == byId.end() || m_baseOfLocal[it->second] != kNone) continue;
                m_localOfBase[b] = it->second;
                m_baseOfLocal[it->second] = static_cast<int>(b);
            }
            // A task made here since the last sync is new, whatever it resembles; one the ledger
            // met without knowing its past may be any of them.
            if (!anonymousBase)
                for (size_t l = 0; l < local.size(); ++l)
                    if (m_baseOfLocal[l] == kNone && !IsUnknownToLedger(local[l]))
                        m_baseOfLocal[l] = kHeldOut;
        }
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
        atSlot([&](int b, const Task& l) {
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
        atSlot([&](int b, const Task& l) {
            const Task now = there(b);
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
        atSlot([](int, const Task&) { return true; });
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
            if (b == kTakenByNewItem || b == kHeldOut) b = kNone;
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
        // A date-only task by its day: its time of day may be one side's own making.
        auto full = [](const Task& t) -> TaskKey {
            return {t.text, PairingTime(t), t.showTime != 0, t.mark != 0, t.state};
        };
        auto dated = [](const Task& t) -> DueKey {
            return {t.text, PairingTime(t), t.showTime != 0};
        };
        PairByKey<TaskKey>(
            localSide, remoteSide, [&](int l) { return full(local[l]); },
            [&](int r) { return full(remote[r].task); });
        PairByKey<DueKey>(
            localSide, remoteSide, [&](int l) { return dated(local[l]); },
            [&](int r) { return dated(remote[r].task); });
        PairByKey<CString>(
            localSide, remoteSide, [&](int l) { return local[l].text; },
            [&](int r) { return remote[r].task.text; });
        for (size_t l = 0; l < local.size(); ++l)
            if (localSide[l] >= 0) {
                m_remoteOfLocal[l] = localSide[l];
                m_localOfRemote[localSide[l]] = static_cast<int>(l);
            }
    }

    // When the server's version of an item changed, as far as this side can tell.
    int64_t ChangedThere(const RemoteItem& r) const {
        return (r.lastModified ? *r.lastModified : m_in.now).GetTime();
    }

    // The server's item as this side sees it: a made-up item time is no value of the server's.
    // Nor is the time of day of a date alone when this side holds that day, nor a finish time
    // made up for a task finished there as here (another client that writes no COMPLETED).
    Task RemoteView(const RemoteItem& r, const Task& known) const {
        Task t = r.task;
        if (r.timeDerived) {
            t.time = known.time;
            t.showTime = known.showTime;
            t.ledger.due = known.ledger.due;
        } else if (r.timeOfDayMadeUp && !t.showTime && !known.showTime &&
                   LocalDay(t.time) == LocalDay(known.time)) {
            t.time = known.time;
        }
        if (t.state == TASK_OPEN || (r.doneTimeMadeUp && t.state == known.state))
            t.doneTime = known.doneTime;
        return t;
    }

    struct Outcome {
        Task task;
        unsigned toServer = 0;
        bool changedHere = false;
        std::optional<Task> loser;
    };

    // A series moved on from the last sync's occurrence on both sides, along its own rhythm: an
    // occurrence finished on one side and not yet known to the other (a finish here whose writes
    // were cut short, another device's finish there). The side further on has done what the
    // other has, and more: its date stands, whichever moved last, and no version of the other
    // is kept, for an occurrence done must never come back open. A date moved off the rhythm is
    // a change of the series, and goes by the later change as any.
    static void OnlyMovedOn(const Task* base, const Task& local, const Task& remote,
                            const RemoteItem& item, FieldChanges& changed) {
        constexpr int kTime = static_cast<int>(TaskField::Time);
        if (item.series.isEmpty() || !changed.mine[kTime] || !changed.theirs[kTime] ||
            SameInEffect(TaskField::Time, local, remote) ||
            (local.showTime != 0) != (remote.showTime != 0))
            return;
        const int64_t here = local.time.GetTime(), there = remote.time.GetTime();
        // With no record (one cut short before it was kept), each side's date is where the
        // series stood for it: the one further on along the rhythm has done what the other has.
        if (base && (here <= base->time.GetTime() || there <= base->time.GetTime())) return;
        if (here < there && FollowsInSeries(item.series, local.time, remote.time))
            changed.mine[kTime] = false;
        else if (there < here && FollowsInSeries(item.series, remote.time, local.time))
            changed.theirs[kTime] = false;
    }

    // Property by property, by the one rule of every merge of two versions of a task
    // (MergeTaskVersions); base null when the two were paired by content with no state. A field
    // changed on both sides to different values goes to the later change, by when each was made:
    // the ledger's change time here (the file's time when the ledger does not know), the
    // server's LAST-MODIFIED there (a server that keeps none never wins).
    Outcome MergeTask(const Task* base, const Task& local, const Task& remote,
                      const RemoteItem& item) const {
        static const unsigned kBits[kTaskFieldCount] = {kSyncText, kSyncTime, kSyncMark,
                                                        kSyncState | kSyncDoneTime};
        Task there = remote;
        for (int64_t& t : there.ledger.changed)
            t = item.lastModified ? item.lastModified->GetTime() : kUnknownTime;
        FieldChanges changed;
        for (int f = 0; f < kTaskFieldCount; ++f) {
            const TaskField field = static_cast<TaskField>(f);
            changed.mine[f] = !base || !SameInEffect(field, local, *base);
            changed.theirs[f] = !base || !SameInEffect(field, remote, *base);
        }
        OnlyMovedOn(base, local, remote, item, changed);
        const TaskMerge m = MergeTaskVersions(local, there, changed, m_in.localWritten.GetTime());
        Outcome o;
        o.task = m.task;
        o.changedHere = m.tookTheirs != 0;
        o.loser = m.loser;
        for (int f = 0; f < kTaskFieldCount; ++f) {
            const unsigned bit = FieldBit(static_cast<TaskField>(f));
            if (m.keptMine & bit) o.toServer |= kBits[f];
            // Taken from a server that keeps no LAST-MODIFIED: it arrived now.
            if ((m.tookTheirs & bit) && o.task.ledger.changed[f] == kUnknownTime)
                o.task.ledger.changed[f] = ChangedThere(item);
        }
        // Whether the date is a due date travels with the date, and alone when only it changed
        // (the editor's 期限 box, another client moving a start to a due date). A state without
        // identities knows nothing of it.
        constexpr unsigned kTime = FieldBit(TaskField::Time);
        if (base && !base->ledger.id.IsNull() && !((m.tookTheirs | m.keptMine) & kTime)) {
            const bool here = local.ledger.due != base->ledger.due;
            const bool there = !item.timeDerived && remote.ledger.due != base->ledger.due;
            if (here && !there) o.toServer |= kSyncTime;
            if (there && !here) {
                o.task.ledger.due = remote.ledger.due;
                o.task.ledger.SetChangedAt(TaskField::Time, ChangedThere(item));
                o.changedHere = true;
            }
        }
        // The same text, which only the server holds whole (a copy of the list came here
        // without its ledger): the whole text is the server's, and nothing goes back.
        if (o.task.wholeText.isEmpty() && !remote.wholeText.isEmpty() && SameText(o.task, remote) &&
            WholeTextHolds(o.task.text, remote.wholeText)) {
            o.task.wholeText = remote.wholeText;
            o.changedHere = true;
        }
        return o;
    }

    bool HasRoom(int more) const {
        return static_cast<int>(m_out.table.size()) + more <= m_in.capacity;
    }

    // The ledger's fingerprints of what the task now holds: its save then takes the change times
    // the merge gave it instead of the moment of the save.
    static void Print(Task& t) {
        t.ledger.print = PrintOf(t.text, t.time, t.showTime, t.mark, t.state, t.doneTime);
    }

    // A task new to the table: an identity of its own, made and changed at `when`.
    void NewIdentity(Task& t, int64_t when) {
        const bool due = t.ledger.due;
        t.ledger = LedgerEntry();
        t.ledger.id = m_newId();
        t.ledger.created = when;
        for (int64_t& changed : t.ledger.changed) changed = when;
        t.ledger.due = due;
    }

    int Append(Task task) {
        Print(task);
        m_out.table.push_back(std::move(task));
        m_out.tableChanged = true;
        return static_cast<int>(m_out.table.size()) - 1;
    }

    // A version that lost a conflict, kept as an excluded task here and there.
    void KeepLoser(Task loser) {
        // A sync cut short after its save kept the copy here already, new to both sides: that
        // copy is the one, sent with the tasks new here.
        for (size_t l = 0; l < m_in.local.size(); ++l) {
            const Task& t = m_in.local[l];
            if (t.state == TASK_EXCLUDED && m_baseOfLocal[l] == kNone &&
                m_remoteOfLocal[l] == kNone && !m_copyFound.count(l) && SameContent(t, loser)) {
                m_copyFound.insert(l);
                ++m_out.keptExcluded;
                return;
            }
        }
        // Another device kept the same version, from the same conflict: that copy comes here.
        for (size_t r = 0; r < m_in.remote.size(); ++r) {
            const Task& t = m_in.remote[r].task;
            if (t.state == TASK_EXCLUDED && m_baseOfRemote[r] == kNone &&
                m_localOfRemote[r] == kNone && !m_copyThere.count(r) && SameContent(t, loser)) {
                m_copyThere.insert(r);
                return;
            }
        }
        NewIdentity(loser, m_in.now.GetTime());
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

    void SetLocal(int slot, const Task& task) {
        if (SameTask(m_out.table[slot], task) && m_out.table[slot].doneTime == task.doneTime &&
            m_out.table[slot].ledger.due == task.ledger.due &&
            m_out.table[slot].wholeText == task.wholeText)
            return;
        m_out.table[slot] = task;
        Print(m_out.table[slot]);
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
            NewIdentity(entry.task, ChangedThere(remote));
            // Back under the identity it had, unless another task holds that now.
            if (!base.id.IsNull() && !HeldHere(base.id)) entry.task.ledger.id = base.id;
            entry.id = entry.task.ledger.id;
            entry.etag = remote.etag;
            entry.sortOrder = remote.sortOrder.value_or(base.sortOrder);
            entry.timeDerived = remote.timeDerived;
            entry.goneThere = false;
            entry.slot = Append(entry.task);
            ++m_out.received;
            m_out.items.push_back(entry);
            return;
        }
        const Task& local = m_in.local[slot];
        if (r == kNone) {
            // A text or a date changed here is work worth making again there; a state or a mark
            // alone is not, against a delete. Once gone, any change here (a restore) brings it
            // back.
            const bool workHere = base.goneThere
                                      ? !SameTask(local, base.task)
                                      : !SameText(local, base.task) || !SameDue(local, base.task);
            if (base.goneThere && !workHere) {
                SyncedItem entry = base;
                entry.id = local.ledger.id;
                entry.slot = slot;
                m_out.items.push_back(entry);
            } else if (workHere) {
                // Deleted there, changed here: made again there, with its old name.
                SyncedItem entry = base;
                entry.id = local.ledger.id;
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
                Task excluded = local;
                if (excluded.state == TASK_OPEN) excluded.doneTime = m_in.now;
                excluded.state = TASK_EXCLUDED;
                excluded.ledger.SetChangedAt(TaskField::State, m_in.now.GetTime());
                SetLocal(slot, excluded);
                SyncedItem entry = base;
                entry.id = local.ledger.id;
                entry.task = excluded;
                entry.slot = slot;
                entry.goneThere = true;
                m_out.items.push_back(entry);
            }
            return;
        }
        const RemoteItem& remote = m_in.remote[r];
        const Task there = RemoteView(remote, base.task);
        Outcome o = MergeTask(&base.task, local, there, remote);
        if (o.loser && !HasRoom(1)) {
            // No room for the version that would lose: leave both sides as they are for now.
            ++m_out.leftForRoom;
            m_out.items.push_back(base);
            return;
        }
        SyncedItem entry = base;
        entry.id = local.ledger.id;
        entry.task = o.task;
        entry.etag = remote.etag;
        entry.slot = slot;
        entry.goneThere = false;
        entry.sortOrder = remote.sortOrder.value_or(base.sortOrder);
        entry.timeDerived = remote.timeDerived && !(o.toServer & kSyncTime);
        Settle(slot, entry, o, there, remote, entry);
    }

    // Applies a merged task here, keeps its entry and sends what changed here. When the write
    // fails the entry holds the server's version, so that the next sync sees the change again.
    void Settle(int slot, const SyncedItem& entry, const Outcome& o, const Task& there,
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
        const Task& local = m_in.local[slot];
        const Task there = RemoteView(remote, local);
        Outcome o = MergeTask(nullptr, local, there, remote);
        if (o.loser && !HasRoom(1)) o.loser.reset();
        SyncedItem entry;
        entry.id = local.ledger.id;
        entry.uid = remote.uid;
        entry.href = remote.href;
        entry.etag = remote.etag;
        entry.task = o.task;
        entry.slot = slot;
        entry.sortOrder = remote.sortOrder.value_or(slot);
        entry.timeDerived = remote.timeDerived && !(o.toServer & kSyncTime);
        Settle(slot, entry, o, there, remote, entry);
    }

    // A task neither the last sync nor the server knows: new here, unless the ledger says this
    // server held it. Then the server deleted it, and the record of the last sync that would
    // say so was lost: it leaves the lists as any task deleted there does, and stays off the
    // server until it is restored here. Its text or date changed here since: made again there,
    // as with a record of it.
    void NewHereOrGoneThere(int slot) {
        const Task& local = m_in.local[slot];
        if (m_in.collectionTag == 0 || local.ledger.heldIn != m_in.collectionTag) {
            CreateOnServer(slot);
            return;
        }
        if (local.ledger.goneThere) {
            if (local.state != TASK_EXCLUDED) CreateOnServer(slot);
            return;
        }
        if (local.ledger.editedSinceHeld) {
            CreateOnServer(slot);
            return;
        }
        Task excluded = local;
        if (excluded.state == TASK_OPEN) excluded.doneTime = m_in.now;
        excluded.state = TASK_EXCLUDED;
        excluded.ledger.SetChangedAt(TaskField::State, m_in.now.GetTime());
        excluded.ledger.goneThere = true;
        SetLocal(slot, excluded);
    }

    // The ledger learns which tasks this server holds, and which it deleted.
    void NoteWhatTheServerHolds() {
        if (m_in.collectionTag == 0) return;
        std::set<QString> there;
        for (const RemoteItem& r : m_in.remote) there.insert(r.href);
        for (const SyncedItem& item : m_out.items) {
            if (item.slot < 0 || item.slot >= static_cast<int>(m_out.table.size())) continue;
            if (!item.goneThere && !there.count(item.href)) continue;
            LedgerEntry& e = m_out.table[size_t(item.slot)].ledger;
            if (e.heldIn == m_in.collectionTag && e.goneThere == item.goneThere &&
                !e.editedSinceHeld)
                continue;
            e.heldIn = m_in.collectionTag;
            e.goneThere = item.goneThere;
            e.editedSinceHeld = false;
            m_out.tableChanged = true;
        }
    }

    void CreateOnServer(int slot) {
        SyncedItem entry;
        entry.id = m_out.table[slot].ledger.id;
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
            Task task = remote[r].task;
            if (task.state == TASK_OPEN) task.doneTime = CTime();
            if (remote[r].timeDerived) task.showTime = 0;
            NewIdentity(task, ChangedThere(remote[r]));
            SyncedItem entry;
            entry.id = task.ledger.id;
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

    bool HeldHere(const TaskId& id) {
        if (m_localIds.empty())
            for (const Task& t : m_in.local) m_localIds.insert(t.ledger.id);
        return m_localIds.count(id) > 0;
    }

    // Never met by the ledger with a past: met first when the list changed without it (or came
    // without one), so its identity says nothing of which task of the last sync it is.
    static bool IsUnknownToLedger(const Task& t) {
        return t.ledger.id.IsNull() || t.ledger.created == kUnknownTime;
    }

    const MergeInput& m_in;
    std::function<TaskId()> m_newId;
    std::set<TaskId> m_localIds;
    std::set<size_t> m_copyFound;  // local tasks found to be a kept copy of a conflict
    std::set<size_t> m_copyThere;  // the same among the items new on the server
    MergeResult m_out;
    std::vector<int> m_localOfBase, m_baseOfLocal;
    std::vector<int> m_remoteOfBase, m_baseOfRemote;
    std::vector<int> m_remoteOfLocal, m_localOfRemote;
};

}  // namespace

MergeResult MergeSync(const MergeInput& input) {
    return Merger(input).Run();
}
