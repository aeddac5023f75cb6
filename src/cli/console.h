// The command line and the console as each system gives them: the arguments as text, and
// output that the console shows in Japanese.
#pragma once

#include <QStringList>

// The arguments after the program's name. On Windows they come from the wide command line, not
// from argv, whose bytes are the ANSI code page's and turn Japanese into "?".
QStringList CommandLineArguments(int argc, char** argv);

// Makes the console, when there is one, show the UTF-8 this program writes.
void PrepareConsole();
