// Breaks many instants down into local fields, as CTime::GetLocalFields does, without asking
// the C library for every one of them: the zone's UTC offset is remembered for each six-hour
// stretch in which it was seen not to change. Make one for a single pass over the table; the
// zone may change between passes.
#pragma once

#include <array>
#include <cstdint>

#include "framework/ctime.h"

class LocalTimeCache {
public:
    LocalTimeFields Get(const CTime& time);

private:
    struct Stretch {
        int64_t index = INT64_MIN;  // which six hours, counted from the epoch
        int visits = 0;
        bool uniform = false;  // one offset throughout, and plain arithmetic agrees with it
        long offset = 0;
    };
    // The offset at the first second of a stretch; neighbouring stretches share it.
    struct Boundary {
        int64_t index = INT64_MIN;
        bool usable = false;
        long offset = 0;
    };

    bool OffsetAtStart(int64_t index, long& offset);

    std::array<Stretch, 1024> m_stretches{};
    std::array<Boundary, 1024> m_boundaries{};
};
