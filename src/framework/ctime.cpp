/*
 * Turns instants into local calendar fields and back through the zone functions, holding both
 * directions to the range 0 to kLastShownTime.
 */
#include "framework/ctime.h"

#include "framework/hooks.h"
#include "framework/localzone.h"

CTime CTime::GetCurrentTime() {
    return CTime(FrameworkHooks().now());
}

LocalTimeFields CTime::GetLocalFields() const {
    LocalTimeFields fields;
    if (m_time < 0 || m_time > kLastShownTime) return fields;
    const std::optional<LocalBreakdown> local = BreakDownLocal(m_time);
    return local ? local->fields : fields;
}

std::optional<CTime> MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::optional<int64_t> value = InstantOfLocal(year, month, day, hour, minute, second);
    // The zone can push fields that passed the checks out of range: at UTC+9, 1970-01-01 08:59:59
    // is -1 and gives nothing.
    if (!value || *value < 0 || *value > CTime::kLastShownTime) return std::nullopt;
    return CTime(*value);
}
