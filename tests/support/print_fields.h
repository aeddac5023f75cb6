// Lets test failures show local time fields as a date and time.
#pragma once

#include <ostream>

#include "framework/ctime.h"

inline void PrintTo(const LocalTimeFields& f, std::ostream* os) {
    *os << f.year << '/' << f.month << '/' << f.day << ' ' << f.hour << ':' << f.minute << ':'
        << f.second;
}
