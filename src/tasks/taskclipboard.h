// Tasks on their way through the clipboard, window-free: the program's own type holds whole
// tasks as the task file's records do; plain text gives one open task per line.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "framework/ctime.h"
#include "store/task.h"

// The program's own clipboard type.
inline constexpr char kTasksMimeType[] = "application/x-quonda-tasks";
// Beside it, what the ledger knows of each of those tasks that a paste keeps (whether its date is
// due), in a type of its own: the first type's bytes stay what earlier versions read.
inline constexpr char kTaskFlagsMimeType[] = "application/x-quonda-task-flags";

// The tasks as the count and the records of a task file, then their texts kept whole if any.
QByteArray TasksToClipboard(const std::vector<Task>& tasks);
// The tasks back; nothing when the bytes are not whole records of the type (another program
// may have put anything under its name).
std::optional<std::vector<Task>> TasksFromClipboard(const QByteArray& bytes);

// The flags of the tasks, in their order: the count, then a word of bits for each.
QByteArray TaskFlagsToClipboard(const std::vector<Task>& tasks);
// Gives the tasks read from the first type their flags; leaves them as they are when the bytes
// are not whole flags of as many tasks.
void TakeTaskFlags(const QByteArray& bytes, std::vector<Task>& tasks);

struct TextPaste {
    std::vector<Task> tasks;
    // Why the text is refused, for the user; empty when it is taken.
    QString refusal;
};
// One open task per line that holds more than blanks, stamped with now as the item editor
// stamps a new task; refused whole when a line has a character that code page 932 cannot hold.
TextPaste TasksFromText(const QString& text, CTime now);
