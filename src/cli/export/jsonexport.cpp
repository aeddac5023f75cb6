/*
 * Builds one JSON object per task and writes them as an indented array; an empty table gives an
 * empty array. Finish times of open tasks are left out as null even when one is stored.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/export/exporters.h"

namespace {

// A time that does not break down has no ISO form: null.
QJsonValue TimeValue(CTime time) {
    const std::string iso = IsoLocalDateTime(time);
    if (iso.empty()) return QJsonValue(QJsonValue::Null);
    return QString::fromStdString(iso);
}

}  // namespace

std::string ExportJson(const std::vector<Task>& tasks) {
    QJsonArray array;
    for (const Task& task : tasks) {
        // QJsonObject keeps its keys sorted, so the order written here is not the order in the
        // file: done_time comes first.
        array.append(QJsonObject{
            {"state", QString::fromStdString(StateName(task.state))},
            {"text", QString::fromStdString(Utf8Text(task))},
            {"time", TimeValue(task.time)},
            {"done_time",
             IsFinished(task.state) ? TimeValue(task.doneTime) : QJsonValue(QJsonValue::Null)},
            {"show_time", task.showTime != 0},
            {"mark", task.mark != 0},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}
