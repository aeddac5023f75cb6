/*
 * Sorts the task table into two lists of slots and makes a row's text only on request.
 * BuildListRows walks the table once, applying the filters; RowList then goes back to the document
 * for each text or overdue question, so the slots must still hold what they held at the build. The
 * time and day helpers are created on first use, even from const methods, and stay with the list.
 */
#include "tasks/listbuilder.h"

#include <cstring>
#include <string_view>

#include "framework/codepage.h"
#include "framework/localtimecache.h"
#include "store/quondadoc.h"
#include "tasks/duerule.h"
#include "tasks/rowprefix.h"

namespace {

const char kSeparatorPrefix[] = "--------       ";  // eight hyphens, seven spaces
const char kStar[] = "\x81\x9A";                    // BLACK STAR in code page 932

// 2 + 8 + 6 = 16 bytes, against 8 + 1 = 9 for a done row and 15 for the separator prefix.
constexpr size_t kOpenPrefixWidth = kRowMarkWidth + kRowDateWidth + kRowHourMinuteWidth;
constexpr size_t kDonePrefixWidth = kRowDateWidth + 1;

// "★%2d/%2d/%2d %2d:%2d" and its three relatives, all kOpenPrefixWidth bytes long.
void AppendOpenPrefix(CString& row, bool marked, bool showTime, const LocalTimeFields& t) {
    if (marked) {
        row += kStar;
    } else {
        row.append(kRowMarkWidth, ' ');
    }
    AppendRowDate(row, t);
    if (showTime) {
        AppendRowHourMinute(row, t);
    } else {
        row.append(kRowHourMinuteWidth, ' ');
    }
}

}  // namespace

CString RowList::Text(size_t row) const {
    const int s = m_slots[row];
    const CString& itemText = m_doc->m_text[s];
    if (m_localTime == nullptr) m_localTime = std::make_unique<LocalTimeCache>();
    CString out;
    if (m_kind == Kind::Done) {
        out.reserve(kDonePrefixWidth + itemText.size());
        // A done row is headed by the moment it was finished, not by its item time.
        AppendRowDate(out, m_localTime->Get(m_doc->m_doneTime[s]));
        out += ' ';
    } else if (!m_filtering && IsHeading(itemText)) {
        // sizeof counts the terminating zero, hence the - 1. While a filter is ticked, a heading
        // takes the ordinary dated head below instead.
        out.reserve(sizeof kSeparatorPrefix - 1 + itemText.size());
        out += kSeparatorPrefix;
    } else {
        out.reserve(kOpenPrefixWidth + itemText.size());
        AppendOpenPrefix(out, m_doc->m_mark[s] != 0, m_doc->m_showTime[s] != 0,
                         m_localTime->Get(m_doc->m_time[s]));
    }
    out += itemText;
    return out;
}

bool RowList::Overdue(size_t row, int64_t now) const {
    if (m_kind == Kind::Done) return false;
    if (m_days == nullptr) m_days = std::make_unique<LocalDays>();
    return IsOverdue(*m_doc, m_slots[row], now, *m_days);
}

QString RowList::Shown(size_t row) const {
    return ShownRow(*m_doc, m_slots[row], Text(row));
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
    // Also keeps needle[0] below from being read on an empty needle.
    if (wanted == 0) return true;
    if (wanted > length) return false;
    // Most texts hold no filter word at all: a plain byte search settles those quickly.
    if (std::string_view(text).find(needle) == std::string_view::npos) return false;
    // The byte search may have hit the second byte of a double-byte character, so this walk goes
    // by whole characters. With the text 0x95 0x5C and the needle 0x5C the search succeeds, but
    // the walk compares 0x95, steps over both bytes and finds nothing.
    size_t i = 0;
    while (length - i >= wanted) {
        if (text[i] == needle[0] && std::memcmp(text.data() + i, needle.data(), wanted) == 0) {
            return true;
        }
        // A lead byte at the very end steps by one, so i never passes length and length - i cannot
        // wrap.
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    }
    return false;
}

bool MatchesFilters(const CString& itemText, const FilterSettings& filters) {
    if (!AnyFilterTicked(filters)) return true;
    for (const FilterSetting& f : filters) {
        // ContainsAtCharBoundary finds an empty needle in every text, so a ticked filter without
        // text is skipped here.
        if (f.ticked && !f.text.empty() && ContainsAtCharBoundary(itemText, f.text)) return true;
    }
    return false;
}

ListRows BuildListRows(const CQuondaDoc& doc, const FilterSettings& filters) {
    const bool filtering = AnyFilterTicked(filters);
    ListRows rows{RowList(doc, RowList::Kind::Open, filtering),
                  RowList(doc, RowList::Kind::Done, filtering)};

    // Room for every task in each list: slots are small, and what is not written is not touched.
    rows.open.Reserve(static_cast<size_t>(doc.m_count));
    rows.done.Reserve(static_cast<size_t>(doc.m_count));

    for (int s = 0; s < doc.m_count; ++s) {
        const CString& text = doc.m_text[s];
        if (doc.m_state[s] == TASK_OPEN) {
            if (text.empty()) continue;
            if (filtering && !MatchesFilters(text, filters)) continue;
            rows.open.AddRow(s);
        } else if (doc.m_state[s] == TASK_DONE) {
            // Unlike an open task, a done one without text keeps its row as long as no filter is
            // ticked.
            if (filtering && !MatchesFilters(text, filters)) continue;
            rows.done.AddRow(s);
        }
    }
    return rows;
}
