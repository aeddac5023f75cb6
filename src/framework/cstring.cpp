/*
 * Formats text by measuring each result first, so that a long one is not cut, and writes two-place
 * numbers digit by digit, leaving wider ones to the formatter.
 */
#include "framework/cstring.h"

#include <cstdarg>
#include <cstdio>

CString FormatString(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    CString result;
    if (needed < 0) {
        va_end(again);
        return result;
    }
    // A length of 255 still fits with its terminator; 256 takes the second pass, into 257 bytes
    // cut back to 256.
    if (static_cast<size_t>(needed) < sizeof small) {
        result.assign(small, static_cast<size_t>(needed));
    } else {
        result.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(result.data(), result.size(), format, again);
        result.resize(static_cast<size_t>(needed));
    }
    va_end(again);
    return result;
}

void AppendTwoDigits(CString& out, int value) {
    if (value >= 0 && value < 10) {
        out += ' ';
        out += static_cast<char>('0' + value);
    } else if (value >= 10 && value < 100) {
        out += static_cast<char>('0' + value / 10);
        out += static_cast<char>('0' + value % 10);
    } else if (value < 0 && value > -10) {
        out += '-';
        out += static_cast<char>('0' - value);
    } else {
        out += FormatString("%2d", value);
    }
}
