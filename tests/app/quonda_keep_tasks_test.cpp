// The whole program keeping what the user wrote: a save that failed on a full disk or under a
// file-size limit is asked about before closing, New or Open lose it; a file changed by another
// program is asked about before it is written over, and followed while nothing is unsaved; a
// cancelled Save As, a write-protected file and a cancelled drop lose nothing either.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/quonda_fixture.h"
#include "framework/codepage.h"
#include "framework/doctemplate.h"
#include "framework/documentfollower.h"
#include "framework/modellistbox.h"
#include "support/qt_printers.h"
#include "support/scoped_disk_limits.h"
#include "support/scoped_user.h"

namespace app_test {
namespace {

using ::testing::ElementsAre;

const QString kDiskFull = QStringLiteral(" へのアクセス中にディスクがいっぱいになりました。");

QString SaveQuestion(const QString& title) {
    return title + QStringLiteral(" への変更を保存しますか?");
}

QString ChangedQuestion(const QString& path) {
    return path +
           QStringLiteral(
               " は、読み込んだ後にほかのプログラムによって変更されています。\n\n"
               "上書き: この内容で上書きします。ほかのプログラムの変更は失われます。\n"
               "再読み込み: ほかのプログラムの内容を読み込みます。この最後の変更は失われます。\n"
               "名前を付けて保存: この内容を別のファイルに保存します。");
}

// Puts bytes in place of the file at path as a sync tool does: a new file renamed over it.
void ReplaceByRename(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".sync");
    WriteFileBytes(temp, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Where the list lives while its saves fail: a mounted tmpfs filled to the last byte, or a
// file-size limit of the process below the size of the list.
enum class FullDisk { SmallTmpfs, FileSizeLimit };

// What replaces the list that holds the unsaved task.
struct Replacement {
    const char* name;
    std::function<void()> run;
};

// The user's answer to "%1 への変更を保存しますか?", and what happens around it.
enum class Answer {
    Cancel,
    No,
    YesOnceThereIsRoom,
    YesStillFullThenSaveAsCancelled,
    YesStillFullThenSaveAsElsewhere
};

class FailedSaveThenReplace : public AppTest, public ::testing::WithParamInterface<FullDisk> {
protected:
    // Starts on a one-task list where saves fail, and adds a task: the save fails and says so,
    // the task stays on the board.
    void StartWhereSavesFail() {
        if (GetParam() == FullDisk::SmallTmpfs) {
            m_disk = std::make_unique<ScopedSmallDisk>(dir.filePath(QStringLiteral("small")));
            if (!m_disk->mounted()) return;
            m_path = m_disk->FilePath(QStringLiteral("list.qndlst"));
        } else {
            m_path = dir.filePath(QStringLiteral("list.qndlst"));
        }
        WriteFileBytes(m_path, TableToBytes(*TableOf({"old"})));
        m_oldBytes = FileBytes(m_path);
        ASSERT_TRUE(Start({m_path}));
        if (m_disk != nullptr) {
            m_disk->Fill();
        } else {
            m_limit.emplace(10);
            ASSERT_TRUE(m_limit->ok());
        }
        const int shown = static_cast<int>(hooks.messages().size());
        AddTaskThroughTheBoard(QStringLiteral("失いたくない"));
        ASSERT_EQ(hooks.messages().mid(shown), QStringList({m_path + kDiskFull}));
        ASSERT_EQ(Doc()->m_count, 2);
        ASSERT_TRUE(Doc()->IsModified());
        m_unsaved = TableToBytes(*Doc());
    }
    void MakeRoom() {
        if (m_disk != nullptr) m_disk->MakeRoom();
        m_limit.reset();
    }
    void TearDown() override {
        MakeRoom();
        Exit();
    }

    std::unique_ptr<ScopedSmallDisk> m_disk;
    std::optional<ScopedFileSizeLimit> m_limit;
    QString m_path;
    QByteArray m_oldBytes;
    QByteArray m_unsaved;
};

TEST_P(FailedSaveThenReplace, AsksAndLosesNothingTheUserDidNotGiveUp) {
    const QString other = WriteTaskFile(QStringLiteral("other.qndlst"), "other");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.qndlst"));
    const Replacement replacements[] = {
        {"close", [this] { CloseMainWindow(); }},
        {"new", [this] { Menu()->Execute(ID_FILE_NEW); }},
        {"open", [this] { Menu()->Execute(ID_FILE_OPEN); }},
    };
    const std::pair<const char*, Answer> answers[] = {
        {"キャンセル", Answer::Cancel},
        {"いいえ", Answer::No},
        {"はい, room made first", Answer::YesOnceThereIsRoom},
        {"はい failing, Save As cancelled", Answer::YesStillFullThenSaveAsCancelled},
        {"はい failing, Save As elsewhere", Answer::YesStillFullThenSaveAsElsewhere},
    };
    for (const Replacement& replacement : replacements) {
        for (const auto& [answerName, answer] : answers) {
            SCOPED_TRACE(std::string(replacement.name) + " / " + answerName);
            StartWhereSavesFail();
            if (m_disk != nullptr && !m_disk->mounted()) {
                GTEST_SKIP() << m_disk->error() << ": a full tmpfs is not tested";
            }
            QFile::remove(elsewhere);
            QStringList fileDialogs;
            hooks.OnChooseFile([&](FileDialogKind kind, const QString&) {
                if (kind == FileDialogKind::Open) return other;
                fileDialogs << QStringLiteral("save as");
                return answer == Answer::YesStillFullThenSaveAsElsewhere ? elsewhere : QString();
            });
            hooks.OnQuestion([&, answer = answer](const QString&, MessageButtons) {
                switch (answer) {
                    case Answer::Cancel:
                        return IDCANCEL;
                    case Answer::No:
                        return IDNO;
                    case Answer::YesOnceThereIsRoom:
                        MakeRoom();
                        return IDYES;
                    default:
                        return IDYES;
                }
            });
            const int shown = static_cast<int>(hooks.messages().size());
            replacement.run();

            // Under a file-size limit every file is too small, the one elsewhere too: that Save
            // As fails in turn.
            const bool elsewhereFails = answer == Answer::YesStillFullThenSaveAsElsewhere &&
                                        GetParam() == FullDisk::FileSizeLimit;
            QStringList expectedMessages{SaveQuestion(QStringLiteral("list.qndlst"))};
            if (answer == Answer::YesStillFullThenSaveAsCancelled ||
                answer == Answer::YesStillFullThenSaveAsElsewhere) {
                expectedMessages << m_path + kDiskFull;
                if (elsewhereFails) expectedMessages << elsewhere + kDiskFull;
                EXPECT_EQ(fileDialogs, QStringList({QStringLiteral("save as")}));
            } else {
                EXPECT_TRUE(fileDialogs.isEmpty());
            }
            EXPECT_EQ(hooks.messages().mid(shown), expectedMessages);

            const bool wentOn = answer != Answer::Cancel &&
                                answer != Answer::YesStillFullThenSaveAsCancelled &&
                                !elsewhereFails;
            if (!wentOn) {
                ASSERT_NE(app->GetMainWnd(), nullptr) << "the program stays open";
                EXPECT_EQ(Doc()->GetPathName(), m_path);
                EXPECT_EQ(Doc()->m_count, 2);
                EXPECT_TRUE(Doc()->IsModified());
            } else if (std::string(replacement.name) == "close") {
                EXPECT_EQ(app->GetMainWnd(), nullptr);
            } else {
                EXPECT_EQ(Doc()->GetPathName(),
                          std::string(replacement.name) == "new" ? QString() : other);
            }
            MakeRoom();
            EXPECT_EQ(FileBytes(m_path),
                      answer == Answer::YesOnceThereIsRoom ? m_unsaved : m_oldBytes);
            if (answer == Answer::YesStillFullThenSaveAsElsewhere) {
                EXPECT_EQ(FileBytes(elsewhere), elsewhereFails ? "<unreadable>" : m_unsaved);
            }
            Exit();
            m_disk.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FailedSaveThenReplace,
                         ::testing::Values(FullDisk::SmallTmpfs, FullDisk::FileSizeLimit),
                         [](const auto& info) {
                             return info.param == FullDisk::SmallTmpfs ? "SmallTmpfs"
                                                                       : "FileSizeLimit";
                         });

// Another program's version of the list, put in place while the program had it open: the
// program's next save asks, and each answer does what it says. The watcher is held back, as if
// its event were missed, so that only the look before the save stands between the two.
TEST_F(AppTest, AListChangedElsewhereIsAskedAboutBeforeItIsWrittenOver) {
    const QString chosen = dir.filePath(QStringLiteral("mine.qndlst"));
    const QByteArray theirs = TableToBytes(*TableOf({"theirs-1", "theirs-2"}));
    const std::pair<const char*, int> answers[] = {
        {"上書き", IDOVERWRITE},        {"再読み込み", IDRELOAD},
        {"名前を付けて保存", IDSAVEAS}, {"名前を付けて保存, cancelled", IDSAVEAS},
        {"キャンセル", IDCANCEL},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        const bool saveAsCancelled = std::string(name).find("cancelled") != std::string::npos;
        QFile::remove(chosen);
        const QString path = WriteTaskFile(QStringLiteral("list.qndlst"), "mine");
        ASSERT_TRUE(Start({path}));
        app->GetDocTemplate()->GetFollower()->SetSettleInterval(60 * 60 * 1000);
        ReplaceByRename(path, theirs);
        QStringList asked;
        hooks.OnQuestion([&, answer = answer](const QString& text, MessageButtons buttons) {
            asked << text;
            EXPECT_EQ(buttons, MessageButtons::OverwriteReloadSaveAsCancel);
            return answer;
        });
        hooks.OnChooseFile([&](FileDialogKind kind, const QString& initial) {
            EXPECT_EQ(kind, FileDialogKind::SaveAs);
            EXPECT_EQ(initial, path);
            return saveAsCancelled ? QString() : chosen;
        });
        const int shown = static_cast<int>(hooks.messages().size());
        AddTaskThroughTheBoard(QStringLiteral("追加"));
        EXPECT_EQ(asked, QStringList({ChangedQuestion(path)}));
        EXPECT_EQ(hooks.messages().mid(shown), asked) << "nothing said but the question";
        const QByteArray mine =
            TableToBytes(*TableOf({"mine", AnsiFromQString(QStringLiteral("追加")).c_str()}));
        switch (answer) {
            case IDOVERWRITE:
                EXPECT_EQ(FileBytes(path), mine);
                EXPECT_FALSE(Doc()->IsModified());
                break;
            case IDRELOAD:
                EXPECT_EQ(FileBytes(path), theirs);
                EXPECT_EQ(TableToBytes(*Doc()), theirs);
                EXPECT_THAT(Rows(IDC_OPEN_LIST),
                            ElementsAre(QStringLiteral("  24/12/31      theirs-1"),
                                        QStringLiteral("  24/12/31      theirs-2")));
                EXPECT_EQ(Caption(), QStringLiteral("Quonda - list.qndlst"));
                EXPECT_FALSE(Doc()->IsModified());
                break;
            case IDSAVEAS:
                EXPECT_EQ(FileBytes(path), theirs);
                if (saveAsCancelled) {
                    EXPECT_FALSE(QFile::exists(chosen));
                    EXPECT_TRUE(Doc()->IsModified());
                } else {
                    EXPECT_EQ(FileBytes(chosen), mine);
                    EXPECT_EQ(Caption(), QStringLiteral("Quonda - mine.qndlst"));
                    EXPECT_FALSE(Doc()->IsModified());
                }
                break;
            default:
                EXPECT_EQ(FileBytes(path), theirs);
                EXPECT_TRUE(Doc()->IsModified()) << "kept in memory, so closing asks";
                break;
        }
        // What is still unsaved is asked about before the window closes.
        hooks.OnQuestion([&](const QString& text, MessageButtons) {
            asked << text;
            return IDNO;
        });
        const bool unsaved = Doc()->IsModified();
        asked.clear();
        CloseMainWindow();
        EXPECT_EQ(asked.size(), unsaved ? 1 : 0);
        EXPECT_EQ(app->GetMainWnd(), nullptr);
        Exit();
    }
}

// 再読み込み takes the other program's version, and the board shows it at once, whatever raised
// the question: a command that rebuilds its rows before it saves (訂正, 上へ), or File > Save,
// which rebuilds nothing. The watcher is held back, as above.
TEST_F(AppTest, ReloadAnsweredToTheChangedFileQuestionShowsTheOtherVersion) {
    // Rows read their text from the table when drawn: only another number of rows, and a task
    // in the other list, show whether the rows themselves were made again.
    const auto theirTable = TableOf({"theirs-1", "theirs-2", "theirs-3"});
    theirTable->m_state[1] = TASK_DONE;
    theirTable->m_doneTime[1] = CTime(1735606800);
    const QByteArray theirs = TableToBytes(*theirTable);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"訂正",
         [this] {
             ClickListRow(FindControl<CModelListBox>(View(), IDC_OPEN_LIST), 0);
             hooks.OnModal([](CDialog& d) {
                 FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(QStringLiteral("訂正"));
                 FindControl<QPushButton>(&d, IDOK)->click();
                 return d.result();
             });
             FindControl<QPushButton>(View(), IDC_EDIT_ITEM)->click();
             hooks.OnModal(nullptr);
         }},
        {"上へ",
         [this] {
             ClickListRow(FindControl<CModelListBox>(View(), IDC_OPEN_LIST), 1);
             FindControl<QPushButton>(View(), IDC_UP)->click();
         }},
        {"File > Save", [this] { Menu()->Execute(ID_FILE_SAVE); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("list.qndlst"));
        WriteFileBytes(path, TableToBytes(*TableOf({"mine-1", "mine-2"})));
        ASSERT_TRUE(Start({path}));
        app->GetDocTemplate()->GetFollower()->SetSettleInterval(60 * 60 * 1000);
        ReplaceByRename(path, theirs);
        int asked = 0;
        hooks.OnQuestion([&](const QString&, MessageButtons) {
            ++asked;
            return IDRELOAD;
        });
        command();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(TableToBytes(*Doc()), theirs);
        EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      theirs-1"),
                                                     QStringLiteral("  24/12/31      theirs-3")));
        EXPECT_THAT(Rows(IDC_DONE_LIST), ElementsAre(QStringLiteral("24/12/31 theirs-2")));
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_EQ(FileBytes(path), theirs);
        Exit();
    }
}

// The open list follows a second program's version as soon as it is whole: the rows, with the
// selection dropped and the buttons as after any rebuild; the caption and the recent files stay.
// The next command then works on that version.
TEST_F(AppTest, TheBoardFollowsItsFileChangedElsewhere) {
    const QString path = WriteTaskFile(QStringLiteral("list.qndlst"), "mine");
    ASSERT_TRUE(Start({path}));
    app->GetDocTemplate()->GetFollower()->SetSettleInterval(10);
    auto* openList = FindControl<CModelListBox>(View(), IDC_OPEN_LIST);
    ClickListRow(openList, 0);
    ASSERT_TRUE(FindControl<QPushButton>(View(), IDC_FINISH)->isEnabled());

    const auto theirTable = TableOf({"theirs-1", "theirs-2"});
    ReplaceByRename(path, TableToBytes(*theirTable));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(IDC_OPEN_LIST).size() == 2; }, 5000));
    EXPECT_EQ(openList->GetCurSel(), -1);
    EXPECT_FALSE(FindControl<QPushButton>(View(), IDC_FINISH)->isEnabled());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - list.qndlst"));
    EXPECT_EQ(RecentFiles(), QStringList({path}));
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(hooks.messages().isEmpty());

    ClickListRow(openList, 1);
    FindControl<QPushButton>(View(), IDC_FINISH)->click();
    theirTable->m_state[1] = TASK_DONE;
    theirTable->m_doneTime[1] = CTime(1735606800);
    EXPECT_EQ(FileBytes(path), TableToBytes(*theirTable));
    EXPECT_TRUE(hooks.messages().isEmpty());
}

