#include "app/commandline.h"

#include <cstring>

namespace {

std::string UsageText(const DesktopFolders& folders) {
    const std::string config = folders.configHome.toStdString();
    const std::string data = folders.dataHome.toStdString();
    return "Usage: quonda [FILE]\n"
           "       quonda --help | --version\n"
           "\n"
           "A to-do list manager with a Japanese user interface.\n"
           "\n"
           "FILE, a task list (.qndlst), is opened at start; without it the program starts with\n"
           "a new untitled list. The list open when the program last closed is opened again at\n"
           "every start, in place of FILE. A list with a file is saved after every change.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Settings (window place, list colours, filter words, last and recent files):\n"
           "  " +
           config +
           "/VELMORIX Quonda ListUp Program/Quonda.conf\n"
           "Desktop integration written at start for the current user, unless the system\n"
           "already registers this program:\n"
           "  " +
           data +
           "/mime/packages/quonda.xml\n"
           "  " +
           data +
           "/applications/quonda.desktop\n"
           "  " +
           data +
           "/icons/hicolor/\n"
           "  " +
           config + "/mimeapps.list (only when .qndlst files have no default program)\n";
}

}  // namespace

std::optional<std::string> InfoOptionAnswer(int argc, const char* const* argv,
                                            const DesktopFolders& folders) {
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return UsageText(folders);
        }
        if (std::strcmp(argument, "--version") == 0) version = true;
    }
    if (version) return std::string("Quonda 1.0\n");
    return std::nullopt;
}
