/*
 * Turns tasks into clipboard bytes and back, and plain text into new tasks. Records and flags
 * travel as separate streams, each headed by its own count; TakeTaskFlags works on tasks already
 * read and matches flags to them by position alone. Both readers accept a stream only if it ends
 * exactly where its contents should. Plain text goes line by line through ReadItemText instead.
 */
#include "tasks/taskclipboard.h"

#include <QRegularExpression>
#include <algorithm>

#include "framework/archive.h"
#include "store/quondadoc.h"
#include "tasks/itemtext.h"

QByteArray TasksToClipboard(const std::vector<Task>& tasks) {
    QByteArray bytes;
    CArchive ar(&bytes);
    ar << static_cast<int32_t>(tasks.size());
    for (const Task& t : tasks) {
        // The order and the 32-bit widths are mirrored by the read in TasksFromClipboard; changing
        // one side alone breaks the exchange.
        ar << t.text << t.time << static_cast<int32_t>(t.showTime) << static_cast<int32_t>(t.mark)
           << static_cast<int32_t>(t.state) << t.doneTime;
    }
    // The texts kept whole follow, one for each task, only when there is one: a copy of tasks
    // the code page holds stays what an earlier version reads.
    const bool anyWhole = std::any_of(tasks.begin(), tasks.end(),
                                      [](const Task& t) { return !t.wholeText.isEmpty(); });
    if (anyWhole)
        for (const Task& t : tasks) ar << t.wholeText.toUtf8().toStdString();
    ar.Flush();
    return bytes;
}

std::optional<std::vector<Task>> TasksFromClipboard(const QByteArray& bytes) {
    CArchive ar{QByteArrayView(bytes)};
    std::vector<Task> tasks;
    try {
        int32_t count = 0;
        ar >> count;
        // The count comes from the clipboard and sizes the vector, so it is bounded before the
        // resize.
        if (count < 0 || count > MAX_TASKS) return std::nullopt;
        tasks.resize(static_cast<size_t>(count));
        for (Task& t : tasks) {
            int32_t showTime = 0;
            int32_t mark = 0;
            int32_t state = 0;
            ar >> t.text >> t.time >> showTime >> mark >> state >> t.doneTime;
            t.showTime = showTime;
            t.mark = mark;
            t.state = state;
        }
        // Bytes left after the records are read as whole texts, one for each task, empty where a
        // task has none. With a count of 0 nothing more is read, and leftover bytes fail the end
        // check below.
        if (!ar.IsAtEnd()) {
            for (Task& t : tasks) {
                CString whole;
                ar >> whole;
                // fromStdString decodes UTF-8, the form toUtf8 gave when writing.
                t.wholeText = QString::fromStdString(whole);
            }
        }
    } catch (const CArchiveException&) {
        return std::nullopt;
    }
    if (!ar.IsAtEnd()) return std::nullopt;
    return tasks;
}

namespace {

constexpr int32_t kDueFlag = 1;

}  // namespace

QByteArray TaskFlagsToClipboard(const std::vector<Task>& tasks) {
    QByteArray bytes;
    CArchive ar(&bytes);
    ar << static_cast<int32_t>(tasks.size());
    for (const Task& t : tasks) ar << (t.ledger.due ? kDueFlag : int32_t{0});
    ar.Flush();
    return bytes;
}

void TakeTaskFlags(const QByteArray& bytes, std::vector<Task>& tasks) {
    CArchive ar{QByteArrayView(bytes)};
    // Flags are gathered here first and applied only after the last check, so a stream that breaks
    // off halfway changes no task.
    std::vector<int32_t> flags;
    try {
        int32_t count = 0;
        ar >> count;
        if (count != static_cast<int32_t>(tasks.size())) return;
        flags.resize(tasks.size());
        for (int32_t& f : flags) ar >> f;
    } catch (const CArchiveException&) {
        return;
    }
    if (!ar.IsAtEnd()) return;
    // Bits this version does not know are a later version's, and left alone.
    for (size_t i = 0; i < tasks.size(); ++i) tasks[i].ledger.due = (flags[i] & kDueFlag) != 0;
}

TextPaste TasksFromText(const QString& text, CTime now) {
    TextPaste paste;
    // The two-character line end is tried first, so that it counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty()) continue;
        // The line goes in untrimmed: blanks around the text stay part of the task.
        const ItemTextReading reading = ReadItemText(line);
        if (!reading.text) {
            paste.tasks.clear();
            paste.refusal = reading.refusal;
            return paste;
        }
        Task task;
        task.text = *reading.text;
        task.state = TASK_OPEN;
        task.time = now;
        paste.tasks.push_back(std::move(task));
    }
    return paste;
}
