// The item editor's date-time text: a time written as "%4d/%2d/%2d %2d:%2d:%2d" in local time,
// and the reading of such a text, however the user changed it, back into a time. Window-free.
#pragma once

#include <cstddef>
#include <optional>

#include "framework/cstring.h"
#include "framework/ctime.h"

// Year, month, day, hour, minute and second of time in local time, each right-aligned in its
// width with spaces. A time that does not break down reads "   0/ 0/ 0 -1:-1:-1".
CString FormatDateTimeText(const CTime& time);

// A decimal number from position pos of text: white space, an optional sign, then digits up to
// the first byte that is no digit. No digits read 0; a value beyond an int saturates.
int ReadNumber(const CString& text, size_t pos);

// Reads a date-time text byte by byte: the year from the start, the month after the first '/',
// the day after the next '/', the hour after the next space (looked for from the second byte
// after the day's '/'), the minute and the second after the next two ':'. Nothing when a
// separator is missing or MakeLocalTime refuses the fields.
std::optional<CTime> ReadDateTimeText(const CString& text);
