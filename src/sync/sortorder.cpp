#include "sync/sortorder.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Keeping a task that is written anyway saves nothing; keeping any other saves a write. With at
// most 10,000 tasks, one saved write outweighs every entry sent anyway.
constexpr int64_t kSavesAWrite = int64_t(1) << 20;

using Chain = std::pair<int64_t, int>;  // its weight, and the position it ends at

// Heavier first; of two alike, the one that ends sooner, so that the first of equal values stays.
Chain Better(const Chain& a, const Chain& b) {
    if (a.first != b.first) return a.first > b.first ? a : b;
    return a.second <= b.second ? a : b;
}

// The heaviest chain of rising values: for each position, whether it is on it.
using Key = std::pair<int64_t, int64_t>;  // a value and its tie

std::vector<bool> KeptChain(const std::vector<Key>& values, const std::vector<int64_t>& weight) {
    const size_t n = values.size();
    std::vector<Key> ranks(values);
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    // A tree of prefix bests over the ranks: the best chain ending below a rank.
    const Chain none{0, -1};
    std::vector<Chain> tree(ranks.size() + 1, none);
    auto below = [&](size_t rank) {  // over ranks 0 .. rank - 1
        Chain b = none;
        for (size_t i = rank; i > 0; i -= i & (~i + 1)) b = Better(b, tree[i]);
        return b;
    };
    auto raise = [&](size_t rank, const Chain& c) {
        for (size_t i = rank + 1; i < tree.size(); i += i & (~i + 1)) tree[i] = Better(tree[i], c);
    };
    std::vector<int> before(n, -1);
    Chain top = none;
    for (size_t i = 0; i < n; ++i) {
        const size_t rank =
            size_t(std::lower_bound(ranks.begin(), ranks.end(), values[i]) - ranks.begin());
        const Chain under = below(rank);
        before[i] = under.second;
        const Chain chain{under.first + weight[i], int(i)};
        raise(rank, chain);
        top = Better(top, chain);
    }
    std::vector<bool> kept(n, false);
    for (int i = top.second; i >= 0; i = before[size_t(i)]) kept[size_t(i)] = true;
    return kept;
}

// Count values strictly between lo and hi (either may be open), rising; false when there is no
// room for them.
bool Spread(std::optional<int64_t> lo, std::optional<int64_t> hi, size_t count,
            std::vector<int64_t>& out) {
    out.clear();
    const uint64_t c = count;
    auto evenly = [&](int64_t from, uint64_t span) {  // in (from, from + span)
        if (span < c + 1) return false;
        const uint64_t gap = span / (c + 1);
        for (uint64_t j = 1; j <= c; ++j) out.push_back(int64_t(uint64_t(from) + gap * j));
        return true;
    };
    const uint64_t steps = c * uint64_t(kSortOrderStep);
    if (lo && hi) return evenly(*lo, uint64_t(*hi) - uint64_t(*lo));
    if (lo) {
        const uint64_t room = uint64_t(kMax) - uint64_t(*lo);
        if (room < steps) return evenly(*lo, room);
        for (uint64_t j = 1; j <= c; ++j)
            out.push_back(int64_t(uint64_t(*lo) + j * uint64_t(kSortOrderStep)));
        return true;
    }
    if (hi) {
        const uint64_t room = uint64_t(*hi) - uint64_t(kMin);
        if (room < steps) return evenly(kMin, room);
        for (uint64_t j = c; j >= 1; --j)
            out.push_back(int64_t(uint64_t(*hi) - j * uint64_t(kSortOrderStep)));
        return true;
    }
    for (uint64_t j = 0; j < c; ++j) out.push_back(int64_t(j * uint64_t(kSortOrderStep)));
    return true;
}

}  // namespace

std::vector<int64_t> PlaceInOrder(const std::vector<OrderEntry>& entries) {
    std::vector<int64_t> out(entries.size(), 0);
    // The entries whose places count: the ranked, and whatever has no value yet.
    std::vector<size_t> seq;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].ranked || !entries[i].value)
            seq.push_back(i);
        else
            out[i] = *entries[i].value;
    }
    std::vector<size_t> valued;  // positions in seq
    std::vector<Key> values;
    std::vector<int64_t> weights;
    for (size_t p = 0; p < seq.size(); ++p) {
        const OrderEntry& e = entries[seq[p]];
        if (!e.value) continue;
        valued.push_back(p);
        values.emplace_back(*e.value, e.tie);
        weights.push_back(e.sentAnyway ? 1 : kSavesAWrite);
    }
    const std::vector<bool> chain = KeptChain(values, weights);
    std::vector<size_t> kept;  // positions in seq, rising, and so are their values
    for (size_t k = 0; k < valued.size(); ++k)
        if (chain[k]) kept.push_back(valued[k]);
    for (size_t k : kept) out[seq[k]] = *entries[seq[k]].value;

    const size_t m = kept.size();
    // Boundary b of kept: -1 the start, m the end.
    auto pos = [&](long b) {
        return b < 0 ? -1L : b >= long(m) ? long(seq.size()) : long(kept[size_t(b)]);
    };
    auto valueAt = [&](long b) -> std::optional<int64_t> {
        if (b < 0 || b >= long(m)) return std::nullopt;
        return *entries[seq[kept[size_t(b)]]].value;
    };
    std::vector<int64_t> given;
    long g = 0;  // the gap before kept[g]
    while (g <= long(m)) {
        if (pos(g) - pos(g - 1) - 1 == 0) {
            ++g;
            continue;
        }
        // The fewest kept neighbours given new values with it, the nearest first.
        bool placed = false;
        long right = g;
        for (long t = 0; !placed && t <= long(m); ++t) {
            for (long l = 0; l <= t && !placed; ++l) {
                const long lb = g - 1 - l, rb = g + (t - l);
                if (lb < -1 || rb > long(m)) continue;
                const long from = pos(lb), to = pos(rb);
                if (!Spread(valueAt(lb), valueAt(rb), size_t(to - from - 1), given)) continue;
                for (long p = from + 1; p < to; ++p)
                    out[seq[size_t(p)]] = given[size_t(p - from - 1)];
                placed = true;
                right = rb;
            }
        }
        if (!placed) {
            // Values run out across the whole range: renumber everything.
            Spread(std::nullopt, std::nullopt, seq.size(), given);
            for (size_t p = 0; p < seq.size(); ++p) out[seq[p]] = given[p];
            break;
        }
        g = right + 1;
    }
    return out;
}
