/*
 * Runs the application from start to exit and checks what a user or the next start would see:
 * window, caption, rows, messages, recent files and stored settings. The AppTest cases lay out
 * files and settings first, call Start, act through the menu, key presses, drops or the board, and
 * then read the document, frame and view. Settings written at the end are checked after
 * CloseMainWindow and Exit, and a second Start in the same test picks up what the first run
 * stored. Dialogs and questions are answered through hooks, which also collect the message texts
 * in order. The plain TEST cases build their own application, template or translator instead of
 * using the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <optional>

#include "app/quonda_fixture.h"
#include "board/boardhistory.h"
#include "board/view_access.h"
#include "framework/codepage.h"
#include "framework/doctemplate.h"
#include "support/scoped_user.h"

namespace app_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the entries that begin with the prefix, in their original order, so a test can check the
// writes of a run without listing its reads as well.
QStringList Filter(const QStringList& log, const QString& prefix) {
    QStringList kept;
    for (const QString& entry : log) {
        if (entry.startsWith(prefix)) kept << entry;
    }
    return kept;
}

// The log is compared as a whole list, so an added, dropped or reordered settings access fails
// here even when the window looks right.
TEST_F(AppTest, StartsAndShutsDownReadingAndWritingTheSettingsInOrder) {
    const QString recent = WriteTaskFile(QStringLiteral("recent.qndlst"), "r");
    Store("Settings", "left", 10);
    Store("Settings", "right", 1010);
    Store("Settings", "top", 20);
    Store("Settings", "bottom", 720);
    // The log shows numbers in decimal: 0x123456 is read back as 1193046. The other colour is left
    // unstored so that its default appears, 16764108, which is 0xFFCCCC.
    Store("color", "todo", 0x123456);
    Store("filter", "f2", QStringLiteral("会議"));
    Store("Recent File List", "File1", recent);

    ASSERT_TRUE(Start());
    // Values that were not stored are logged with the default the program falls back to, such as
    // the empty File2 to File4. The recent files come before "register" and the window edges after
    // the board's own values.
    EXPECT_EQ(app->log, QStringList({"read Recent File List/File1=" + recent,
                                     "read Recent File List/File2=",
                                     "read Recent File List/File3=",
                                     "read Recent File List/File4=",
                                     "register",
                                     "read data/last=",
                                     "read color/todo=1193046",
                                     "read color/did=16764108",
                                     "read filter/f1=",
                                     QStringLiteral("read filter/f2=会議"),
                                     "read filter/f3=",
                                     "read filter/f4=",
                                     "read filter/f5=",
                                     "read filter/f6=",
                                     "read Settings/left=10",
                                     "read Settings/right=1010",
                                     "read Settings/top=20",
                                     "read Settings/bottom=720",
                                     "read remind/on=1",
                                     "read remind/time=540"}));
    EXPECT_TRUE(Frame()->isVisible());
    // Edges are stored, not a size: left 10 and right 1010 give a width of 1000, top 20 and bottom
    // 720 a height of 700.
    EXPECT_EQ(Frame()->pos(), QPoint(10, 20));
    EXPECT_EQ(Frame()->size(), QSize(1000, 700));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
    EXPECT_TRUE(Frame()->acceptDrops());
    EXPECT_EQ(FindControl<QLineEdit>(View(), IDC_FILTER_EDIT2)->text(), QStringLiteral("会議"));

    // The negative left edge checks that a window partly off the screen is stored as it stands:
    // -30 + 960 gives right 930, and 40 + 560 gives bottom 600.
    Frame()->move(-30, 40);
    Frame()->resize(960, 560);
    // Dropping the start-up reads here leaves the later comparison with the entries made by
    // closing and exiting.
    app->log.clear();
    CloseMainWindow();
    Exit();
    // Empty filters are written as empty values, while the unused recent-file entries are deleted,
    // so a shortened list leaves no old paths behind in the settings.
    EXPECT_EQ(
        log,
        QStringList({"write Settings/left=-30", "write Settings/right=930", "write Settings/top=40",
                     "write Settings/bottom=600", "write data/last=", "write color/todo=1193046",
                     "write color/did=16764108",
                     "write filter/f1=", QStringLiteral("write filter/f2=会議"),
                     "write filter/f3=", "write filter/f4=", "write filter/f5=", "write filter/f6=",
                     "write Recent File List/File1=" + recent, "delete Recent File List/File2",
                     "delete Recent File List/File3", "delete Recent File List/File4"}));
    // The log shows that a write was asked for; reading the values back shows that they reached
    // the store.
    EXPECT_EQ(Stored("Settings", "left").toInt(), -30);
    EXPECT_EQ(Stored("Settings", "bottom").toInt(), 600);
}

// The real dialogs go into the process-wide seams at start-up; an application object that goes
// without ending the program (as in a failed start) must not leave them calling into it.
TEST(AppObject, PutsTheSeamsBackWhenItGoesEvenWithoutExitInstance) {
    // Puts a counting function in the wait-cursor seam before the application exists. The
    // application has to replace it while alive and put this same one back afterwards, which the
    // counter reveals.
    ScopedHooks hooks;
    int asked = 0;
    FrameworkHooks().waitCursor = [&asked](bool) { ++asked; };
    {
        // The inner block ends the application's life before the last check. ExitInstance is not
        // called, so putting the seams back has to happen in destruction.
        CQuondaApp app;
        ASSERT_TRUE(app.InitApplication());
        FrameworkHooks().waitCursor(true);
        FrameworkHooks().waitCursor(false);
        // Still zero after two calls, because they went to the function that InitApplication
        // installed and not to the counter.
        EXPECT_EQ(asked, 0) << "the real cursor was not installed";
    }
    // With the application gone, the call lands in the counting function again. A seam left behind
    // would keep the count at 0, or call into a destroyed object.
    FrameworkHooks().waitCursor(true);
    EXPECT_EQ(asked, 1);
}

// The real colour dialog, not the tests' stand-in: it opens on the kept colour and hands the
// choice back with red in the low byte, as the settings and the lists read it.
TEST(AppObject, TheRealColourDialogShowsAndGivesColoursInTheKeptByteOrder) {
    ScopedHooks hooks;
    CQuondaApp app;
    ASSERT_TRUE(app.InitApplication());
    QColor shown;
    // chooseColor blocks until the dialog closes, so the checks inside it are queued beforehand;
    // the zero timer fires in the dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    // Red is the low byte: 0x55FFFF splits into red FF, green FF and blue 55. On the way back the
    // choice 12, 34, 56 becomes 0x563412. Using three different bytes makes a swap of red and blue
    // show.
    COLORREF colour = 0x55FFFF;
    EXPECT_TRUE(FrameworkHooks().chooseColor(colour));
    EXPECT_EQ(shown, QColor(0xFF, 0xFF, 0x55));
    EXPECT_EQ(colour, 0x563412u);
}

// Nothing is stored beforehand, so the position, size, caption and menu seen here are the
// program's own defaults.
TEST_F(AppTest, FirstStartIsUntitled950By650AtTheCornerWithoutMaximiseBox) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->pos(), QPoint(0, 0));
    EXPECT_EQ(Frame()->size(), QSize(950, 650));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
    const Qt::WindowFlags flags = Frame()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum widths would fix the window's width, so the missing maximise box
    // must not have been achieved by locking the size.
    EXPECT_NE(Frame()->maximumWidth(), Frame()->minimumWidth()) << "the border must size it";
    EXPECT_FALSE(Frame()->windowIcon().isNull());
    // With no recent files the first entry stays in the menu as a disabled placeholder with its
    // own text.
    EXPECT_FALSE(Menu()->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_EQ(Menu()->GetAction(ID_FILE_MRU_FILE1)->text(), QStringLiteral("最近使ったファイル"));
    EXPECT_EQ(Doc()->m_count, 0);
}

// Closing a minimised window must store the geometry it had before. The second start reads what
// the first run stored, and its own close must then store the same edges again.
TEST_F(AppTest, AWindowClosedWhileMinimisedComesBackWhereItWasRestored) {
    ASSERT_TRUE(Start());
    Frame()->move(50, 60);
    Frame()->resize(1000, 600);
    Frame()->showMinimized();
    CloseMainWindow();
    Exit();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->pos(), QPoint(50, 60));
    EXPECT_EQ(Frame()->size(), QSize(1000, 600));
    EXPECT_FALSE(Frame()->isMinimized());
    CloseMainWindow();
    Exit();
    // The edges come from position plus size: 50 + 1000 is 1050 and 60 + 600 is 660.
    EXPECT_EQ(Stored("Settings", "left").toInt(), 50);
    EXPECT_EQ(Stored("Settings", "right").toInt(), 1050);
    EXPECT_EQ(Stored("Settings", "top").toInt(), 60);
    EXPECT_EQ(Stored("Settings", "bottom").toInt(), 660);
}

TEST_F(AppTest, AFileOnTheCommandLineIsOpenedAndNamed) {
    const QString path = WriteTaskFile(QStringLiteral("仕事.qndlst"), "given");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Doc()->GetPathName(), path);
    // A file given on the command line appears in the caption by its name alone, without the
    // folder, and it enters the recent files as a full path.
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 仕事.qndlst"));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      given")));
    EXPECT_EQ(RecentFiles(), QStringList({path}));
    EXPECT_THAT(hooks.messages(), IsEmpty());
}

// A command-line file that cannot be opened: its message, then the program ends, the frame and
// the board storing their settings; the last file stays the one stored, so that a mistyped name
// does not make the user's list look lost at the next start.
TEST_F(AppTest, ACommandLineFileThatCannotBeOpenedEndsTheProgramAndKeepsTheLastFile) {
    const QString damaged = dir.filePath(QStringLiteral("damaged.qndlst"));
    // The length is passed because the bytes contain zeros; built from the pointer alone, the
    // array would end at the first of them.
    WriteFileBytes(damaged, QByteArray("\x02\x00\x00\x00", 4));
    const QString folder = dir.filePath(QStringLiteral("folder.qndlst"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = WriteTaskFile(QStringLiteral("locked.qndlst"), "x");
    // Taking away all permissions makes the file exist but refuse reading, which separates the
    // access message from the not-found one.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const QString missing = dir.filePath(QStringLiteral("missing.qndlst"));
    struct Case {
        QString path;
        QString message;
        // Root can read a file whatever its permission bits say, so the locked case needs an
        // ordinary user to fail even when the tests run as root.
        bool asOrdinaryUser;
    };
    const Case cases[] = {
        {missing, missing + QStringLiteral(" が見つかりませんでした。"), false},
        {folder, folder + QStringLiteral(" へのアクセスは拒否されました。"), false},
        {locked, locked + QStringLiteral(" へのアクセスは拒否されました。"), true},
        {damaged, QStringLiteral("予期しないファイル形式です。"), false},
    };
    const QString last = WriteTaskFile(QStringLiteral("last.qndlst"), "last");
    Store("data", "last", last);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Messages pile up over the cases; remembering the count beforehand lets mid(shown) pick
        // out those of the present one.
        const int shown = static_cast<int>(hooks.messages().size());
        // The application is built by hand because InitInstance is expected to return false and
        // its command line has to be set before that call.
        app = std::make_unique<TestApp>();
        app->m_commandLine = QStringList({c.path});
        bool started;
        {
            // The settings reach their file after this, as the owner of the folder.
            std::optional<ScopedUnprivilegedUser> user;
            // The optional holds the change of user only when the case asks for it, and the end of
            // the block reverts it before Exit.
            if (c.asOrdinaryUser) user.emplace();
            started = app->InitInstance();
        }
        EXPECT_FALSE(started);
        // The window must already be gone when InitInstance reports failure, yet Exit is still
        // called, as it would be after a normal run.
        EXPECT_EQ(app->GetMainWnd(), nullptr);
        Exit();
        EXPECT_EQ(hooks.messages().mid(shown), QStringList({c.message}));
        // The ordinary user cannot read the settings in the test's folder: none stored for it.
        const QString kept = c.asOrdinaryUser ? QString() : last;
        // The frame's default edges, 0, 950, 0 and 650, and the last file are the first five
        // writes. The path that failed to open must not turn up as data/last.
        EXPECT_EQ(Filter(log, "write ").mid(0, 5),
                  QStringList({"write Settings/left=0", "write Settings/right=950",
                               "write Settings/top=0", "write Settings/bottom=650",
                               "write data/last=" + kept}));
        EXPECT_EQ(Stored("data", "last").toString(), kept);
        // The ordinary-user case leaves an empty last file in the settings, so the value is put
        // back before the next case.
        Store("data", "last", last);
    }
}

// A stored last file that cannot be read at a plain start leaves the board untitled, and the
// path remembered for the next start (the file may be whole again by then); only a list the
// user then makes or opens takes its place.
TEST_F(AppTest, AStoredLastFileThatCannotBeReadStaysTheLastFileUntilAnotherListIsChosen) {
    const QString damaged = dir.filePath(QStringLiteral("damaged.qndlst"));
    WriteFileBytes(damaged, QByteArray("\x02\x00\x00\x00", 4));
    const QString other = WriteTaskFile(QStringLiteral("other.qndlst"), "other");
    hooks.OnChooseFile([&](FileDialogKind, const QString&) { return other; });
    // Pairs a label with what the user does after the failed start. The results stand in the next
    // array at the same index, so entries have to be added or moved in both together.
    const std::pair<const char*, std::function<void()>> afterwards[] = {
        {"nothing", [] {}},
        {"a failed open",
         [&] { app->OpenDocumentFile(dir.filePath(QStringLiteral("none.qndlst"))); }},
        {"new", [&] { Menu()->Execute(ID_FILE_NEW); }},
        {"open", [&] { Menu()->Execute(ID_FILE_OPEN); }},
    };
    // Doing nothing and failing to open another file both keep the damaged path; New stores an
    // empty one, and a successful Open stores the file it opened.
    const QString expected[] = {damaged, damaged, QString(), other};
    for (size_t i = 0; i < std::size(afterwards); ++i) {
        SCOPED_TRACE(afterwards[i].first);
        // Stored anew on each pass, since New and Open replace the value.
        Store("data", "last", damaged);
        const int shown = static_cast<int>(hooks.messages().size());
        ASSERT_TRUE(Start());
        // value() gives an empty string when no message was shown, so a missing message fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(hooks.messages().value(shown), QStringLiteral("予期しないファイル形式です。"));
        EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
        afterwards[i].second();
        CloseMainWindow();
        Exit();
        EXPECT_EQ(Stored("data", "last").toString(), expected[i]);
    }
}

// Every entry of the recent-file menu opens its own file, the last one as well as the first.
TEST_F(AppTest, TheFourthRecentFileOpensFromItsMenuEntry) {
    QStringList files;
    // Entries are numbered from 1 in the settings but from 0 in the list, so File4 is files[3] and
    // its command is ID_FILE_MRU_FILE1 + 3.
    for (int i = 1; i <= 4; ++i) {
        files << WriteTaskFile(QStringLiteral("recent%1.qndlst").arg(i), "recent");
        Store("Recent File List", QStringLiteral("File%1").arg(i), files.last());
    }
    ASSERT_TRUE(Start());
    // The update has to come before trigger(), because a disabled QAction ignores it.
    Menu()->UpdateCommandUI();  // as opening the File menu does
    QAction* fourth = Menu()->GetAction(ID_FILE_MRU_FILE1 + 3);
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(fourth->isEnabled());
    fourth->trigger();
    EXPECT_EQ(Doc()->GetPathName(), files[3]);
    // Opening the fourth file also moves it to the front of the recent files.
    EXPECT_EQ(RecentFiles().value(0), files[3]);
}

TEST_F(AppTest, TheStoredLastFileIsReopenedAtStartAndJoinsTheRecentFiles) {
    const QString last = WriteTaskFile(QStringLiteral("last.qndlst"), "last");
    Store("data", "last", last);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Doc()->GetPathName(), last);
    // Here the caption carries the full path, unlike a file from the command line or the Open
    // dialog, which is shown by its name.
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - ") + last);
    EXPECT_EQ(RecentFiles(), QStringList({last}));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      last")));
}

// New: an empty untitled list, and the board prepared again; the stored file is not loaded
// over it.
TEST_F(AppTest, NewGivesAnEmptyUntitledList) {
    const QString last = WriteTaskFile(QStringLiteral("last.qndlst"), "last");
    Store("data", "last", last);
    ASSERT_TRUE(Start());
    ResizeFrame();
    // After the resize the timer stands at 100. That makes it a marker: the 1000 found after New
    // can only come from the board being prepared again.
    ASSERT_EQ(View()->GetTimerPeriod(1), 100);
    EXPECT_TRUE(Menu()->Execute(ID_FILE_NEW));
    EXPECT_EQ(Doc()->m_count, 0);
    EXPECT_EQ(Doc()->GetPathName(), QString());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), IsEmpty());
    EXPECT_EQ(View()->GetTimerPeriod(1), 1000) << "the initial update did not run";
    EXPECT_THAT(hooks.messages(), IsEmpty())
        << "a document whose changes all reached its file is not asked about";
    // Compares the old file with a newly written one holding the same task, to show that emptying
    // the list for New did not empty the file as well.
    EXPECT_EQ(FileBytes(last), FileBytes(WriteTaskFile(QStringLiteral("same.qndlst"), "last")));
}

// Unsaved work in an untitled list is asked about before New, Open, a recent file, a dropped
// file or closing would lose it: キャンセル keeps everything, いいえ gives it up, はい saves it
// through Save As first.
TEST_F(AppTest, UntitledChangesAreAskedAboutBeforeTheyAreLost) {
    const QString other = WriteTaskFile(QStringLiteral("other.qndlst"), "other");
    Store("Recent File List", "File1", other);
    const QString question = QStringLiteral("無題 への変更を保存しますか?");
    // Gives a file to Open and an empty name, meaning cancelled, to any other dialog, so a Save As
    // appearing by surprise cannot save the work.
    hooks.OnChooseFile([&](FileDialogKind kind, const QString&) {
        return kind == FileDialogKind::Open ? other : QString();
    });
    auto dropOther = [&] { DropFiles({other}); };
    // The ways to lose the present list. All of them go through the same two rounds below, first
    // answered with cancel and then with no.
    const std::pair<const char*, std::function<void()>> replacements[] = {
        {"new", [&] { Menu()->Execute(ID_FILE_NEW); }},
        {"open", [&] { Menu()->Execute(ID_FILE_OPEN); }},
        {"recent", [&] { Menu()->Execute(ID_FILE_MRU_FILE1); }},
        {"drop", dropOther},
        {"close", [&] { CloseMainWindow(); }},
    };
    for (const auto& [what, replace] : replacements) {
        SCOPED_TRACE(what);
        Store("data", "last", QString());  // the run before left the other file open
        ASSERT_TRUE(Start());
        AddTaskThroughTheBoard(QStringLiteral("未保存"));
        ASSERT_TRUE(Doc()->IsModified());

        hooks.AnswerQuestions(IDCANCEL);
        // Counted just before the action, so the check below demands exactly one question and no
        // further message.
        const int asked = static_cast<int>(hooks.messages().size());
        replace();
        EXPECT_EQ(hooks.messages().mid(asked), QStringList({question}));
        EXPECT_EQ(Doc()->m_count, 1);
        EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(RecentFiles(), QStringList({other})) << "a cancelled open drops nothing";

        hooks.AnswerQuestions(IDNO);
        // The same action is repeated on the same unsaved list, which also shows that the
        // cancelled attempt left the board usable.
        replace();
        // After the close pass no main window is left to inspect or close; the other passes still
        // have one.
        if (std::string(what) == "close") {
            EXPECT_EQ(app->GetMainWnd(), nullptr);
        } else {
            EXPECT_FALSE(Doc()->IsModified());
            // New leaves 0 tasks, while the others leave the 1 task of the opened file. That list
            // is unmodified, so the close that follows needs no answer.
            EXPECT_EQ(std::string(what) == "new" ? 0 : 1, Doc()->m_count);
            CloseMainWindow();
        }
        Exit();
    }
    // Work given up with いいえ must not have leaked into the file that replaced it.
    EXPECT_EQ(FileBytes(other), FileBytes(WriteTaskFile(QStringLiteral("same.qndlst"), "other")));

    // はい: Save As first; the work is in the file the user chose, with the default extension.
    ASSERT_TRUE(Start());
    // The list is untitled without resetting data/last, because the run before closed an untitled
    // list and stored an empty path.
    AddTaskThroughTheBoard(QStringLiteral("保存する"));
    hooks.AnswerQuestions(IDYES);
    const QString chosen = dir.filePath(QStringLiteral("saved"));
    // The dialog is offered the untitled name with the extension added. The answer has no
    // extension, so "saved" has to become "saved.qndlst" on disk and in the recent files.
    hooks.OnChooseFile([&](FileDialogKind kind, const QString& initial) {
        EXPECT_EQ(kind, FileDialogKind::SaveAs);
        EXPECT_EQ(initial, QStringLiteral("無題.qndlst"));
        return chosen;
    });
    Menu()->Execute(ID_FILE_NEW);
    // Builds the expected table separately instead of using the board's document, which New has
    // emptied by the time the files are compared.
    CQuondaDoc saved;
    AddTask(saved,
            TaskOf(AnsiFromQString(QStringLiteral("保存する")), TASK_OPEN, 0, 0, 1735606800, 0));
    EXPECT_EQ(FileBytes(chosen + QStringLiteral(".qndlst")), TableToBytes(saved));
    EXPECT_EQ(Doc()->m_count, 0);
    EXPECT_EQ(RecentFiles().value(0), chosen + QStringLiteral(".qndlst"));

    // A Save As cancelled in turn keeps the work.
    AddTaskThroughTheBoard(QStringLiteral("残す"));
    hooks.OnChooseFile([](FileDialogKind, const QString&) { return QString(); });
    // The answer is still はい, so closing leads to Save As; its empty result has to stop the close
    // and not count as saved.
    CloseMainWindow();
    EXPECT_NE(app->GetMainWnd(), nullptr);
    EXPECT_EQ(Doc()->m_count, 1);
}

TEST_F(AppTest, SaveOfAnUntitledListGoesToSaveAsAndNamesTheDocument) {
    ASSERT_TRUE(Start());
    AddTaskThroughTheBoard(QStringLiteral("書く"));
    // The chosen name already has an extension, so the default one must not be added to it.
    const QString chosen = dir.filePath(QStringLiteral("list.txt"));
    hooks.OnChooseFile([&](FileDialogKind kind, const QString&) {
        return kind == FileDialogKind::SaveAs ? chosen : QString();
    });
    EXPECT_TRUE(Menu()->Execute(ID_FILE_SAVE));
    EXPECT_EQ(FileBytes(chosen), TableToBytes(*Doc())) << "an extension of its own is kept";
    EXPECT_EQ(Doc()->GetPathName(), chosen);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - list.txt"));
    EXPECT_EQ(RecentFiles(), QStringList({chosen}));

    // From now on every change reaches the file, and Save As moves the document elsewhere.
    AddTaskThroughTheBoard(QStringLiteral("次"));
    // No save command runs between adding the task and this check: once the document has a path,
    // the change itself writes the file.
    EXPECT_EQ(FileBytes(chosen), TableToBytes(*Doc()));
    const QString moved = dir.filePath(QStringLiteral("moved.qndlst"));
    hooks.OnChooseFile([&](FileDialogKind, const QString& initial) {
        // For a named document Save As starts from its present full path, not from the untitled
        // name.
        EXPECT_EQ(initial, chosen);
        return moved;
    });
    EXPECT_TRUE(Menu()->Execute(ID_FILE_SAVE_AS));
    EXPECT_EQ(FileBytes(moved), TableToBytes(*Doc()));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - moved.qndlst"));
    // The newest comes first, and the earlier file stays in the list since it still exists under
    // its old name.
    EXPECT_EQ(RecentFiles(), QStringList({moved, chosen}));
}

TEST_F(AppTest, OpenReplacesTheListAndAFailedOpenKeepsIt) {
    const QString first = WriteTaskFile(QStringLiteral("first.qndlst"), "first");
    const QString damaged = dir.filePath(QStringLiteral("damaged.qndlst"));
    WriteFileBytes(damaged, QByteArray("\x01\x00\x00\x00\x05", 5));
    // The hook captures this by reference, so changing it between commands decides what the next
    // dialog returns.
    QString answer = first;
    hooks.OnChooseFile([&](FileDialogKind kind, const QString&) {
        EXPECT_EQ(kind, FileDialogKind::Open);
        return answer;
    });
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Menu()->Execute(ID_FILE_OPEN));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - first.qndlst"));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      first")));

    // Sets the timer to 100 as a marker; a failed open that prepared the board again would change
    // it.
    ResizeFrame();
    answer = damaged;
    Menu()->Execute(ID_FILE_OPEN);
    EXPECT_EQ(hooks.messages(), QStringList({QStringLiteral("予期しないファイル形式です。")}));
    EXPECT_EQ(Doc()->GetPathName(), first);
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - first.qndlst"));
    // The rows are checked as well as the path, since a load that cleared the list before finding
    // the damage would keep the name but lose the tasks.
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      first")));
    EXPECT_EQ(View()->GetTimerPeriod(1), 100) << "no initial update after a failed open";

    answer.clear();  // the dialog cancelled
    Menu()->Execute(ID_FILE_OPEN);
    EXPECT_EQ(Doc()->GetPathName(), first);
}

TEST_F(AppTest, RecentFilesOpenFromTheMenuAndAVanishedOneLeavesTheList) {
    const QString kept = WriteTaskFile(QStringLiteral("kept.qndlst"), "kept");
    const QString vanished = dir.filePath(QStringLiteral("vanished.qndlst"));
    // The missing file stands first, so that its removal has to move the remaining one up to the
    // first entry.
    Store("Recent File List", "File1", vanished);
    Store("Recent File List", "File2", kept);
    ASSERT_TRUE(Start());
    Menu()->UpdateCommandUI();
    EXPECT_TRUE(Menu()->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
    // The text is the entry's number, marked as the menu key, followed by the path abbreviated
    // with a limit of 30.
    EXPECT_EQ(Menu()->GetAction(ID_FILE_MRU_FILE1 + 1)->text(),
              QStringLiteral("&2 ") + AbbreviatePath(kept, 30, QDir::homePath()));

    EXPECT_TRUE(Menu()->Execute(ID_FILE_MRU_FILE1));
    EXPECT_EQ(hooks.messages(),
              QStringList({vanished + QStringLiteral(" が見つかりませんでした。")}));
    EXPECT_EQ(RecentFiles(), QStringList({kept}));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));

    Menu()->UpdateCommandUI();
    // The same command now opens the other file, because the failed attempt removed the first
    // entry.
    EXPECT_TRUE(Menu()->Execute(ID_FILE_MRU_FILE1));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - kept.qndlst"));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      kept")));
    CloseMainWindow();
    Exit();
    EXPECT_EQ(Stored("Recent File List", "File1").toString(), kept);
    // The second value must be gone altogether, not kept as an empty or outdated path.
    EXPECT_FALSE(Stored("Recent File List", "File2").isValid());
}

// Files dropped anywhere on the window, a filter field included, open one after another; the
// last one stays open and the field takes no text.
TEST_F(AppTest, DroppedFilesOpenOneAfterAnother) {
    const QString a = WriteTaskFile(QStringLiteral("a.qndlst"), "a");
    const QString b = WriteTaskFile(QStringLiteral("b.qndlst"), "b");
    ASSERT_TRUE(Start());
    auto* field = FindControl<QLineEdit>(View(), IDC_FILTER_EDIT1);
    // Carries the paths both as URLs and as text. A line edit would insert such text by itself, so
    // the empty field checked later shows that the drop was taken before it got there.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    mime.setText(a + QLatin1Char('\n') + b);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    // The events are sent straight to the filter field, the widget most likely to keep a drop for
    // itself.
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Lets queued events run before the results are checked, in case the opening does not finish
    // inside the drop event.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - b.qndlst"));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      b")));
    // The files open in the order given, so the last one opened, b, is first here.
    EXPECT_EQ(RecentFiles(), QStringList({b, a}));
}

TEST_F(AppTest, UndoAndRedoItemsFollowTheHistoryAndTheirKeysReachTheBoard) {
    ASSERT_TRUE(Start());
    QAction* undo = Menu()->GetAction(ID_EDIT_UNDO);
    QAction* redo = Menu()->GetAction(ID_EDIT_REDO);
    // Refreshes the menu before reading it and joins state and text into one string, so a failure
    // shows which of the two is wrong.
    const auto items = [&] {
        Menu()->UpdateCommandUI();
        return QStringList({(undo->isEnabled() ? "on " : "off ") + undo->text(),
                            (redo->isEnabled() ? "on " : "off ") + redo->text()});
    };
    EXPECT_EQ(items(), QStringList({QStringLiteral("off 元に戻す\tCtrl+Z(&U)"),
                                    QStringLiteral("off やり直し\tCtrl+Y(&R)")}));
    // Redo stands right after undo.
    const QList<QAction*> edit = qobject_cast<QWidget*>(undo->parent())->actions();
    // Compares positions in the menu's own action list, so a separator or another command between
    // the two would fail.
    EXPECT_EQ(edit.indexOf(redo), edit.indexOf(undo) + 1);

    AddTaskThroughTheBoard(QStringLiteral("x"));
    // When there is something to undo, the item names the step, and its menu key moves from the
    // end to right after the verb.
    EXPECT_EQ(items(), QStringList({QStringLiteral("on 元に戻す(&U): 追加\tCtrl+Z"),
                                    QStringLiteral("off やり直し\tCtrl+Y(&R)")}));
    auto* list = FindControl<QWidget>(View(), IDC_OPEN_LIST);
    list->setFocus();
    // The count follows the keys: Ctrl+Z takes 1 to 0, Ctrl+Y back to 1, Alt+Backspace to 0 and
    // Ctrl+Shift+Z to 1. Both pairs of keys thus reach the same history.
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc()->m_count, 0);
    EXPECT_EQ(items(), QStringList({QStringLiteral("off 元に戻す\tCtrl+Z(&U)"),
                                    QStringLiteral("on やり直し(&R): 追加\tCtrl+Y")}));
    QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Doc()->m_count, 1);
    QTest::keyClick(list, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Doc()->m_count, 0);
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc()->m_count, 1);
    ASSERT_EQ(Rows(IDC_OPEN_LIST).size(), 1);
    EXPECT_TRUE(Rows(IDC_OPEN_LIST)[0].endsWith(QStringLiteral("x")));
}

// F6 and Shift+F6, the frame's keys for the next and the previous pane, go from one of the
// board's lists to the other, from a filter field too.
TEST_F(AppTest, F6AndShiftF6GoFromOneListToTheOther) {
    ASSERT_TRUE(Start());
    Frame()->activateWindow();
    // QApplication reports a focus widget only while a window of the program is active, so the
    // checks below have to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QWidget* open = FindControl<QWidget>(View(), IDC_OPEN_LIST);
    QWidget* done = FindControl<QWidget>(View(), IDC_DONE_LIST);
    QWidget* field = FindControl<QWidget>(View(), IDC_FILTER_EDIT1);
    struct Case {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    };
    // Between two lists the next and the previous are the same one, so from a list both keys
    // agree. Only from the filter field does the direction matter: F6 goes to the open list,
    // Shift+F6 to the done list.
    const Case cases[] = {
        {open, Qt::NoModifier, done},    {done, Qt::NoModifier, open},
        {open, Qt::ShiftModifier, done}, {done, Qt::ShiftModifier, open},
        {field, Qt::NoModifier, open},   {field, Qt::ShiftModifier, done},
    };
    for (const Case& c : cases) {
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_F6, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.to)
            << c.from->objectName().toStdString() << " " << c.modifiers;
    }
}

TEST_F(AppTest, EditKeysInAFilterFieldEditTheFieldAndRunNoBoardCommand) {
    ASSERT_TRUE(Start());
    AddTaskThroughTheBoard(QStringLiteral("x"));
    auto* field = FindControl<QLineEdit>(View(), IDC_FILTER_EDIT3);
    field->setFocus();
    // A different text is put on the clipboard first, so that finding "word" there later proves
    // the cut.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QTest::keyClicks(field, QStringLiteral("word"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("word"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    // Two pastes by different keys give the word twice; the Ctrl+Z after them takes back the
    // second one and leaves "word".
    EXPECT_EQ(field->text(), QStringLiteral("wordword"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("word"));
    // Home followed by Shift+End selects the whole text again, for the older Insert and Delete
    // forms of copy and cut.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("word"));
    // The board's task and its history are as they were.
    EXPECT_EQ(Doc()->m_count, 1);
    // Adding the task left one step to undo. Had a Ctrl+Z slipped through to the board, the task
    // would be gone and a redo step would be waiting.
    EXPECT_TRUE(View()->History().CanUndo());
    EXPECT_FALSE(View()->History().CanRedo());

    // The File keys do run.
    Doc()->SetModifiedFlag(false);
    QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(field, &ctrlN);
    EXPECT_EQ(Doc()->m_count, 0);
}

TEST_F(AppTest, ColourCommandsReachTheBoardAndAboutShowsTheBox) {
    ASSERT_TRUE(Start());
    // Checks that the chooser starts from the board's present colour, then changes it and accepts.
    // With red in the low byte, 0x0000FF is pure red.
    hooks.OnChooseColor([](COLORREF& colour) {
        EXPECT_EQ(colour, 0x55FFFFu);
        colour = 0x0000FF;
        return true;
    });
    EXPECT_TRUE(Menu()->Execute(ID_OPEN_COLOR));
    EXPECT_EQ(CQuondaViewTestAccess::OpenColor(*View()), 0x0000FFu);
    // This chooser reports a cancel, so the done colour has to stay at its default, 0xFFCCCC.
    hooks.OnChooseColor([](COLORREF& colour) {
        EXPECT_EQ(colour, 0xFFCCCCu);
        return false;
    });
    EXPECT_TRUE(Menu()->Execute(ID_DONE_COLOR));
    EXPECT_EQ(CQuondaViewTestAccess::DoneColor(*View()), 0xFFCCCCu);

    QString caption;
    // Reads the caption while the box is up and answers at once, so the modal dialog does not hold
    // up the test.
    hooks.OnModal([&caption](CDialog& d) {
        caption = d.windowTitle();
        return IDOK;
    });
    EXPECT_TRUE(Menu()->Execute(ID_APP_ABOUT));
    EXPECT_EQ(caption, QStringLiteral("バージョン情報 Quonda"));
}

TEST_F(AppTest, ExitClosesThroughTheSameRoadAsTheCloseBox) {
    ASSERT_TRUE(Start());
    AddTaskThroughTheBoard(QStringLiteral("未保存"));
    hooks.AnswerQuestions(IDCANCEL);
    // Execute reports that the command was handled, not that the program ended: it returns true
    // although the answer was cancel and the window stays.
    EXPECT_TRUE(Menu()->Execute(ID_APP_EXIT));
    EXPECT_EQ(hooks.messages(), QStringList({QStringLiteral("無題 への変更を保存しますか?")}));
    ASSERT_NE(app->GetMainWnd(), nullptr);
    hooks.AnswerQuestions(IDNO);
    EXPECT_TRUE(Menu()->Execute(ID_APP_EXIT));
    EXPECT_EQ(app->GetMainWnd(), nullptr);
    // Giving up the changes must release the document along with the window.
    EXPECT_EQ(app->GetDocument(), nullptr);
}

// A frame that cannot be made: the framework's message, and no document is left.
TEST(DocTemplate, AFrameThatCannotBeMadeIsReported) {
    ScopedHooks hooks;
    // Counts the documents made, to tell a failure at the frame from one that came before a
    // document existed.
    int documents = 0;
    CSingleDocTemplate docTemplate(
        999,
        [&documents] {
            ++documents;
            return std::make_unique<CQuondaDoc>();
        },
        [] { return new CFrameWnd(QStringLiteral("Quonda")); }, nullptr);
    EXPECT_EQ(docTemplate.OpenDocumentFile(QString()), OpenResult::Failed);
    EXPECT_EQ(hooks.messages(),
              QStringList({QStringLiteral("空のドキュメントの作成に失敗しました。")}));
    // One document was made before the frame failed. The template must then let go of both, so
    // that no document stays behind without a window.
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(docTemplate.GetDocument(), nullptr);
    EXPECT_EQ(docTemplate.GetFrame(), nullptr);
}

TEST(QtTranslation, JapaneseLoadsFromQtsTranslationsFolder) {
    // Asks the translator directly without installing it in the application, so the texts other
    // tests see do not change. A missing entry would come back empty.
    QTranslator translator;
    ASSERT_TRUE(LoadQtTranslation(translator));
    EXPECT_EQ(translator.translate("QFileDialog", "File &name:"),
              QStringLiteral("ファイル名(&N):"));
}

}  // namespace
}  // namespace app_test
