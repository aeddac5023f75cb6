#include "cli/export/exporters.h"
#include "store/quondadoc.h"

namespace {

// A task is one line, and whitespace separates its words: line breaks and other control
// characters become spaces.
void AppendText(std::string& out, const std::string& text) {
    for (const char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
}

void AppendWord(std::string& out, const std::string& word) {
    if (word.empty()) return;
    out += word;
    out += ' ';
}

// The hour and minute of a task that shows its time, as a tag of its own beside due:, whose
// value every todo.txt tool reads as a plain date; empty for a date-only task.
std::string TimeTag(const Task& task) {
    if (!task.showTime) return std::string();
    const std::optional<LocalStamp> stamp = LocalStampOf(task.time);
    if (!stamp) return std::string();
    return FormatString(" time:%02d:%02d", stamp->fields.hour, stamp->fields.minute);
}

}  // namespace

// Done and excluded tasks: "x", the finish date, the task's date, the text. Open tasks: "(A)"
// when marked, the task's date, the text. The task's date always stands where todo.txt has its
// creation date, so that no text ("x ...", "(B) ...", a date) can be read as those fields; it
// is the task's due: date too when it is a due date, with time: when the task shows its time. A
// finished marked task keeps its priority as pri:A, as todo.txt tools do; an excluded one says
// status:excluded.
std::string ExportTodoTxt(const std::vector<Task>& tasks) {
    std::string out;
    for (const Task& task : tasks) {
        const bool finished = IsFinished(task.state);
        const std::string date = IsoLocalDate(task.time);
        if (finished) {
            out += "x ";
            AppendWord(out, IsoLocalDate(task.doneTime));
        } else if (task.mark) {
            out += "(A) ";
        }
        AppendWord(out, date);
        AppendText(out, Utf8Text(task));
        if (!date.empty())
            out += (task.ledger.due ? " due:" + date : std::string()) + TimeTag(task);
        if (finished && task.mark) out += " pri:A";
        if (task.state == TASK_EXCLUDED) out += " status:excluded";
        if (!finished && task.state != TASK_OPEN) out += " status:" + StateName(task.state);
        out += '\n';
    }
    return out;
}
