/*
 * Copies the tasks out of the document and gives the exporters their common text, state and time
 * forms. Both ISO functions go through LocalStampOf, so a time it cannot break down yields an
 * empty string from either.
 */
#include "cli/export/exporttask.h"

#include "framework/codepage.h"
#include "framework/localzone.h"
#include "store/quondadoc.h"
#include "store/wholetext.h"

std::vector<Task> ExportTasks(const CQuondaDoc& doc) {
    std::vector<Task> tasks;
    tasks.reserve(static_cast<size_t>(doc.m_count));
    for (int s = 0; s < doc.m_count; ++s) tasks.push_back(doc.GetTask(s));
    return tasks;
}

std::string Utf8Text(const Task& task) {
    return ShownTextUtf8(task.text, task.wholeText);
}

std::string StateName(int state) {
    switch (state) {
        case TASK_OPEN:
            return "open";
        case TASK_DONE:
            return "done";
        case TASK_EXCLUDED:
            return "excluded";
        default:
            // An unknown state keeps its number, so 7 is written "7" and is not passed off as a
            // known state.
            return std::to_string(state);
    }
}

bool IsFinished(int state) {
    return state == TASK_DONE || state == TASK_EXCLUDED;
}

std::optional<LocalStamp> LocalStampOf(CTime time) {
    const int64_t seconds = time.GetTime();
    // The range is checked before the breakdown; both ends, 0 and kLastShownTime, still count.
    if (seconds < 0 || seconds > CTime::kLastShownTime) return std::nullopt;
    const std::optional<LocalBreakdown> local = BreakDownLocal(seconds);
    if (!local) return std::nullopt;
    LocalStamp stamp;
    stamp.fields = local->fields;
    stamp.utcOffset = static_cast<int>(local->utcOffset);
    return stamp;
}

std::string IsoLocalDate(CTime time) {
    const std::optional<LocalStamp> stamp = LocalStampOf(time);
    if (!stamp) return std::string();
    return FormatString("%04d-%02d-%02d", stamp->fields.year, stamp->fields.month,
                        stamp->fields.day);
}

std::string IsoLocalDateTime(CTime time) {
    const std::optional<LocalStamp> stamp = LocalStampOf(time);
    if (!stamp) return std::string();
    const LocalTimeFields& f = stamp->fields;
    const int offset = stamp->utcOffset;
    // The sign is written apart, so hours and minutes must come from the magnitude: -12600 seconds
    // gives 3 and 210 % 60 = 30, hence "-03:30".
    const int magnitude = offset < 0 ? -offset : offset;
    return FormatString("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", f.year, f.month, f.day, f.hour,
                        f.minute, f.second, offset < 0 ? '-' : '+', magnitude / 3600,
                        magnitude / 60 % 60);
}
