#include "cli/export/exporters.h"

namespace {

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
void AppendField(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string ExportCsv(const std::vector<Task>& tasks) {
    // The byte order mark makes a spreadsheet program of a Japanese desktop read UTF-8.
    std::string out =
        "\xEF\xBB\xBF"
        "state,text,time,done_time,show_time,mark\r\n";
    for (const Task& task : tasks) {
        out += StateName(task.state);
        out += ',';
        AppendField(out, Utf8Text(task));
        out += ',';
        out += IsoLocalDateTime(task.time);
        out += ',';
        if (IsFinished(task.state)) out += IsoLocalDateTime(task.doneTime);
        out += task.showTime ? ",1" : ",0";
        out += task.mark ? ",1" : ",0";
        out += "\r\n";
    }
    return out;
}