// A Save As the user cancels, from the menu or from the question before closing, writes nothing
// and says nothing.
TEST_F(AppTest, ACancelledSaveAsWritesNothingAndSaysNothing) {
    const QString path = WriteTaskFile(QStringLiteral("list.qndlst"), "mine");
    const QByteArray before = FileBytes(path);
    ASSERT_TRUE(Start({path}));
    int dialogs = 0;
    hooks.OnChooseFile([&](FileDialogKind, const QString&) {
        ++dialogs;
        return QString();
    });
    const QStringList entries = Entries(dir.path());
    Menu()->Execute(ID_FILE_SAVE_AS);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(hooks.messages().isEmpty());
    EXPECT_EQ(Entries(dir.path()), entries);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - list.qndlst"));

    Menu()->Execute(ID_FILE_NEW);
    AddTaskThroughTheBoard(QStringLiteral("未保存"));
    hooks.AnswerQuestions(IDYES);
    CloseMainWindow();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(hooks.messages(), QStringList({SaveQuestion(QStringLiteral("無題"))}));
    EXPECT_EQ(Entries(dir.path()), entries);
    ASSERT_NE(app->GetMainWnd(), nullptr);
    EXPECT_EQ(Doc()->m_count, 1);
}

// File > Save on a file that may not be written goes to Save As, before anything is tried on it.
TEST_F(AppTest, SaveOnAWriteProtectedFileOffersSaveAs) {
    // The folder is open to the ordinary user the test becomes.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = WriteTaskFile(QStringLiteral("protected.qndlst"), "mine");
    const QString chosen = dir.filePath(QStringLiteral("copy.qndlst"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_TRUE(Start({path}));
    QStringList initialPaths;
    hooks.OnChooseFile([&](FileDialogKind kind, const QString& initial) {
        EXPECT_EQ(kind, FileDialogKind::SaveAs);
        initialPaths << initial;
        return chosen;
    });
    {
        ScopedUnprivilegedUser user;
        EXPECT_TRUE(Menu()->Execute(ID_FILE_SAVE));
    }
    EXPECT_EQ(initialPaths, QStringList({path}));
    EXPECT_EQ(hooks.messages(), QStringList());
    EXPECT_EQ(FileBytes(chosen), FileBytes(path));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - copy.qndlst"));
}

// キャンセル on the question during a drop of several files keeps the list for all of them.
TEST_F(AppTest, CancelDuringADropOfSeveralFilesStopsTheWholeDrop) {
    const QString a = WriteTaskFile(QStringLiteral("a.qndlst"), "a");
    const QString b = WriteTaskFile(QStringLiteral("b.qndlst"), "b");
    ASSERT_TRUE(Start());
    AddTaskThroughTheBoard(QStringLiteral("未保存"));
    hooks.AnswerQuestions(IDCANCEL);
    DropFiles({a, b});
    EXPECT_EQ(hooks.messages(), QStringList({SaveQuestion(QStringLiteral("無題"))}));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - 無題"));
    EXPECT_EQ(Doc()->m_count, 1);
    EXPECT_TRUE(RecentFiles().isEmpty());
}

}  // namespace
}  // namespace app_test
