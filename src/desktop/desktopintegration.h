// The program made known to the system for the current user, each system in its own file: the
// task-file type opened by this program (the freedesktop.org files on Linux,
// HKCU\Software\Classes on Windows), the entry behind ログイン時に起動 that starts it at login,
// and the help's account of where all this is kept.
#pragma once

#include <QString>
#include <string>

// Makes programPath (absolute) what opens task files; silent, every failure passed over.
void RegisterForCurrentUser(const QString& programPath);

// The login entry, as a message about it names it (a file, or the registry value).
QString LoginEntryLocation();
// True when the entry is there, starts a program and is not switched off.
bool LoginEntryActive();
// Writes the entry that starts programPath without a file, or removes it. Throw
// CFileException; a missing entry is already removed.
void WriteLoginEntry(const QString& programPath);
void RemoveLoginEntry();

// The part of --help that says where the settings, the reminders' memory, the login entry and
// the registration are kept on this system.
std::string StoredFilesHelp();

// Writes an answer to --help, --version or a wrong option where the user who asked reads it;
// false when it could not be written.
bool WriteAnswer(const std::string& text, bool isError);
