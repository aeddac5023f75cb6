// The board's side of the system clipboard: a task put there, as its text and whole in the
// program's own type, and the tasks a paste brings, from that type or else from the text.
#pragma once

#include <QString>
#include <vector>

#include "framework/ctime.h"
#include "store/task.h"

void PutTaskOnClipboard(const Task& task);

// Whether a paste has anything to bring: tasks of the program's own type, or text that is
// more than blanks.
bool ClipboardOffersTasks();

struct ClipboardPaste {
    std::vector<Task> tasks;
    // Why the clipboard's text is refused, for the user; then there are no tasks.
    QString refusal;
};
// The tasks on the clipboard for a paste at now: those of the program's own type, or, when
// that is missing or damaged, one open task per line of the text.
ClipboardPaste TasksOnClipboard(CTime now);
