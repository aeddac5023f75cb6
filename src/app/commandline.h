// The program's answers to --help, --version and an option it does not know, given before any
// window system is touched so that they work on a terminal without a display.
#pragma once

#include <optional>
#include <string>

struct CommandLineAnswer {
    std::string text;
    bool isError = false;  // an unknown option: to standard error, exit status 2
};

// The answer for the arguments after the program's name when one of them asks for help (--help,
// -h) or the version (--version), or is an option that neither the program nor Qt takes; help
// wins, then the unknown option. Nothing when the program should start as usual. Arguments
// after "--" are files, never switches. filesHelp ends the help: where the program keeps what it
// writes (StoredFilesHelp).
std::optional<CommandLineAnswer> InfoOptionAnswer(int argc, const char* const* argv,
                                                  const std::string& filesHelp);
