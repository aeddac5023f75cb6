// The system's local time zone: instants broken down into local calendar fields and local fields
// turned back into an instant. Each platform has its own file (localzone_posix.cpp: the C
// library with TZ; localzone_win.cpp: the zone Windows uses, daylight saving included).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "framework/ctime.h"

struct LocalBreakdown {
    LocalTimeFields fields;
    int64_t utcOffset = 0;  // seconds east of UTC at that instant
};

// The local fields of seconds since the epoch and the offset that applies then; nothing when
// the system cannot break the instant down.
std::optional<LocalBreakdown> BreakDownLocal(int64_t seconds);

// The instant that the local fields name (month 1 to 12; fields out of range carry over, as in
// the C library). A time that a change to daylight saving skips lands after the gap, by the
// length of the gap. Nothing when the system cannot place it.
std::optional<int64_t> InstantOfLocal(int year, int month, int day, int hour, int minute,
                                      int second);

// The zone used from now on, by its IANA name ("Asia/Tokyo", "Europe/Berlin"): the one seam
// through which tests choose a zone on every platform. An empty name goes back to the zone the
// program started with (TZ when it names a zone, else the system's).
void SetLocalTimeZone(const QByteArray& zone);
