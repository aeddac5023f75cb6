// The server's manual order of a list (X-APPLE-SORT-ORDER, smaller first): which values its tasks
// keep and which they are given, so that the values rise along the list and a move costs the
// write of the moved task alone.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The distance between two values given at either end of a list.
constexpr int64_t kSortOrderStep = 1024;

struct OrderEntry {
    std::optional<int64_t> value;  // the value it has now; none: it needs one
    // Orders entries of equal values (their place on the server, say): equal values in the order
    // of their ties stand in order, as a client that sorts by value and then by name shows them.
    int64_t tie = 0;
    // Whether it takes part in the order (an open task, whose place the user sees and moves);
    // one that does not keeps its value, or, without one, is placed as one that does.
    bool ranked = true;
    // It is written for another reason already: a new value costs no write of its own.
    bool sentAnyway = false;
};

// The value of each entry, in the order given. The ranked entries keep their values where those
// (with their ties) rise along the list, the most of them that can (the ones sent anyway counted
// least); the others get values between the kept ones around them, kSortOrderStep apart at the
// ends. Only where no value is left between two kept ones are the nearest of those given new
// values too.
std::vector<int64_t> PlaceInOrder(const std::vector<OrderEntry>& entries);
