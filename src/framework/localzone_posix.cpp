/*
 * Converts between instants and local calendar fields through the C library, which takes its zone
 * from the TZ environment variable. SetLocalTimeZone changes TZ for the whole process, so both
 * conversions follow the new zone from then on. The TZ found before the first change is kept for
 * going back.
 */
#include <cstdlib>
#include <ctime>

#include "framework/localzone.h"

namespace {

// TZ as the program found it, put back by an empty zone.
struct StartZone {
    bool had = false;
    QByteArray value;
};

StartZone& Start() {
    static StartZone start = [] {
        StartZone s;
        if (const char* tz = std::getenv("TZ")) {
            s.had = true;
            s.value = tz;
        }
        return s;
    }();
    return start;
}

}  // namespace

std::optional<LocalBreakdown> BreakDownLocal(int64_t seconds) {
    const time_t value = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&value, &local) == nullptr) return std::nullopt;
    LocalBreakdown b;
    b.fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec};
    b.utcOffset = local.tm_gmtoff;
    return b;
}

std::optional<int64_t> InstantOfLocal(int year, int month, int day, int hour, int minute,
                                      int second) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    const time_t value = mktime(&local);
    // mktime's failure value is also the second before the epoch, which no caller takes.
    if (value == static_cast<time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(value);
}

void SetLocalTimeZone(const QByteArray& zone) {
    // Taken before TZ is touched: the first call captures the value, and after a setenv it would
    // capture the new zone.
    const StartZone& start = Start();
    if (!zone.isEmpty()) {
        setenv("TZ", zone.constData(), 1);
    } else if (start.had) {
        setenv("TZ", start.value.constData(), 1);
    } else {
        unsetenv("TZ");
    }
    // localtime_r need not reread TZ by itself.
    tzset();
}
