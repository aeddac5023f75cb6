#include "cli/export/exporters.h"
#include "store/quondadoc.h"

namespace {

// The text follows "- [ ] " on the item's line, where only inline syntax counts. Backslash
// escapes hold for any ASCII punctuation, so the text shows as written: no emphasis, link, code,
// strike-through, entity or HTML. A line break becomes <br> to keep the item one line.
void AppendText(std::string& out, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "<br>";
            continue;
        }
        if (std::string_view("\\`*_[]<>|~#&!").find(c) != std::string_view::npos) out += '\\';
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
    }
}

// 2024-01-05, with the hour and minute when withTime; "?" when the time does not break down.
std::string ShownTime(CTime time, bool withTime) {
    const std::optional<LocalStamp> stamp = LocalStampOf(time);
    if (!stamp) return "?";
    const LocalTimeFields& f = stamp->fields;
    return withTime
               ? FormatString("%04d-%02d-%02d %02d:%02d", f.year, f.month, f.day, f.hour, f.minute)
               : FormatString("%04d-%02d-%02d", f.year, f.month, f.day);
}

}  // namespace

std::string ExportMarkdown(const std::vector<Task>& tasks) {
    std::string out;
    for (const Task& task : tasks) {
        const bool finished = IsFinished(task.state);
        out += finished ? "- [x] " : "- [ ] ";
        if (task.mark) out += "★ ";
        const bool struck = task.state == TASK_EXCLUDED;
        if (struck) out += "~~";
        AppendText(out, Utf8Text(task));
        if (struck) out += "~~";
        out += " (";
        out += ShownTime(task.time, task.showTime != 0);
        if (finished) out += ", 完了 " + ShownTime(task.doneTime, true);
        if (struck) out += ", 排除";
        if (!finished && task.state != TASK_OPEN) out += ", 状態 " + StateName(task.state);
        out += ")\n";
    }
    return out;
}
