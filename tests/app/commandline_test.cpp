// --help, --version and unknown options answer, and leave every other command line to the
// program.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include "desktop/desktopregistration.h"

#include <vector>

namespace {

// Fixed folders keep the expected help text independent of the home folder of whoever runs the
// tests.
DesktopFolders Folders() {
    DesktopFolders folders;
    folders.configHome = QStringLiteral("/home/u/.config");
    folders.dataHome = QStringLiteral("/home/u/.local/share");
    return folders;
}

// Puts the program name in front as argv[0], so that each case lists just what follows it. No
// value back means that the command line is left to the program.
std::optional<CommandLineAnswer> FullAnswer(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "quonda");
    return InfoOptionAnswer(static_cast<int>(arguments.size()), arguments.data(),
                            XdgFilesHelp(Folders()));
}

// For command lines that should not be refused: an error answer fails the test here, but its text
// is still returned, so the caller's own checks run as well.
std::optional<std::string> Answer(std::vector<const char*> arguments) {
    const auto answer = FullAnswer(std::move(arguments));
    if (!answer) return std::nullopt;
    EXPECT_FALSE(answer->isError) << answer->text;
    return answer->text;
}

TEST(InfoOptionTest, HelpNamesTheFileArgumentAndTheFoldersInUse) {
    for (const char* option : {"--help", "-h"}) {
        const auto answer = Answer({option});
        ASSERT_TRUE(answer.has_value()) << option;
        // rfind with position 0 can match only at the very start, which makes this a test for how
        // the text begins.
        EXPECT_EQ(answer->rfind("Usage: quonda [FILE]\n", 0), 0u) << *answer;
        EXPECT_NE(answer->find("/home/u/.config/VELMORIX Quonda ListUp Program/Quonda.conf"),
                  std::string::npos);
        EXPECT_NE(answer->find("/home/u/.local/share/applications/quonda.desktop"),
                  std::string::npos);
        // A FILE given wins over the last list.
        EXPECT_NE(answer->find("FILE, a task list (.qndlst), is opened at start. Without it the "
                               "list open when the\nprogram last closed is opened again"),
                  std::string::npos)
            << *answer;
    }
}

TEST(InfoOptionTest, VersionPrintsTheProductAndVersionAlone) {
    // The whole output is compared, its final newline included, so extra lines would fail.
    EXPECT_EQ(Answer({"--version"}), std::optional<std::string>("Quonda 1.0\n"));
}

TEST(InfoOptionTest, HelpWinsOverVersionInAnyOrder) {
    // The last pair shows that a file name in front does not keep a later -h from being answered.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--version", "--help"}, {"--help", "--version"}, {"list.qndlst", "-h"}}) {
        const auto answer = Answer(arguments);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->rfind("Usage:", 0), 0u);
    }
}

TEST(InfoOptionTest, FilesAndQtsOwnOptionsStartTheProgram) {
    // None of these may be answered. After "--" everything is an argument, even "--help" or "-x",
    // and a lone "-" is no option either. Qt's options pass with one hyphen or two, with their
    // value attached by "=" or following as the next argument.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {},
             {"list.qndlst"},
             {"-"},
             {"--", "--help"},
             {"--", "--version"},
             {"--", "-x"},
             {"-style", "fusion", "list.qndlst"},
             // The value of a Qt option is no option, whatever it looks like.
             {"-qwindowtitle", "-x"},
             {"--style=fusion", "-reverse", "--platform", "offscreen", "-widgetcount"},
         }) {
        // FullAnswer rather than Answer, because an error would be an answer too; its text is
        // printed when the check fails.
        const auto answer = FullAnswer(arguments);
        EXPECT_EQ(answer.has_value(), false) << (answer ? answer->text : "") << arguments.size();
    }
}

TEST(InfoOptionTest, AnUnknownOptionIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        // The option the message must quote, exactly as it was typed.
        const char* named;
    };
    // With two unknown options the first is named, so "-a", "-b" reports "-a". Qt's names must
    // match in full, and a flag that takes no value is refused together with the value it was
    // given, as "-reverse=1" shows.
    for (const Case& c : std::vector<Case>{
             {"short", {"-x"}, "-x"},
             {"long", {"--helpme", "list.qndlst"}, "--helpme"},
             {"after a file", {"list.qndlst", "--bogus"}, "--bogus"},
             {"the first of two", {"-a", "-b"}, "-a"},
             {"wins over --version", {"--version", "-x"}, "-x"},
             {"a Qt flag given a value", {"-reverse=1"}, "-reverse=1"},
             {"a Qt option's name lengthened", {"-styles", "x"}, "-styles"},
         }) {
        const auto answer = FullAnswer(c.arguments);
        // Stops the test here, since the lines below dereference the answer.
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_TRUE(answer->isError) << c.name;
        EXPECT_EQ(answer->text, std::string("quonda: unknown option '") + c.named +
                                    "'\nTry 'quonda --help' for more information.\n")
            << c.name;
    }
    // Help still answers, so that the user can read what is known.
    EXPECT_EQ(Answer({"-x", "--help"})->rfind("Usage:", 0), 0u);
}

}  // namespace
