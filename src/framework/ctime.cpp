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
