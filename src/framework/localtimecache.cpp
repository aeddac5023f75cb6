#include "framework/localtimecache.h"

#include "framework/localzone.h"

namespace {

constexpr int64_t kStretchSeconds = 6 * 3600;

// Gregorian date of a day count from 1970-01-01.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

LocalTimeFields FieldsFromOffset(int64_t seconds, long offset) {
    const int64_t local = seconds + offset;
    int64_t days = local / 86400;
    int64_t rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    LocalTimeFields f;
    CivilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest / 60 % 60);
    f.second = static_cast<int>(rest % 60);
    return f;
}

// The library's offset at an instant, when plain arithmetic with it gives the library's fields.
bool ProbeOffset(int64_t seconds, long& offset) {
    const std::optional<LocalBreakdown> local = BreakDownLocal(seconds);
    if (!local) return false;
    offset = static_cast<long>(local->utcOffset);
    return local->fields == FieldsFromOffset(seconds, offset);
}

}  // namespace

bool LocalTimeCache::OffsetAtStart(int64_t index, long& offset) {
    Boundary& b = m_boundaries[static_cast<size_t>(index) % m_boundaries.size()];
    if (b.index != index) {
        b.index = index;
        b.usable = ProbeOffset(index * kStretchSeconds, b.offset);
    }
    offset = b.offset;
    return b.usable;
}

LocalTimeFields LocalTimeCache::Get(const CTime& time) {
    const int64_t seconds = time.GetTime();
    if (seconds < 0 || seconds > CTime::kLastShownTime) return LocalTimeFields{};

    const int64_t index = seconds / kStretchSeconds;
    Stretch& s = m_stretches[static_cast<size_t>(index) % m_stretches.size()];
    if (s.index != index) s = Stretch{index};
    if (s.uniform) return FieldsFromOffset(seconds, s.offset);

    // A stretch met once is not worth probing; from the second instant on it is. Offsets never
    // change and change back within six hours, so the same offset at the start of a stretch and
    // at the start of the next one holds throughout.
    if (++s.visits == 2) {
        long next = 0;
        s.uniform =
            OffsetAtStart(index, s.offset) && OffsetAtStart(index + 1, next) && s.offset == next;
        if (s.uniform) return FieldsFromOffset(seconds, s.offset);
    }
    return time.GetLocalFields();
}
