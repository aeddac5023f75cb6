#include <cstdio>

#include "cli/export/exporters.h"

namespace {

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// A time that does not break down has no ISO form: null.
void AppendTime(std::string& out, CTime time) {
    const std::string iso = IsoLocalDateTime(time);
    if (iso.empty()) {
        out += "null";
    } else {
        AppendString(out, iso);
    }
}

}  // namespace

std::string ExportJson(const std::vector<ExportTask>& tasks) {
    std::string out = "[";
    for (size_t i = 0; i < tasks.size(); ++i) {
        const ExportTask& task = tasks[i];
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"state\": ";
        AppendString(out, StateName(task.state));
        out += ", \"text\": ";
        AppendString(out, task.text);
        out += ", \"time\": ";
        AppendTime(out, task.time);
        out += ", \"done_time\": ";
        AppendTime(out, task.doneTime);
        out += task.showTime ? ", \"show_time\": true" : ", \"show_time\": false";
        out += task.mark ? ", \"mark\": true}" : ", \"mark\": false}";
    }
    out += tasks.empty() ? "]\n" : "\n]\n";
    return out;
}
