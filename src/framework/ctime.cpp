#include "framework/ctime.h"

#include <ctime>

#include "framework/hooks.h"

CTime CTime::GetCurrentTime() {
    return CTime(FrameworkHooks().now());
}

LocalTimeFields CTime::GetLocalFields() const {
    LocalTimeFields fields;
    if (m_time < 0 || m_time > kLastShownTime) return fields;
    const time_t value = static_cast<time_t>(m_time);
    struct tm local {};
    if (localtime_r(&value, &local) == nullptr) return fields;
    fields.year = local.tm_year + 1900;
    fields.month = local.tm_mon + 1;
    fields.day = local.tm_mday;
    fields.hour = local.tm_hour;
    fields.minute = local.tm_min;
    fields.second = local.tm_sec;
    return fields;
}

std::optional<CTime> MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const time_t value = mktime(&local);
    // mktime's failure value -1 lies outside the window as well.
    if (value < 0 || static_cast<int64_t>(value) > CTime::kLastShownTime) return std::nullopt;
    return CTime(static_cast<int64_t>(value));
}
