/*
 * Answers help, version and unknown options from the raw argument array, with no Qt application
 * object needed. The scan returns at once for help, but only notes a version request or the first
 * unknown option and goes on, since help further along beats both. Other options are looked up in
 * the tables of Qt's own, so that those are not refused and their separate values are not read as
 * options.
 */
#include "app/commandline.h"

#include <cstring>
#include <string_view>

namespace {

// What QApplication takes off the command line itself; it accepts each with one dash or two,
// and those with a value as "-style fusion" or "-style=fusion".
constexpr std::string_view kQtOptionsWithValue[] = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry",
    "title",         "name",       "qmljsdebugger",   "dialogs",
    "fontengine",    "icon"};
constexpr std::string_view kQtFlags[] = {"widgetcount", "reverse", "testability",
                                         "nograb",      "dograb",  "sync"};

enum class OptionKind { Unknown, QtFlag, QtWithValue, QtWithValueInline };

OptionKind QtOptionKind(std::string_view argument) {
    // The argument must start with a dash, which the caller has checked. "--style=fusion" loses
    // two characters and is looked up as "style".
    argument.remove_prefix(argument.rfind("--", 0) == 0 ? 2 : 1);
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    for (const std::string_view option : kQtOptionsWithValue) {
        if (name != option) continue;
        return equals == std::string_view::npos ? OptionKind::QtWithValue
                                                : OptionKind::QtWithValueInline;
    }
    // A flag takes no value, so "-reverse=1" ends as Unknown.
    if (equals == std::string_view::npos) {
        for (const std::string_view flag : kQtFlags) {
            if (name == flag) return OptionKind::QtFlag;
        }
    }
    return OptionKind::Unknown;
}

std::string UsageText(const std::string& filesHelp) {
    return "Usage: quonda [FILE]\n"
           "       quonda --help | --version\n"
           "\n"
           "A to-do list manager with a Japanese user interface.\n"
           "\n"
           "FILE, a task list (.qndlst), is opened at start. Without it the list open when the\n"
           "program last closed is opened again, or, when there is none, a new untitled list.\n"
           "A list with a file is saved after every change.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n" +
           filesHelp;
}

}  // namespace

std::optional<CommandLineAnswer> InfoOptionAnswer(int argc, const char* const* argv,
                                                  const std::string& filesHelp) {
    bool version = false;
    std::optional<std::string> unknown;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return CommandLineAnswer{UsageText(filesHelp)};
        }
        if (std::strcmp(argument, "--version") == 0) {
            // A lone "-" matches none of the branches and is passed over like a file name.
            version = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            const OptionKind kind = QtOptionKind(argument);
            // Steps over the value: in "-title --version" the second word is a title. When the
            // value is missing, i passes argc and the loop ends.
            if (kind == OptionKind::QtWithValue) ++i;
            if (kind == OptionKind::Unknown && !unknown) unknown = argument;
        }
    }
    // Tested before the version, so "--version --bogus" is answered as an error.
    if (unknown) {
        return CommandLineAnswer{"quonda: unknown option '" + *unknown +
                                     "'\nTry 'quonda --help' for more information.\n",
                                 true};
    }
    if (version) return CommandLineAnswer{"Quonda 1.0\n"};
    return std::nullopt;
}
