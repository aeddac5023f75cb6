/*
 * Builds both lists' rows from the table in two passes: the first counts rows and bytes to reserve
 * the buffers, the second filters the tasks and writes prefix and text straight into them. Rows
 * come in slot order, and a task that is neither open nor done gets none. Filter words are
 * compared as code page 932 bytes, one whole character at a time.
 */
#include "board/listbuilder.h"

#include <cstring>
#include <string_view>

#include "board/rowprefix.h"
#include "framework/codepage.h"
#include "framework/localtimecache.h"
#include "store/quondadoc.h"

namespace {

const char kSeparatorPrefix[] = "--------       ";  // eight hyphens, seven spaces
const char kStar[] = "\x81\x9A";                    // BLACK STAR in code page 932

constexpr size_t kOpenPrefixWidth = kRowMarkWidth + kRowDateWidth + kRowHourMinuteWidth;
constexpr size_t kDonePrefixWidth = kRowDateWidth + 1;

// "★%2d/%2d/%2d %2d:%2d" and its three relatives, all kOpenPrefixWidth bytes long.
void AppendOpenPrefix(CString& row, bool marked, bool showTime, const LocalTimeFields& t) {
    if (marked) {
        row += kStar;
    } else {
        // Blanks of the mark's width keep the dates in one column whether a task is marked or not.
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

void RowList::reserve(size_t rows, size_t bytes) {
    m_buffer.reserve(bytes);
    m_ends.reserve(rows);
    m_slots.reserve(rows);
}

void RowList::EndRow(int slot) {
    // Only the end is stored, as a row begins where the one before it ends: rows of 3 and 4 bytes
    // give the ends 3 and 7, so row 1 is bytes 3 to 6.
    m_ends.push_back(m_buffer.size());
    m_slots.push_back(slot);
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
    if (wanted == 0) return true;
    if (wanted > length) return false;
    // Most texts hold no filter word at all: a plain byte search settles those quickly.
    if (std::string_view(text).find(needle) == std::string_view::npos) return false;
    size_t i = 0;
    while (length - i >= wanted) {
        if (text[i] == needle[0] && std::memcmp(text.data() + i, needle.data(), wanted) == 0) {
            return true;
        }
        // Stepping over a two-byte character whole keeps its second byte from matching: in the
        // bytes 83 5C, the needle 5C is found by the plain search above but not here. A lead byte
        // that ends the text counts as one byte, so i never passes length and length - i cannot
        // wrap.
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    }
    return false;
}

bool MatchesFilters(const CString& itemText, const FilterSettings& filters) {
    if (!AnyFilterTicked(filters)) return true;
    for (const FilterSetting& f : filters) {
        // Empty text is ruled out first because ContainsAtCharBoundary finds an empty needle in
        // any text.
        if (f.ticked && !f.text.empty() && ContainsAtCharBoundary(itemText, f.text)) return true;
    }
    return false;
}

ListRows BuildListRows(const CQuondaDoc& doc, const FilterSettings& filters) {
    const bool filtering = AnyFilterTicked(filters);
    LocalTimeCache localTime;
    ListRows rows;

    size_t openRows = 0;
    size_t openBytes = 0;
    size_t doneRows = 0;
    size_t doneBytes = 0;
    for (int s = 0; s < doc.m_count; ++s) {
        if (doc.m_state[s] == TASK_OPEN) {
            openRows += 1;
            openBytes += kOpenPrefixWidth + doc.m_text[s].size();
        } else if (doc.m_state[s] == TASK_DONE) {
            doneRows += 1;
            doneBytes += kDonePrefixWidth + doc.m_text[s].size();
        }
    }
    // Counted before filtering and with empty texts, so this may be more than the rows written.
    rows.open.reserve(openRows, openBytes);
    rows.done.reserve(doneRows, doneBytes);

    for (int s = 0; s < doc.m_count; ++s) {
        const CString& text = doc.m_text[s];
        if (doc.m_state[s] == TASK_OPEN) {
            if (text.empty()) continue;
            if (filtering && !MatchesFilters(text, filters)) continue;
            CString& row = rows.open.pending();
            // Reading text[0] relies on empty texts having been skipped above. While a filter is
            // ticked, a text starting with a hyphen gets the ordinary mark and date prefix
            // instead.
            if (!filtering && text[0] == '-') {
                row += kSeparatorPrefix;
            } else {
                AppendOpenPrefix(row, doc.m_mark[s] != 0, doc.m_showTime[s] != 0,
                                 localTime.Get(doc.m_time[s]));
            }
            row += text;
            rows.open.EndRow(s);
        } else if (doc.m_state[s] == TASK_DONE) {
            if (filtering && !MatchesFilters(text, filters)) continue;
            CString& row = rows.done.pending();
            AppendRowDate(row, localTime.Get(doc.m_doneTime[s]));
            row += ' ';
            row += text;
            rows.done.EndRow(s);
        }
    }
    return rows;
}
