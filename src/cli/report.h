// How quonda-cli answers: its exit statuses, and its messages on standard error in UTF-8.
#pragma once

#include <QString>
#include <cstdio>
#include <string_view>

constexpr int kExitDone = 0;
// The file was refused or the command could not be done; the file is untouched.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// One line on standard error: the program's name, then message.
void ReportMessage(const QString& message);
// Reports path when it names a folder, where the file-error table would only say that access
// was refused; true then.
bool RefuseFolder(const QString& path);

// Turns the framework's message boxes into lines on standard error. A question is declined:
// nobody is there to answer it, and declining never loses a task.
void InstallMessageHook();

// Writes bytes to stream as they are, whatever the locale; false when the stream failed.
bool WriteBytes(std::FILE* stream, std::string_view bytes);
// Writes a command's output to standard output; a failure is reported.
bool WriteOutput(std::string_view bytes);
