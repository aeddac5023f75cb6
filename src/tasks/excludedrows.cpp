/*
 * Lists the excluded tasks in two forms, as slots and as row texts. Both functions walk the slots
 * upward through the same IsListed test, so entry i of one belongs to entry i of the other,
 * provided the table does not change between the two calls.
 */
#include "tasks/excludedrows.h"

#include "store/quondadoc.h"
#include "tasks/rowprefix.h"

namespace {

bool IsListed(const CQuondaDoc& doc, int s) {
    return doc.m_state[s] == TASK_EXCLUDED && !doc.m_text[s].empty();
}

}  // namespace

std::vector<int> ExcludedRowSlots(const CQuondaDoc& doc) {
    std::vector<int> listed;
    for (int s = 0; s < doc.m_count; ++s) {
        if (IsListed(doc, s)) listed.push_back(s);
    }
    return listed;
}

std::vector<CString> BuildExcludedRows(const CQuondaDoc& doc) {
    std::vector<CString> rows;
    for (int s = 0; s < doc.m_count; ++s) {
        if (!IsListed(doc, s)) continue;
        const LocalTimeFields t = doc.m_time[s].GetLocalFields();
        CString row;
        // 8 + 6 + 1 = 15 bytes, the longer, date-only head; a row with its time needs 14.
        row.reserve(kRowDateWidth + kRowHourMinuteWidth + 1 + doc.m_text[s].size());
        AppendRowDate(row, t);
        if (doc.m_showTime[s] != 0) {
            AppendRowHourMinute(row, t);
        } else {
            // One space more than the time it stands for.
            row.append(kRowHourMinuteWidth + 1, ' ');
        }
        row += doc.m_text[s];
        rows.push_back(std::move(row));
    }
    return rows;
}
