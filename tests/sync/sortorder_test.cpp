// The manual order's values: a move gives the moved task alone a new value, new tasks get
// values between their neighbours, and values are renumbered only where none is left.
#include "sync/sortorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace {

// Checks PlaceInOrder, which takes entries in their wanted order and returns one value per entry.
// Small builders make the entries, a table pairs each list with its exact result, and a seeded
// random test then checks one move at a time by properties instead of fixed numbers. A value
// already in rising order is expected back unchanged.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

OrderEntry V(int64_t v) {
    return OrderEntry{v, 0, true, false};
}
OrderEntry New() {
    return OrderEntry{std::nullopt, 0, true, false};
}
// Equal values stand only while their ties rise: in 5/1, 5/2, 5/0, 9/0 the third entry's tie falls
// back, so it gets 7, midway between 5 and 9.
OrderEntry Tied(int64_t v, int64_t tie) {
    return OrderEntry{v, tie, true, false};
}
// Decides between equally short solutions: of 2048, 1024 either entry could change, and the marked
// one does.
OrderEntry Sent(int64_t v) {
    return OrderEntry{v, 0, true, true};
}
OrderEntry Unranked(std::optional<int64_t> v) {
    return OrderEntry{v, 0, false, false};
}

struct OrderCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<OrderEntry> entries;
    std::vector<int64_t> expected;
};

class Ordering : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Ordering, GivesNewValuesToTheFewestTasks) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(PlaceInOrder(c.entries), c.expected);
}

// Open ends step by 1024 and gaps are split evenly: two new entries between 0 and 3000 get 1000
// and 2000. In 0, New, 1, 2, 3 no integer is free, so 0 gives way too and the two count down from
// 1: -1023, -2047. After kMax - 1 a step of 1024 would overflow, so that entry is renumbered as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ordering,
    ::testing::Values(
        OrderCase{"NothingMoved", {V(0), V(1), V(2)}, {0, 1, 2}},
        OrderCase{"MovedToTheEnd", {V(2048), V(3072), V(1024)}, {2048, 3072, 4096}},
        OrderCase{"MovedToTheFront", {V(3072), V(1024), V(2048)}, {0, 1024, 2048}},
        OrderCase{"MovedIntoTheMiddle",
                  {V(1024), V(4096), V(2048), V(3072), V(5120)},
                  {1024, 1536, 2048, 3072, 5120}},
        OrderCase{"NewAtTheEnd", {V(0), V(1024), New(), New()}, {0, 1024, 2048, 3072}},
        OrderCase{"NewBetween", {V(0), New(), New(), V(3000)}, {0, 1000, 2000, 3000}},
        OrderCase{"AllNew", {New(), New(), New()}, {0, 1024, 2048}},
        OrderCase{"NoRoomTakesTheNearestNeighbourAlong",
                  {V(0), New(), V(1), V(2), V(3)},
                  {-2047, -1023, 1, 2, 3}},
        OrderCase{"DenseValuesAreRenumberedTowardsTheNearerEnd",
                  {V(0), V(1), V(2), New(), V(3), V(4), V(5), V(6), V(7)},
                  {-4093, -3069, -2045, -1021, 3, 4, 5, 6, 7}},
        OrderCase{"EqualValuesAreMadeDistinct", {V(5), V(5), V(5)}, {5, 1029, 2053}},
        OrderCase{"EqualValuesInTheOrderOfTheirTiesStand",
                  {Tied(5, 1), Tied(5, 2), Tied(5, 0), Tied(9, 0)},
                  {5, 5, 7, 9}},
        OrderCase{"TheOneSentAnywayIsRenumberedFirst", {Sent(2048), V(1024)}, {0, 1024}},
        OrderCase{"TheOneSentAnywayIsRenumberedSecond", {V(2048), Sent(1024)}, {2048, 3072}},
        OrderCase{"UnrankedKeepTheirValuesWhereverTheyStand",
                  {Unranked(4096), V(0), V(2048), Unranked(0)},
                  {4096, 0, 2048, 0}},
        OrderCase{"UnrankedWithoutAValueIsPlacedAmongTheRanked",
                  {V(0), Unranked(std::nullopt), V(2048)},
                  {0, 1024, 2048}},
        OrderCase{"NoRoomAtTheTopOfTheRange", {V(0), V(kMax - 1), New()}, {0, 1024, 2048}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists whose values have room, each task moved once to a random place: only it is renumbered,
// and the values rise along the new order.
TEST(Ordering, AnyOneMoveRenumbersTheMovedTaskAlone) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + int(rng() % 40);
        std::vector<int64_t> values;
        int64_t v = int64_t(rng() % 100000) - 50000;
        // Steps of at least 2 leave a free integer between any two neighbours; a step of 1 could
        // force a second change.
        for (int i = 0; i < n; ++i) values.push_back(v += 2 + int64_t(rng() % 5000));
        const int from = int(rng() % unsigned(n)), to = int(rng() % unsigned(n));
        // An unmoved list would change nothing and fail the count of exactly one.
        if (from == to) continue;
        std::vector<int64_t> moved = values;
        const int64_t value = moved[size_t(from)];
        moved.erase(moved.begin() + from);
        // The index applies to the shortened list, where the largest one, n - 1, is its end.
        moved.insert(moved.begin() + to, value);
        std::vector<OrderEntry> entries;
        for (int64_t m : moved) entries.push_back(V(m));
        const std::vector<int64_t> placed = PlaceInOrder(entries);
        int changed = 0;
        for (size_t i = 0; i < moved.size(); ++i) changed += placed[i] != moved[i];
        EXPECT_EQ(changed, 1) << "round " << round;
        // With greater_equal, equal neighbours count as a break too, so the values must rise
        // strictly.
        EXPECT_TRUE(std::adjacent_find(placed.begin(), placed.end(), std::greater_equal<>()) ==
                    placed.end())
            << "round " << round;
    }
}

}  // namespace
