// Sets the local time zone, by its IANA name, for the lifetime of the object and puts the zone
// the program started with back afterwards; the same on every platform (framework/localzone.h).
#pragma once

#include "framework/localzone.h"

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) { SetLocalTimeZone(zone); }
    ~ScopedTimeZone() { SetLocalTimeZone(QByteArray()); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};
