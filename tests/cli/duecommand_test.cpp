// quonda-cli due on real files: the rows it prints at a set clock, numbers that finish takes,
// and exit statuses that keep "nothing due" apart from every trouble.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "cli/cli.h"
#include "cli_process.h"
#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/taskfile_fixtures.h"
#include "tasks/datetimetext.h"
#include "tasks/listbuilder.h"

namespace {

CString Ansi(const char* utf8) {
    return AnsiFromQString(QString::fromUtf8(utf8));
}

// Local time in the editor's form, in the zone in force.
int64_t At(const char* text) {
    const std::optional<CTime> time = ReadDateTimeText(text);
    EXPECT_TRUE(time) << text;
    return time ? time->GetTime() : 0;
}

// Standard output of this process, taken into a file while the object lives.
class CapturedStdout {
public:
    CapturedStdout() {
        EXPECT_EQ(std::fflush(stdout), 0);
        m_saved = dup(STDOUT_FILENO);
        EXPECT_GE(m_saved, 0) << std::strerror(errno);
        EXPECT_TRUE(m_file.open());
        EXPECT_GE(dup2(m_file.handle(), STDOUT_FILENO), 0) << std::strerror(errno);
    }
    ~CapturedStdout() { Restore(); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    QByteArray Take() {
        Restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void Restore() {
        if (m_saved < 0) return;
        EXPECT_EQ(std::fflush(stdout), 0);
        EXPECT_GE(dup2(m_saved, STDOUT_FILENO), 0) << std::strerror(errno);
        EXPECT_EQ(close(m_saved), 0) << std::strerror(errno);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

class DueCommand : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return QDir(dir.path()).filePath(name); }
    ScopedTimeZone zone{"Asia/Tokyo"};
    QTemporaryDir dir;
};

// At a clock the test sets, the exact lines: list's own rows, numbered as list numbers them
// (a task without text has no row, a heading is never due).
TEST_F(DueCommand, PrintsTheListRowsOfTheDueTasksAtTheClock) {
    const QString path = PathOf("list.qndlst");
    CQuondaDoc doc;
    AddTask(doc, TaskOf("", TASK_OPEN, 0, 1, At("2024/06/01 09:00:00"), 0));
    AddTask(doc, TaskOf(Ansi("-見出し"), TASK_OPEN, 0, 1, At("2024/06/01 09:00:00"), 0));
    AddTask(doc, TaskOf(Ansi("明後日"), TASK_OPEN, 0, 1, At("2024/06/12 09:30:00"), 0));
    AddTask(doc, TaskOf(Ansi("終わった"), TASK_DONE, 0, 1, At("2024/06/01 09:00:00"), 1717200000));
    AddTask(doc, TaskOf(Ansi("今日"), TASK_OPEN, 0, 0, At("2024/06/10 15:00:00"), 0));
    AddTask(doc, TaskOf(Ansi("遅れ"), TASK_OPEN, 1, 1, At("2024/06/09 08:05:00"), 0));
    // Saved as the program saves it, with the ledger that says these dates are due dates.
    ASSERT_TRUE(doc.OnSaveDocument(path));

    struct Case {
        const char* clock;
        QStringList options;
        int exitCode;
        const char* out;
    };
    const Case cases[] = {
        {"2024/06/10 12:00:00", {}, 0, "4\t★24/ 6/ 9  8: 5遅れ\n3\t  24/ 6/10      今日\n"},
        {"2024/06/10 12:00:00",
         {"--within", "2d"},
         0,
         "4\t★24/ 6/ 9  8: 5遅れ\n3\t  24/ 6/10      今日\n2\t  24/ 6/12  9:30明後日\n"},
        {"2024/06/12 09:30:00",
         {},
         0,
         "4\t★24/ 6/ 9  8: 5遅れ\n3\t  24/ 6/10      今日\n2\t  24/ 6/12  9:30明後日\n"},
        {"2024/06/08 12:00:00", {}, 1, ""},
        {"2024/06/08 12:00:00", {"--within", "20h"}, 1, ""},
        {"2024/06/08 12:00:00", {"--within", "20h5m"}, 0, "4\t★24/ 6/ 9  8: 5遅れ\n"},
        // Up to the first instant of the 10th, and so its date-only task.
        {"2024/06/08 12:00:00",
         {"--within", "1d12h"},
         0,
         "4\t★24/ 6/ 9  8: 5遅れ\n3\t  24/ 6/10      今日\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " " + c.options.join(' ').toStdString());
        ScopedHooks hooks;
        hooks.SetNow(At(c.clock));
        CapturedStdout out;
        const int exitCode = RunCli(QStringList{"due", path} + c.options);
        EXPECT_EQ(out.Take(), QByteArray(c.out));
        EXPECT_EQ(exitCode, c.exitCode);
    }
}

// On the real clock, as a script runs it: the numbers it prints are the rows finish takes.
TEST_F(DueCommand, ItsNumbersAreTheRowsFinishTakes) {
    const QString path = PathOf("list.qndlst");
    const int64_t now = std::time(nullptr);
    constexpr int64_t kDay = 86400;
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf("", TASK_OPEN, 0, 1, now - 3 * kDay, 0));
    AddTask(*doc, TaskOf(Ansi("来週"), TASK_OPEN, 0, 1, now + 7 * kDay, 0));
    AddTask(*doc, TaskOf(Ansi("三日前"), TASK_OPEN, 0, 0, now - 3 * kDay, 0));
    AddTask(*doc, TaskOf(Ansi("終わった"), TASK_DONE, 0, 0, now - 3 * kDay, now));
    AddTask(*doc, TaskOf(Ansi("二日前"), TASK_OPEN, 1, 1, now - 2 * kDay, 0));
    AddTask(*doc, TaskOf(Ansi("来月"), TASK_OPEN, 0, 1, now + 30 * kDay, 0));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const ListRows rows = BuildListRows(*doc, FilterSettings{});
    const auto line = [&](int row) {
        return QByteArray::number(row) + '\t' +
               QStringFromAnsi(CString(rows.open.Text(static_cast<size_t>(row - 1)))).toUtf8() +
               '\n';
    };

    CliRun run = RunCliProcess({"due", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, line(2) + line(3));
    EXPECT_EQ(run.err, QByteArray());
    run = RunCliProcess({"due", path, "--within", "31d"});
    EXPECT_EQ(run.out, line(2) + line(3) + line(1) + line(4));

    ASSERT_EQ(RunCliProcess({"finish", path, "3"}).exitCode, 0);
    EXPECT_EQ(LoadTable(FileBytes(path))->m_state[4], TASK_DONE);
    EXPECT_EQ(RunCliProcess({"due", path}).out, line(2));
    ASSERT_EQ(RunCliProcess({"finish", path, "2"}).exitCode, 0);

    run = RunCliProcess({"due", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, QByteArray());
}

// 1 says only that nothing is due: a file that cannot be read, a usage error and output that
// cannot be written are all 2, each with its reason.
TEST_F(DueCommand, EveryTroubleIsTwoWithItsReason) {
    const QString path = PathOf("list.qndlst");
    CQuondaDoc doc;
    AddTask(doc, TaskOf("late", TASK_OPEN, 0, 1, 1000000000, 0));
    const QByteArray bytes = TableToBytes(doc);
    const QString folder = PathOf("folder.qndlst");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString damaged = PathOf("damaged.qndlst");
    WriteFileBytes(damaged, bytes.left(20));
    // With its ledger: a task met first in a file of its own would not be due, its date past.
    ASSERT_TRUE(doc.OnSaveDocument(path));

    struct Case {
        const char* name;
        QStringList args;
        const char* message;
        bool usage;
    };
    const Case cases[] = {
        {"missing file", {"due", PathOf("none.qndlst")}, "が見つかりませんでした。", false},
        {"damaged file", {"due", damaged}, "予期しないファイル形式です。", false},
        {"folder", {"due", folder}, "folder.qndlst はフォルダーです。", false},
        {"span without unit", {"due", path, "--within", "90"}, "期間 90 を読めません。", true},
        {"no span", {"due", path, "--within"}, "--within には値が必要です", true},
        {"no file", {"due"}, "引数が足りません", true},
        {"two files", {"due", path, path}, "引数が多すぎます", true},
        {"an option of list", {"due", path, "--done"}, "--done というオプションはありません", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCliProcess(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.startsWith(QStringLiteral("quonda-cli: "))) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_EQ(err.contains(QStringLiteral("使い方: quonda-cli due")), c.usage)
            << err.toStdString();
    }

    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(QUONDA_CLI), {"due", path});
    process.waitForFinished();
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(
        QString::fromUtf8(process.readAllStandardError()),
        QStringLiteral("quonda-cli: 標準出力 へのアクセス中にディスクがいっぱいになりました。\n"));
    EXPECT_EQ(FileBytes(path), bytes);
}

}  // namespace
