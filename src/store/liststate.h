// Where the program keeps what it knows of a list besides the list file itself (the sync's
// record, what the reminders told): one file per list and kind, under the user's data folder.
#pragma once

#include <QString>

// The key of a list file in the user's folders: its full path with links followed.
QString SyncKeyOf(const QString& listFile);

// <own data folder>/<folder>/<key hash>.state ($XDG_DATA_HOME/Quonda/... on Linux,
// %APPDATA%\Quonda\... on Windows): where what the program keeps of a list besides the list
// itself lives, one folder for each kind.
QString ListStatePath(const QString& folder, const QString& listFile);
