// quonda-cli as a whole: a command line in, an exit status out.
#pragma once

#include <QStringList>

// Runs the command line args (without the program's name): output on standard output,
// messages and usage on standard error.
int RunCli(const QStringList& args);
