#include "cli/console.h"

QStringList CommandLineArguments(int argc, char** argv) {
    // UTF-8 whatever the locale says, as the output is.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromUtf8(argv[i]);
    return args;
}

void PrepareConsole() {}
