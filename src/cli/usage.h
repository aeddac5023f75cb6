// The usage texts of quonda-cli, apart from the reading of its command line
// (cli/arguments): the program's, and one for each sub-command, in the order the program's
// lists them.
#pragma once

#include <QString>
#include <optional>

#include "cli/arguments.h"

// The usage of one sub-command, or of the whole program when there is none.
QString UsageText(std::optional<CliCommand> command);
