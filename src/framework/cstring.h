// CString: a text as bytes of the ANSI code page (code page 932 here). Lengths count bytes;
// no terminator belongs to the text, and a zero byte inside it is an ordinary byte.
#pragma once

#include <string>

using CString = std::string;

#if defined(__GNUC__)
#define QUONDA_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define QUONDA_PRINTF_FORMAT
#endif

// printf-style formatting into a CString.
CString FormatString(const char* format, ...) QUONDA_PRINTF_FORMAT;

// Appends the "%2d" form of value: right-aligned in two places, a space before a single digit.
void AppendTwoDigits(CString& out, int value);
