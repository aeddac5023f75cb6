// The export formats: each turns the tasks of a table, in table order, into the bytes of one
// file that another program reads.
#pragma once

#include <string>
#include <vector>

#include "cli/export/exporttask.h"

enum class ExportFormat { Csv, Json, Markdown, Ics, TodoTxt };

// RFC 4180 in UTF-8 with a byte order mark and a header row. An unfinished task's done_time is
// empty in CSV and null in JSON.
std::string ExportCsv(const std::vector<Task>& tasks);
// An array of objects with the keys state, text, time, done_time, show_time and mark.
std::string ExportJson(const std::vector<Task>& tasks);
// A check list.
std::string ExportMarkdown(const std::vector<Task>& tasks);
// RFC 5545: one VTODO per task, stamped with now, mapped as the sync maps it.
std::string ExportIcs(const std::vector<Task>& tasks, CTime now);
// One todo.txt line per task.
std::string ExportTodoTxt(const std::vector<Task>& tasks);

std::string ExportAs(ExportFormat format, const std::vector<Task>& tasks, CTime now);
