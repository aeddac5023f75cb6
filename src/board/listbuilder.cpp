#include "board/listbuilder.h"

#include <cstring>

#include "framework/codepage.h"
#include "store/quondadoc.h"

namespace {

const char kSeparatorPrefix[] = "--------       ";  // eight hyphens, seven spaces
const char kStar[] = "\x81\x9A";                  // BLACK STAR in code page 932

// "★%2d/%2d/%2d %2d:%2d" and its three relatives, all 16 bytes long.
void AppendOpenPrefix(CString& row, bool marked, bool showTime, const CTime& time) {
    const LocalTimeFields t = time.GetLocalFields();
    row += marked ? kStar : "  ";
    AppendRowDate(row, t);
    if (showTime) {
        AppendRowHourMinute(row, t);
    } else {
        row += "      ";
    }
}

}  // namespace

void AppendRowDate(CString& row, const LocalTimeFields& t) {
    AppendTwoDigits(row, t.year % 100);
    row += '/';
    AppendTwoDigits(row, t.month);
    row += '/';
    AppendTwoDigits(row, t.day);
}

void AppendRowHourMinute(CString& row, const LocalTimeFields& t) {
    row += ' ';
    AppendTwoDigits(row, t.hour);
    row += ':';
    AppendTwoDigits(row, t.minute);
}

bool AnyFilterTicked(const FilterSettings& filters) {
    for (const FilterSetting& f : filters) {
        if (f.ticked) return true;
    }
    return false;
}

bool ContainsAtCharBoundary(const CString& text, const CString& needle) {
    const size_t length = text.size();
    const size_t wanted = needle.size();
    size_t i = 0;
    while (length - i >= wanted) {
        if (std::memcmp(text.data() + i, needle.data(), wanted) == 0) return true;
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    }
    return false;
}

bool MatchesFilters(const CString& itemText, const FilterSettings& filters) {
    if (!AnyFilterTicked(filters)) return true;
    for (const FilterSetting& f : filters) {
        if (f.ticked && !f.text.empty() && ContainsAtCharBoundary(itemText, f.text)) return true;
    }
    return false;
}

ListRows BuildListRows(const CQuondaDoc& doc, const FilterSettings& filters) {
    const bool filtering = AnyFilterTicked(filters);
    ListRows rows;
    rows.open.reserve(static_cast<size_t>(doc.m_count));
    rows.done.reserve(static_cast<size_t>(doc.m_count));

    for (int s = 0; s < doc.m_count; ++s) {
        const CString& text = doc.m_text[s];
        if (doc.m_state[s] == TASK_OPEN) {
            if (text.empty()) continue;
            if (filtering && !MatchesFilters(text, filters)) continue;
            CString row;
            row.reserve(16 + text.size());
            if (!filtering && text[0] == '-') {
                row += kSeparatorPrefix;
            } else {
                AppendOpenPrefix(row, doc.m_mark[s] != 0, doc.m_showTime[s] != 0, doc.m_time[s]);
            }
            row += text;
            rows.open.push_back({std::move(row), s});
        } else if (doc.m_state[s] == TASK_DONE) {
            if (filtering && !MatchesFilters(text, filters)) continue;
            CString row;
            row.reserve(9 + text.size());
            AppendRowDate(row, doc.m_doneTime[s].GetLocalFields());
            row += ' ';
            row += text;
            rows.done.push_back({std::move(row), s});
        }
    }
    return rows;
}
