// CTime: a signed 64-bit count of seconds since 1970-01-01 00:00:00 UTC, shown through local
// calendar fields of the system's time zone (TZ honoured; framework/localzone.h).
#pragma once

#include <cstdint>
#include <optional>

// Local calendar fields of an instant. For an instant that cannot be broken down, year, month
// and day are 0 and hour, minute and second are -1.
struct LocalTimeFields {
    int year = 0;     // four digits
    int month = 0;    // 1 to 12
    int day = 0;      // 1 to 31
    int hour = -1;    // 0 to 23
    int minute = -1;  // 0 to 59
    int second = -1;  // 0 to 59
};

inline bool operator==(const LocalTimeFields& a, const LocalTimeFields& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}
inline bool operator!=(const LocalTimeFields& a, const LocalTimeFields& b) {
    return !(a == b);
}

class CTime {
public:
    // The last instant that breaks down into local fields: 3001-01-01 07:59:59 UTC.
    static constexpr int64_t kLastShownTime = 32535244799;

    constexpr CTime() = default;
    constexpr explicit CTime(int64_t seconds) : m_time(seconds) {}

    // The system clock to the second, through the framework's clock hook.
    static CTime GetCurrentTime();

    constexpr int64_t GetTime() const { return m_time; }
    LocalTimeFields GetLocalFields() const;

    constexpr bool operator==(const CTime& other) const { return m_time == other.m_time; }
    constexpr bool operator!=(const CTime& other) const { return m_time != other.m_time; }

private:
    int64_t m_time = 0;
};

// The instant of local calendar fields, daylight saving decided by the calendar. A day past the
// end of its month counts on into the next month. Nothing when a field is out of range (year
// from 1900, month 1-12, day 1-31, hour 0-23, minute and second 0-59) or the instant falls
// outside 1970-01-01 00:00:00 UTC .. 3001-01-01 07:59:59 UTC.
std::optional<CTime> MakeLocalTime(int year, int month, int day, int hour, int minute, int second);
