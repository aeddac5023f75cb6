// The program's answers to --help and --version, given before any window system is touched so
// that they work on a terminal without a display.
#pragma once

#include <optional>
#include <string>

#include "app/desktopregistration.h"

// The text to print for the arguments after the program's name when one of them asks for help
// (--help, -h) or the version (--version), help winning; nothing when the program should start
// as usual. Arguments after "--" are files, never switches.
std::optional<std::string> InfoOptionAnswer(int argc, const char* const* argv,
                                            const DesktopFolders& folders);
