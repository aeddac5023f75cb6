// --help and --version answer, and leave every other command line to the program.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixed folders, so the paths expected in the help text don't depend on the environment the test
// runs in.
DesktopFolders Folders() {
    DesktopFolders folders;
    folders.configHome = QStringLiteral("/home/u/.config");
    folders.dataHome = QStringLiteral("/home/u/.local/share");
    return folders;
}

// The program name goes in front as argv[0], so a test lists only what follows it; an empty list
// still gives an argument count of 1.
std::optional<std::string> Answer(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "quonda");
    return InfoOptionAnswer(static_cast<int>(arguments.size()), arguments.data(), Folders());
}

TEST(InfoOptionTest, HelpNamesTheFileArgumentAndTheFoldersInUse) {
    for (const char* option : {"--help", "-h"}) {
        const auto answer = Answer({option});
        ASSERT_TRUE(answer.has_value()) << option;
        // rfind from position 0 can match only at the very start, so this checks a prefix; the
        // rest of the help may change freely.
        EXPECT_EQ(answer->rfind("Usage: quonda [FILE]\n", 0), 0u) << *answer;
        EXPECT_NE(answer->find("/home/u/.config/VELMORIX Quonda ListUp Program/Quonda.conf"),
                  std::string::npos);
        EXPECT_NE(answer->find("/home/u/.local/share/applications/quonda.desktop"),
                  std::string::npos);
    }
}

TEST(InfoOptionTest, VersionPrintsTheProductAndVersionAlone) {
    // The whole answer is compared, so an extra line or a lost newline fails here.
    EXPECT_EQ(Answer({"--version"}), std::optional<std::string>("Quonda 1.0\n"));
}

TEST(InfoOptionTest, HelpWinsOverVersionInAnyOrder) {
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--version", "--help"}, {"--help", "--version"}, {"list.qndlst", "-h"}}) {
        const auto answer = Answer(arguments);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->rfind("Usage:", 0), 0u);
    }
}

TEST(InfoOptionTest, OtherCommandLinesStartTheProgram) {
    // Near misses: a longer word such as --helpme is no help option, and after a bare -- even
    // --help and --version no longer count as options.
    for (const auto& arguments :
         std::vector<std::vector<const char*>>{{},
                                               {"list.qndlst"},
                                               {"-x"},
                                               {"--helpme"},
                                               {"--", "--help"},
                                               {"--", "--version"},
                                               {"-style", "fusion", "list.qndlst"}}) {
        EXPECT_EQ(Answer(arguments), std::nullopt) << arguments.size();
    }
}

}  // namespace
