#include "store/ledger.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "store/bytehash.h"
#include "store/task.h"

namespace {

constexpr int kNone = -1;
constexpr int kText = static_cast<int>(TaskField::Text);
constexpr int kTime = static_cast<int>(TaskField::Time);
constexpr int kMark = static_cast<int>(TaskField::Mark);
constexpr int kState = static_cast<int>(TaskField::State);

using ContentKey = std::tuple<uint64_t, uint64_t, uint64_t>;
ContentKey ContentOf(const TaskPrint& p) {
    return {p.field[kText], p.field[kTime], p.field[kMark]};
}
using DueKey = std::pair<uint64_t, uint64_t>;
DueKey DueOf(const TaskPrint& p) {
    return {p.field[kText], p.field[kTime]};
}
uint64_t TextOf(const TaskPrint& p) {
    return p.field[kText];
}
uint64_t TimeOf(const TaskPrint& p) {
    return p.field[kTime];
}

// Pairs the unpaired of two sides whose keys are equal, in order: the first unpaired of after
// with the first unpaired of before that shares its key.
template <typename KeyFn>
void PairByKey(std::vector<int>& afterToBefore, std::vector<int>& beforeToAfter,
               const std::vector<TaskPrint>& before, const std::vector<TaskPrint>& after,
               KeyFn key) {
    using Key = decltype(key(before[0]));
    std::multimap<Key, int> open;
    for (int b = 0; b < static_cast<int>(before.size()); ++b)
        if (beforeToAfter[b] == kNone) open.emplace(key(before[b]), b);
    if (open.empty()) return;
    for (int a = 0; a < static_cast<int>(after.size()); ++a) {
        if (afterToBefore[a] != kNone) continue;
        auto it = open.find(key(after[a]));
        if (it == open.end()) continue;
        afterToBefore[a] = it->second;
        beforeToAfter[it->second] = a;
        open.erase(it);
    }
}

}  // namespace

TaskPrint PrintOf(const CString& text, CTime time, int showTime, int mark, int state,
                  CTime doneTime) {
    TaskPrint p;
    p.field[kText] = HashBytes(text.data(), text.size(), 1);
    p.field[kTime] = HashMix(HashMix(2, uint64_t(time.GetTime())), uint64_t(uint32_t(showTime)));
    p.field[kMark] = HashMix(3, uint64_t(uint32_t(mark)));
    p.field[kState] = HashMix(HashMix(4, uint64_t(uint32_t(state))),
                              state == TASK_OPEN ? 0 : uint64_t(doneTime.GetTime()));
    // The record as the file holds it, the finish time of an open task included: the image
    // must change with every byte of the file.
    uint64_t r = HashMix(p.field[kText], p.field[kTime]);
    r = HashMix(r, p.field[kMark]);
    r = HashMix(r, HashMix(uint64_t(uint32_t(state)), uint64_t(doneTime.GetTime())));
    p.record = r;
    return p;
}

ImageDigest DigestOf(const LedgerEntry* entries, int count) {
    std::vector<uint64_t> records(static_cast<size_t>(count) + 1);
    records[0] = uint64_t(uint32_t(count));
    for (int i = 0; i < count; ++i) records[static_cast<size_t>(i) + 1] = entries[i].print.record;
    return DigestOfRecords(records);
}

ImageDigest DigestOfRecords(const std::vector<uint64_t>& records) {
    const Hash128 h =
        HashBytes128(records.data(), records.size() * sizeof(uint64_t), 0x4c6564676572);
    return {h.a, h.b};
}

std::vector<int> PairByEvidence(const std::vector<TaskPrint>& before,
                                const std::vector<TaskPrint>& after, bool* wholesale) {
    const int nb = static_cast<int>(before.size());
    const int na = static_cast<int>(after.size());
    std::vector<int> toBefore(static_cast<size_t>(na), kNone);
    std::vector<int> toAfter(static_cast<size_t>(nb), kNone);
    auto atSlot = [&](auto matches) {
        for (int s = 0; s < std::min(na, nb); ++s) {
            if (toBefore[s] == kNone && toAfter[s] == kNone && matches(before[s], after[s])) {
                toBefore[s] = s;
                toAfter[s] = s;
            }
        }
    };
    // Strongest evidence first: where it stood with what it held, then what it held anywhere,
    // then less and less of it.
    atSlot([](const TaskPrint& b, const TaskPrint& a) { return ContentOf(b) == ContentOf(a); });
    PairByKey(toBefore, toAfter, before, after, ContentOf);
    atSlot([](const TaskPrint& b, const TaskPrint& a) { return b.field[kText] == a.field[kText]; });
    PairByKey(toBefore, toAfter, before, after, DueOf);
    PairByKey(toBefore, toAfter, before, after, TextOf);
    const int found = static_cast<int>(
        std::count_if(toBefore.begin(), toBefore.end(), [](int b) { return b != kNone; }));
    // Another list in the same file: pairing its tasks with the old ones by a time they share or
    // by place alone would make every task an edit of another. Only texts count as evidence here.
    if (wholesale) *wholesale = nb > 0 && found * 2 < na;
    if (nb == 0 || found * 2 < na) return std::vector<int>(static_cast<size_t>(na), kNone);
    // The text edited: its time where it stood, then anywhere.
    atSlot([](const TaskPrint& b, const TaskPrint& a) { return b.field[kTime] == a.field[kTime]; });
    PairByKey(toBefore, toAfter, before, after, TimeOf);
    // Edited where it stood: everything changed but the place.
    atSlot([](const TaskPrint&, const TaskPrint&) { return true; });
    // Moved and edited: what is left of the slots known before, in order. Slots past those are
    // tasks added since.
    int a = 0;
    for (int b = 0; b < nb; ++b) {
        if (toAfter[b] != kNone) continue;
        while (a < std::min(na, nb) && toBefore[a] != kNone) ++a;
        if (a >= std::min(na, nb)) break;
        toBefore[a] = b;
        toAfter[b] = a;
    }
    return toBefore;
}

Reattachment Reattach(const std::vector<LedgerEntry>& known, const std::vector<TaskPrint>& prints,
                      const std::vector<int64_t>& itemTimes, int64_t changedAt, int64_t now) {
    Reattachment out;
    std::vector<TaskPrint> before;
    before.reserve(known.size());
    for (const LedgerEntry& e : known) before.push_back(e.print);
    bool wholesale = false;
    const std::vector<int> pairs = PairByEvidence(before, prints, &wholesale);
    out.how = known.empty() || wholesale ? LedgerAttach::NewList : LedgerAttach::Reattached;
    out.entries.resize(prints.size());
    for (size_t s = 0; s < prints.size(); ++s) {
        LedgerEntry& e = out.entries[s];
        if (pairs[s] == kNone) {
            e.id = TaskId::Random();
            e.due = FirstMetIsDue(itemTimes[s], now);
        } else {
            e = known[static_cast<size_t>(pairs[s])];
            for (int f = 0; f < kTaskFieldCount; ++f)
                if (e.print.field[f] != prints[s].field[f]) {
                    e.changed[f] = changedAt;
                    e.NoteChangeHere(f);
                }
            ++out.found;
        }
        e.print = prints[s];
    }
    return out;
}
