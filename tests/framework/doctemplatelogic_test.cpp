/*
 * Checks the logic around naming, opening and closing documents: splitting the template string,
 * building captions and file names, reading the command line, and asking before changes are lost.
 * Most tests walk a table of inputs and expected results. The last one drives a document through
 * SaveModified, with hooks answering the question and a lambda in place of the save step, then
 * checks what was shown, what was called and whether the caller may go on.
 */
#include "framework/doctemplatelogic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/stringtable.h"
#include "programresources.h"
#include "resource.h"
#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/platform.h"

namespace {

TEST(DocTemplateStrings, TemplateStringGivesItsSevenFieldsTitlesAndFilters) {
    // The strings must be registered before the next line loads one by its id.
    RegisterProgramStrings();
    const CDocTemplateStrings strings(LoadResourceString(IDR_MAINFRAME));
    const std::pair<DocStringIndex, const char*> fields[] = {
        {DocStringIndex::windowTitle, "Quonda"},
        {DocStringIndex::docName, ""},
        {DocStringIndex::fileNewName, "Quonda"},
        {DocStringIndex::filterName, "Quonda Files (*.qndlst)"},
        {DocStringIndex::filterExt, ".qndlst"},
        {DocStringIndex::regFileTypeId, "Quonda.Document"},
        {DocStringIndex::regFileTypeName, "Quonda.Document"},
    };
    for (const auto& [index, value] : fields) {
        EXPECT_EQ(strings.GetDocString(index).toStdString(), value);
    }
    // The document name field is empty here, so the untitled title falls back to this text.
    EXPECT_EQ(strings.UntitledTitle(), QStringLiteral("無題"));
    EXPECT_EQ(strings.FileDialogFilters(),
              QStringList({"Quonda Files (*.qndlst)", QStringLiteral("すべてのファイル (*.*)")}));
    // A string that ends early leaves its later fields empty.
    EXPECT_EQ(CDocTemplateStrings("Only a title").GetDocString(DocStringIndex::filterExt), "");
    // Fields are parted by newlines; the second one, the document name, takes the place of the
    // fallback title.
    EXPECT_EQ(CDocTemplateStrings("T\nリスト").UntitledTitle(), QStringLiteral("リスト"));
}

TEST(DocTemplateStrings, CaptionAndTitleFromAPath) {
    EXPECT_EQ(FrameCaption("Quonda", QStringLiteral("無題")), QStringLiteral("Quonda - 無題"));
    EXPECT_EQ(FrameCaption("Quonda", "/tmp/a.qndlst"), "Quonda - /tmp/a.qndlst");
    // With no document title the separator goes too, leaving the program's name alone.
    EXPECT_EQ(FrameCaption("Quonda", ""), "Quonda");
    EXPECT_EQ(TitleFromPath(QStringLiteral("/home/u/予定 2024.qndlst")),
              QStringLiteral("予定 2024.qndlst"));
}

TEST(DocTemplateStrings, SaveAsAddsTheDefaultExtensionOnlyToANameWithoutOne) {
    // Only a dot inside the file's own name counts. "list." has nothing after its dot, so the
    // extension replaces that dot; the dot in the folder "v1.2" and the one that begins ".hidden"
    // do not make an extension. An empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/list", "/d/list.qndlst"},
        {"/d/list.", "/d/list.qndlst"},
        {"/d/list.qndlst", "/d/list.qndlst"},
        {"/d/list.txt", "/d/list.txt"},
        {"/d/v1.2/list", "/d/v1.2/list.qndlst"},
        {"/d/.hidden", "/d/.hidden.qndlst"},
        {"", ""},
    };
    for (const auto& [typed, saved] : cases) {
        EXPECT_EQ(WithDefaultExtension(typed, ".qndlst").toStdString(), saved) << typed;
    }
}

