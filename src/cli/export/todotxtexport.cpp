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

}  // namespace

// Done and excluded tasks: "x", the finish date, the task's date, the text. Open tasks: "(A)"
// when marked, the task's date, the text. The task's date always stands where todo.txt has its
// creation date, so that no text ("x ...", "(B) ...", a date) can be read as those fields; it
// is the task's due: date too. A finished marked task keeps its priority as pri:A, as todo.txt
// tools do; an excluded one says status:excluded.
std::string ExportTodoTxt(const std::vector<ExportTask>& tasks) {
    std::string out;
    for (const ExportTask& task : tasks) {
        const bool finished = IsFinished(task.state);
        const std::string date = IsoLocalDate(task.time);
        if (finished) {
            out += "x ";
            AppendWord(out, IsoLocalDate(task.doneTime));
        } else if (task.mark) {
            out += "(A) ";
        }
        AppendWord(out, date);
        AppendText(out, task.text);
        if (!date.empty()) out += " due:" + date;
        if (finished && task.mark) out += " pri:A";
        if (task.state == TASK_EXCLUDED) out += " status:excluded";
        if (!finished && task.state != TASK_OPEN) out += " status:" + StateName(task.state);
        out += '\n';
    }
    return out;
}
