// TaskId: the identity of one task, 128 random bits that the ledger keeps beside the list and
// that follow the task through moves, finishes, restores and excludes.
#pragma once

#include <QString>
#include <cstdint>

struct TaskId {
    uint64_t high = 0;
    uint64_t low = 0;

    // 128 bits from the system's random source: two lists, or two machines, never draw the
    // same one in practice, so an id needs no registry.
    static TaskId Random();
    // The 32 hexadecimal digits, high first; what ids are shown and logged as.
    QString ToString() const;
    bool IsNull() const { return high == 0 && low == 0; }

    bool operator==(const TaskId& o) const { return high == o.high && low == o.low; }
    bool operator!=(const TaskId& o) const { return !(*this == o); }
    bool operator<(const TaskId& o) const { return high != o.high ? high < o.high : low < o.low; }
};