TEST(DocTemplateStrings, CommandLineOpensTheFirstFileArgument) {
    if (OnWindows()) GTEST_SKIP() << "Unix path forms: on Windows /tmp/a.qndlst opens as C:/tmp/a.qndlst (the current drive)";
    // Relative arguments come back as absolute, tidied paths: "lists/../b.qndlst" becomes
    // "/b.qndlst" under this folder.
    const QString cwd = QDir::currentPath();
    struct Case {
        QStringList arguments;
        CCommandLineInfo::ShellCommand command;
        QString file;
    };
    // Arguments that begin with a dash and empty ones are passed over, and the first file left
    // wins. After "--" a leading dash belongs to a file name. With no file at all the command is
    // FileNew.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{"/tmp/a.qndlst"}, CCommandLineInfo::FileOpen, "/tmp/a.qndlst"},
        {{"lists/../b.qndlst"}, CCommandLineInfo::FileOpen, cwd + "/b.qndlst"},
        {{"-x", "", "/tmp/c.qndlst", "/tmp/d.qndlst"}, CCommandLineInfo::FileOpen, "/tmp/c.qndlst"},
        {{"--", "-dash.qndlst"}, CCommandLineInfo::FileOpen, cwd + "/-dash.qndlst"},
        {{"--unknown"}, CCommandLineInfo::FileNew, ""},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.arguments);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file) << c.arguments.join(' ').toStdString();
    }
}

// A failed save after a change leaves a document with a file modified: it is asked about too.
TEST(DocTemplateStrings, EveryModifiedDocumentIsAskedAbout) {
    struct Case {
        bool modified;
        const char* path;
        int answer;  // to the question, when one comes
        bool saves;  // what the save step reports
        // From here on the expected results: whether the question appears, whether the save step
        // runs, and whether the caller may go on.
        bool asked;
        bool saveCalled;
        bool goesOn;
    };
    // The modified flag alone decides whether to ask, with or without a path. Unmodified rows
    // carry IDCANCEL, which would stop the caller if a question did come. IDYES goes on only when
    // the save step reports success; IDNO goes on without saving.
    const Case cases[] = {
        {false, "", IDCANCEL, true, false, false, true},
        {true, "/d/a.qndlst", IDCANCEL, true, true, false, false},
        {true, "/d/a.qndlst", IDYES, true, true, true, true},
        {false, "/d/a.qndlst", IDCANCEL, true, false, false, true},
        {true, "", IDYES, true, true, true, true},
        {true, "", IDYES, false, true, true, false},
        {true, "", IDNO, true, true, false, true},
        {true, "", IDCANCEL, true, true, false, false},
    };
    for (const Case& c : cases) {
        // New hooks for each case, so the message box count below covers this case only.
        ScopedHooks hooks;
        hooks.AnswerQuestions(c.answer);
        auto doc = std::make_unique<CQuondaDoc>();
        doc->SetTitle(QStringLiteral("無題"));  // what the question names, whatever the path
        doc->SetPathName(QString::fromUtf8(c.path));
        doc->SetModifiedFlag(c.modified);
        bool saveCalled = false;
        // The return value of the save step becomes the result after IDYES, so a failed save keeps
        // the caller from going on.
        const bool goesOn = SaveModified(*doc, [&] {
            saveCalled = true;
            return c.saves;
        });
        const auto trace = testing::Message() << "modified " << c.modified << " path '" << c.path
                                              << "' answer " << c.answer << " saves " << c.saves;
        EXPECT_EQ(goesOn, c.goesOn) << trace;
        EXPECT_EQ(saveCalled, c.saveCalled) << trace;
        // An assertion rather than an expectation, since the first message box is read below and
        // must exist.
        ASSERT_EQ(hooks.messageBoxes().size(), c.asked ? 1u : 0u) << trace;
        if (c.asked) {
            EXPECT_EQ(hooks.messageBoxes()[0].text, QStringLiteral("無題 への変更を保存しますか?"));
            EXPECT_EQ(hooks.messageBoxes()[0].icon, MessageIcon::Exclamation);
            EXPECT_EQ(hooks.messageBoxes()[0].buttons, MessageButtons::YesNoCancel);
        }
    }
}

}  // namespace
