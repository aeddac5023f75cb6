#include "tasks/datetimetext.h"

#include <climits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Moves i past the next byte equal to separator; false (and i at the end) when there is none.
bool SkipPast(const CString& text, size_t& i, char separator) {
    for (; i < text.size(); ++i) {
        if (text[i] == separator) {
            ++i;
            return true;
        }
    }
    return false;
}

}  // namespace

CString FormatDateTimeText(const CTime& time) {
    const LocalTimeFields t = time.GetLocalFields();
    return FormatString("%4d/%2d/%2d %2d:%2d:%2d", t.year, t.month, t.day, t.hour, t.minute,
                        t.second);
}

int ReadNumber(const CString& text, size_t pos) {
    size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Once past INT_MAX + 1 the magnitude stops growing: it saturates either way.
    constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) return magnitude >= kCap ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::optional<CTime> ReadDateTimeText(const CString& text) {
    const int year = ReadNumber(text, 0);
    size_t i = 0;
    if (!SkipPast(text, i, '/')) return std::nullopt;
    const int month = ReadNumber(text, i);
    if (!SkipPast(text, i, '/')) return std::nullopt;
    const int day = ReadNumber(text, i);
    // Pass over the day's first byte, which may be its alignment space: that space is not the
    // one between date and time.
    ++i;
    if (!SkipPast(text, i, ' ')) return std::nullopt;
    const int hour = ReadNumber(text, i);
    if (!SkipPast(text, i, ':')) return std::nullopt;
    const int minute = ReadNumber(text, i);
    if (!SkipPast(text, i, ':')) return std::nullopt;
    const int second = ReadNumber(text, i);
    return MakeLocalTime(year, month, day, hour, minute, second);
}
