/*
 * Picks the exporter for a format. Only the calendar format uses now; a value outside the enum
 * falls through to an empty string.
 */
#include "cli/export/exporters.h"

std::string ExportAs(ExportFormat format, const std::vector<Task>& tasks, CTime now) {
    switch (format) {
        case ExportFormat::Csv:
            return ExportCsv(tasks);
        case ExportFormat::Json:
            return ExportJson(tasks);
        case ExportFormat::Markdown:
            return ExportMarkdown(tasks);
        case ExportFormat::Ics:
            return ExportIcs(tasks, now);
        case ExportFormat::TodoTxt:
            return ExportTodoTxt(tasks);
    }
    return std::string();
}
