// quonda-cli: main() only.
#include "cli/cli.h"
#include "cli/console.h"
#include "framework/diskfile.h"

// Both set-up steps run before RunCli, whose result becomes the exit status.
int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    PrepareConsole();
    return RunCli(CommandLineArguments(argc, argv));
}
