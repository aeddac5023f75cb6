// quonda-cli: main() only.
#include <QString>
#include <QStringList>

#include "cli/cli.h"
#include "framework/diskfile.h"

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    // Arguments are UTF-8 whatever the locale says, as the output is.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromUtf8(argv[i]);
    return RunCli(args);
}
