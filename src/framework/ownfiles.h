// Where the program keeps its own files (what it knows of each list besides the list, the links
// of lists to task servers): a folder "Quonda" in the user's data or configuration folder.
// Each platform has its own file: ownfiles_posix.cpp ($XDG_DATA_HOME and $XDG_CONFIG_HOME, or
// ~/.local/share and ~/.config), ownfiles_win.cpp (%APPDATA%\Quonda for both, which roams with
// the user's profile as the settings in the registry do).
#pragma once

#include <QString>

enum class OwnFiles {
    Data,    // the program's memory of each list
    Config,  // what the user set up
};

QString OwnFilesFolder(OwnFiles kind);
