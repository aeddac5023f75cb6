// Where the reminders of a list keep their memory between runs: a small file per list in the
// user's data folder, never in the list file, written whole through the list's own save path.
#pragma once

#include <QString>
#include <optional>

#include "remind/reminderplan.h"

// $XDG_DATA_HOME/Quonda/reminders/<hash of the list's full path>.state
QString ReminderMemoryPath(const QString& listFile);

// Nothing when there is no memory yet. A memory that cannot be read (damaged, of another
// version) is none either, with the reason in *error.
std::optional<ReminderMemory> LoadReminderMemory(const QString& path, QString* error);

// Throws CFileException; the file before stays whole then.
void SaveReminderMemory(const QString& path, const ReminderMemory& memory);
