// The login entry behind 編集 > ログイン時に起動: an XDG autostart file that starts the program
// when the user logs in, so that reminders come without starting it by hand. Window-free.
#pragma once

#include <QString>

// $XDG_CONFIG_HOME/autostart/quonda.desktop (configHome is XDG_CONFIG_HOME or ~/.config).
QString AutostartEntryPath(const QString& configHome);

// The entry's content: the program's desktop entry, starting programPath (absolute) without a
// file, so that the program opens the list it ended with.
QByteArray AutostartEntryText(const QString& programPath);

// True when the entry is there and not switched off by the desktop (Hidden=true).
bool AutostartEntryActive(const QString& path);

// Writes the entry whole (through the save path) or removes it. Throw CFileException; a missing
// entry is already removed.
void WriteAutostartEntry(const QString& path, const QString& programPath);
void RemoveAutostartEntry(const QString& path);
