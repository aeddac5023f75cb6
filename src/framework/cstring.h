// CString: a text as bytes of the ANSI code page (code page 932 here). Lengths count bytes;
// no terminator belongs to the text, and a zero byte inside it is an ordinary byte.
#pragma once

#include <string>

using CString = std::string;

// printf-style formatting into a CString.
CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the "%2d" form of value: right-aligned in two places, a space before a single digit.
void AppendTwoDigits(CString& out, int value);
