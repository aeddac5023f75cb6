// quonda-cli's commands as processes on real files: what each leaves in the file is what the
// board's own commands leave on the same table, and every refusal leaves the file untouched.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>

#include "cli_process.h"
#include "framework/codepage.h"
#include "framework/filestamp.h"
#include "programtext.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/taskfile_fixtures.h"
#include "support/whole_texts.h"
#include "tasks/boardcommands.h"
#include "tasks/datetimetext.h"
#include "tasks/listbuilder.h"

namespace {

// Runs the real quonda-cli program on list files in a temporary folder and compares exit codes,
// output and the bytes left behind. For commands that change a list, the expected bytes come from
// loading the same starting table and applying the board's own functions to it, so the two paths
// are held to one result. Refusals are checked for their message and for a file that was not
// touched. The remaining tests cover row numbers, dangling links, listing and exporting, failed
// writes and the help texts. Rows are numbered from 1 as the program takes them, slots from 0 as
// the document stores them.
CString Ansi(const char* utf8) {
    return AnsiFromQString(QString::fromUtf8(utf8));
}

// Two open rows around an open task with no text (which has no row), a separator, finished and
// excluded tasks, marks and shown times.
std::unique_ptr<CQuondaDoc> SampleTable() {
    // The open rows 1, 2 and 3 are slots 0, 2 and 5; the done rows 1 and 2 are slots 3 and 6. Many
    // row numbers and expected messages below rest on this layout.
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf(Ansi("牛乳を買う"), TASK_OPEN, 1, 1, 1704413220, 0));
    // Takes a slot but no row, so that row numbers and slot numbers part from here on.
    AddTask(*doc, TaskOf("", TASK_OPEN, 0, 0, 1704413220, 0));
    // A separator counts as a row like any other: "finish 2" acts on this task.
    AddTask(*doc, TaskOf(Ansi("-仕事"), TASK_OPEN, 0, 0, 1704500000, 0));
    AddTask(*doc, TaskOf("done one", TASK_DONE, 0, 1, 1704000000, 1704600000));
    // Appears in neither list, which is why "restore 3" has nothing to restore.
    AddTask(*doc, TaskOf("excluded", TASK_EXCLUDED, 0, 0, 1704000000, 1704700000));
    AddTask(*doc, TaskOf(Ansi("パンを買う"), TASK_OPEN, 0, 1, 1704800000, 555));
    AddTask(*doc, TaskOf("done two", TASK_DONE, 1, 0, 1704900000, 1705000000));
    return doc;
}

// Turns a row number as typed on the command line into a slot. The rows are built without filters,
// as row numbers always refer to the unfiltered list; the row must exist, since nothing is checked
// here.
int SlotOf(const CQuondaDoc& doc, bool doneList, int row) {
    const ListRows rows = BuildListRows(doc, FilterSettings{});
    const RowList& list = doneList ? rows.done : rows.open;
    return list.Slot(static_cast<size_t>(row - 1));
}

// Moves an open row the way the board does: plan the swap on the slots that have rows, then
// exchange those two tasks. In the sample, row 2 goes up from slot 2, and the row above it is slot
// 0, not the rowless slot 1.
void MoveRow(CQuondaDoc& doc, int row, bool up) {
    const ListRows rows = BuildListRows(doc, FilterSettings{});
    const auto& listSlots = rows.open.RowSlots();
    const int count = static_cast<int>(listSlots.size());
    // The planners take an index from 0, hence row - 1.
    const auto move = up ? PlanMoveUp(listSlots.data(), count, row - 1)
                         : PlanMoveDown(listSlots.data(), count, row - 1);
    // Leaves only this helper. The table then stays as it was and the comparison of bytes in the
    // calling test fails as well.
    ASSERT_TRUE(move);
    SwapTasks(doc, move->a, move->b);
}

// The task the board's editor would hand over for the same input. Its ledger part keeps its
// defaults; the comparison is made on the table's bytes.
Task Added(const char* utf8, CTime time, int showTime = 0, int mark = 0) {
    return {Ansi(utf8), time, showTime, mark};
}

// GoogleTest makes a new fixture for each test, so every test has its own empty folder, deleted at
// its end. Cases looping inside one test share that folder and must clear it themselves.
class CliCommands : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return QDir(dir.path()).filePath(name); }
    // The zone the program runs in (see RunCliProcess), for the rows built here.
    ScopedTimeZone zone{"Asia/Tokyo"};
    QTemporaryDir dir;
};

struct ChangeCase {
    const char* name;
    // The command name comes first and the test puts the path behind it: {"finish", "2"} is run as
    // finish, path, 2.
    QStringList args;  // after the file
    // The board's change of the same table at the moment now.
    std::function<void(CQuondaDoc& doc, CTime now)> board;
    // When set, the command must create the file, and the result is compared with the change made
    // to an empty table.
    bool startWithoutFile = false;
};

TEST_F(CliCommands, EachCommandLeavesTheFileAsTheBoardsOwnCommandWould) {
    // Must be the same instant as the text 2024/12/31 10:00:00 in the cases below, which the
    // program reads in Tokyo time.
    const CTime at(1735606800);  // 2024-12-31 10:00 in Tokyo
    // The functions look their slots up in the document they are given, so each can be applied
    // afresh to every reloaded copy of the starting table.
    const std::vector<ChangeCase> cases = {
        {"finish",
         {"finish", "2"},
         [](CQuondaDoc& d, CTime now) { FinishItem(d, SlotOf(d, false, 2), now); }},
        {"finish, last row",
         {"finish", "3"},
         [](CQuondaDoc& d, CTime now) { FinishItem(d, SlotOf(d, false, 3), now); }},
        {"restore",
         {"restore", "2"},
         [](CQuondaDoc& d, CTime) { RestoreItem(d, SlotOf(d, true, 2)); }},
        {"exclude",
         {"exclude", "1"},
         [](CQuondaDoc& d, CTime now) { ExcludeItem(d, SlotOf(d, true, 1), now); }},
        {"up, past the task without a row",
         {"up", "2"},
         [](CQuondaDoc& d, CTime) { MoveRow(d, 2, true); }},
        {"down", {"down", "2"}, [](CQuondaDoc& d, CTime) { MoveRow(d, 2, false); }},
        {"add, now", {"add", "卵"}, [](CQuondaDoc& d, CTime now) { AddItem(d, Added("卵", now)); }},
        {"add a separator, time, shown, marked",
         {"add", "-区切り", "--time", "2024/12/31 10:00:00", "--show-time", "--mark"},
         [at](CQuondaDoc& d, CTime) { AddItem(d, Added("-区切り", at, 1, 1)); }},
        {"add, the editor's own form of the time",
         {"add", "x", "--time=2024/12/31 10: 0: 0"},
         [at](CQuondaDoc& d, CTime) { AddItem(d, Added("x", at)); }},
        // As a Japanese input method types them; stored as the editor stores them.
        {"add, the wave dash, minus sign and double vertical line",
         {"add", "9〜10時 −5 ‖"},
         [](CQuondaDoc& d, CTime now) {
             // Written as code page bytes so that the expected text does not pass through the
             // conversion under test. The literal is cut after each escape that a digit follows,
             // since a hex escape takes in every hex digit after it: "\x60" and "10" joined would
             // be read as one number.
             AddItem(d, {"9\x81\x60"
                         "10\x8E\x9E \x81\x7C"
                         "5 \x81\x61",
                         now, 0, 0});
         }},
        {"add to a file that is not there",
         {"add", "最初の仕事"},
         [](CQuondaDoc& d, CTime now) { AddItem(d, Added("最初の仕事", now)); },
         true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf("list.qndlst");
        // The case before left its result at this path, and the add to a missing file needs it
        // gone.
        QFile::remove(path);
        std::unique_ptr<CQuondaDoc> start =
            c.startWithoutFile ? std::make_unique<CQuondaDoc>() : SampleTable();
        if (!c.startWithoutFile) WriteFileBytes(path, TableToBytes(*start));
        // Kept as bytes because the board's functions change the document they work on; each
        // attempt below loads its own copy.
        const QByteArray before = TableToBytes(*start);

        QStringList args = c.args;
        args.insert(1, path);
        // Taken before the start and after the end of the process, so the second at which the
        // program read its clock lies between the two, both included.
        const int64_t t0 = std::time(nullptr);
        const CliRun run = RunCliProcess(args);
        const int64_t t1 = std::time(nullptr);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, QByteArray());

        // "now" is a moment within the run: one of them gives the bytes written.
        const QByteArray written = FileBytes(path);
        bool matched = false;
        // A run that begins in one second and ends in the next is tried with both. Commands that
        // store no present time match at the first attempt.
        for (int64_t now = t0; now <= t1 && !matched; ++now) {
            std::unique_ptr<CQuondaDoc> reference = LoadTable(before);
            c.board(*reference, CTime(now));
            matched = TableToBytes(*reference) == written;
        }
        // The bytes are shown in hex, as a list file is binary and would not print.
        EXPECT_TRUE(matched) << written.toHex().toStdString();
    }
}

struct RefusalCase {
    const char* name;
    QStringList args;  // "FILE" stands for the list's path, "DIR" for the folder it is in
    // 1 when the request was understood but could not be carried out, 2 when the arguments
    // themselves were wrong; with 2 the usage text must follow.
    int exitCode;
    const char* message;  // part of what is said on standard error
};

TEST_F(CliCommands, RefusalsSayWhyAndLeaveTheFileUntouched) {
    // The first 60 bytes of a valid list, so the file begins properly and ends too early.
    const QByteArray damaged = TableToBytes(*SampleTable()).left(60);
    // Every slot is taken, so that one more add must be refused.
    auto full = FullTable([](int i) { return NumberedTask(i, "task", TASK_OPEN); });
    const QByteArray fullBytes = TableToBytes(*full);
    const QByteArray sample = TableToBytes(*SampleTable());

    struct FileCase {
        const char* name;
        // "None" is a null array, which the test tells from the others with isNull.
        QByteArray bytes;  // none: no file; "<dir>": a folder
        std::vector<RefusalCase> cases;
    };
    // The rows refused are mostly the first ones out of range: the sample has three open rows and
    // two done ones, so finish fails at 4 and restore at 3. The row of twenty digits is larger
    // than any 64-bit number, yet it is answered as a row that does not exist and not as a usage
    // error. 1970/1/1 0:0:0 is nine hours before the epoch in Tokyo.
    const std::vector<FileCase> files = {
        {"sample",
         sample,
         {
             {"row 0", {"finish", "FILE", "0"}, 1, "0 行目はありません。"},
             {"row past the end", {"finish", "FILE", "4"}, 1, "4 行目はありません。"},
             {"did row past the end", {"restore", "FILE", "3"}, 1, "3 行目はありません。"},
             {"a huge row", {"exclude", "FILE", "99999999999999999999"}, 1, "行目はありません。"},
             {"up from the top", {"up", "FILE", "1"}, 1, "上へ移動できません。"},
             {"down from the bottom", {"down", "FILE", "3"}, 1, "下へ移動できません。"},
             {"month 13",
              {"add", "FILE", "t", "--time", "2024/13/01 00:00:00"},
              1,
              ProgramText::kDateTimeRefused},
             {"no separators",
              {"add", "FILE", "t", "--time", "20241231"},
              1,
              ProgramText::kDateTimeRefused},
             {"before the epoch",
              {"add", "FILE", "t", "--time", "1970/1/1 0:0:0"},
              1,
              ProgramText::kDateTimeRefused},
             {"not in code page 932",
              {"add", "FILE", "한 😀"},
              1,
              "コードページ 932) で表せないため保存できません: 「한」(U+D55C)「😀」(U+1F600)"},
             {"yen sign, which would come back as a backslash",
              {"add", "FILE", "¥100"},
              1,
              "「¥」(U+00A5)"},
             {"empty text", {"add", "FILE", ""}, 1, "内容が空です。"},
             {"filter word not in code page 932",
              {"list", "FILE", "--filter", "😀"},
              1,
              "で表せない文字があります。"},
             {"export over the list",
              {"export", "FILE", "--format", "csv", "--output", "FILE"},
              1,
              "はタスク ファイルそのものです。"},
             {"export into a folder",
              {"export", "FILE", "--format", "csv", "--output", "DIR"},
              1,
              "DIR はフォルダーです。"},
             {"no such command", {"remove", "FILE", "1"}, 2, "remove というコマンドはありません"},
             {"row that is no number", {"finish", "FILE", "one"}, 2, "ROW は行の番号です: one"},
             {"missing row", {"finish", "FILE"}, 2, "引数が足りません"},
             {"too many values", {"list", "FILE", "more"}, 2, "引数が多すぎます: more"},
             {"unknown option", {"list", "FILE", "--all"}, 2, "--all というオプションはありません"},
             {"no format", {"export", "FILE"}, 2, "--format が必要です"},
             {"unknown format",
              {"export", "FILE", "--format", "xml"},
              2,
              "形式 xml は書き出せません"},
             {"a value for a flag",
              {"add", "FILE", "t", "--mark=yes"},
              2,
              "--mark は値を取りません"},
             {"no value", {"add", "FILE", "t", "--time"}, 2, "--time には値が必要です"},
             {"seven filters",
              {"list", "FILE", "--filter", "1", "--filter", "2", "--filter", "3", "--filter", "4",
               "--filter", "5", "--filter", "6", "--filter", "7"},
              2,
              "--filter は 6 語までです"},
         }},
        {"damaged",
         damaged,
         {
             {"finish", {"finish", "FILE", "1"}, 1, "予期しないファイル形式です。"},
             {"add", {"add", "FILE", "t"}, 1, "予期しないファイル形式です。"},
             {"list", {"list", "FILE"}, 1, "予期しないファイル形式です。"},
             {"export", {"export", "FILE", "--format", "json"}, 1, "予期しないファイル形式です。"},
         }},
        {"missing",
         QByteArray(),
         {
             {"finish", {"finish", "FILE", "1"}, 1, "が見つかりませんでした。"},
             {"list", {"list", "FILE"}, 1, "が見つかりませんでした。"},
         }},
        {"folder",
         QByteArray("<dir>"),
         {
             {"add", {"add", "FILE", "t"}, 1, "FILE はフォルダーです。"},
             {"list", {"list", "FILE"}, 1, "FILE はフォルダーです。"},
         }},
        {"10,000 tasks",
         fullBytes,
         {
             {"add", {"add", "FILE", "one more"}, 1, "タスクが 10000 件あるため"},
         }},
    };
    for (const FileCase& file : files) {
        for (const RefusalCase& c : file.cases) {
            SCOPED_TRACE(std::string(file.name) + ": " + c.name);
            const QString path = PathOf("refused.qndlst");
            // The path may hold a folder or a file from the case before, and each needs its own
            // way of removal.
            QDir(path).removeRecursively();
            QFile::remove(path);
            const bool folder = file.bytes == "<dir>";
            if (folder) {
                ASSERT_TRUE(QDir().mkpath(path));
            } else if (!file.bytes.isNull()) {
                WriteFileBytes(path, file.bytes);
            }
            // Taken after the file is written and before the program starts, so that any later
            // write shows as a different stamp.
            const FileStamp before = StampOfPath(path);
            QStringList args = c.args;
            // The placeholders can be filled in only here, since the temporary folder has a new
            // name in every run.
            args.replaceInStrings(QStringLiteral("FILE"), path);
            args.replaceInStrings(QStringLiteral("DIR"), dir.path());
            const CliRun run = RunCliProcess(args);
            EXPECT_EQ(run.exitCode, c.exitCode);
            const QString err = QString::fromUtf8(run.err);
            // The messages name the path too, so the same replacement is made in the expected
            // text.
            const QString message =
                QString::fromUtf8(c.message).replace("FILE", path).replace("DIR", dir.path());
            EXPECT_TRUE(err.startsWith(QStringLiteral("quonda-cli: "))) << err.toStdString();
            EXPECT_TRUE(err.contains(message)) << err.toStdString();
            if (c.exitCode == 2) {
                EXPECT_TRUE(err.contains(QStringLiteral("使い方: quonda-cli")))
                    << err.toStdString();
            }
            // A refusal speaks on standard error alone, so output sent to another program stays
            // empty.
            EXPECT_EQ(run.out, QByteArray());
            if (folder) {
                EXPECT_TRUE(QFileInfo(path).isDir());
            } else if (file.bytes.isNull()) {
                // A command refused for want of a file must not have created one.
                EXPECT_FALSE(QFileInfo::exists(path));
            } else {
                EXPECT_EQ(FileBytes(path), file.bytes);
                // Not even written again with the same bytes.
                EXPECT_EQ(StampOfPath(path), before);
            }
            // Nothing left behind in the folder either: no temporary file, no export.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
                      file.bytes.isNull() ? 0 : 1);
        }
    }
}

// Rows of two digits, and the row just past the first nine, name the task of that row.
TEST_F(CliCommands, RowsOfMoreThanOneDigitAreTaken) {
    // All hundred tasks are open, have a text and fill the slots in order, so row n is slot n - 1.
    auto start = std::make_unique<CQuondaDoc>();
    for (int i = 0; i < 100; ++i) AddTask(*start, NumberedTask(i, "task", TASK_OPEN));
    const QByteArray before = TableToBytes(*start);
    const QString path = PathOf("list.qndlst");
    // Numbers that would hit another task if only one digit were read: 19 must not finish row 1 or
    // row 9.
    for (const int row : {9, 10, 19, 90}) {
        SCOPED_TRACE(row);
        // Written anew for each row, so that exactly one task is finished in every file examined.
        WriteFileBytes(path, before);
        const CliRun run = RunCliProcess({"finish", path, QString::number(row)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const std::unique_ptr<CQuondaDoc> after = LoadTable(FileBytes(path));
        for (int s = 0; s < after->m_count; ++s) {
            // Looks at every slot, so a wrong task finished is found as well as the right one
            // missed.
            EXPECT_EQ(after->m_state[s], s == row - 1 ? TASK_DONE : TASK_OPEN) << "slot " << s;
        }
    }
}

// A link whose target is missing is not a missing list: add refuses it and makes no file, neither
// at the link's target nor in the link's place.
TEST_F(CliCommands, AddThroughADanglingLinkIsRefusedAndCreatesNothing) {
    const QString link = PathOf("list.qndlst");
    const QString target = PathOf("elsewhere.qndlst");
    // The link is made although its target does not exist, which is the state under test.
    ASSERT_TRUE(QFile::link(target, link));
    const CliRun run = RunCliProcess({"add", link, "t"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("quonda-cli: ")) << run.err.toStdString();
    // QFileInfo::exists follows links, so this asks about the target; the next line asks about the
    // link itself.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // QDir::System is needed because Qt counts a link with a missing target among the system
    // entries and would leave it out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              QStringList{"list.qndlst"});
}

// The rows as the board builds them, numbered and in UTF-8, whatever the locale.
TEST_F(CliCommands, ListPrintsTheBoardsRowsNumberedInUtf8) {
    const QString path = PathOf("list.qndlst");
    std::unique_ptr<CQuondaDoc> doc = SampleTable();
    WriteFileBytes(path, TableToBytes(*doc));
    // Builds the output from the board's rows. The numbers are given by hand, because the position
    // in a filtered list is not the number printed: filtered for one word, the only row left is
    // still number 3.
    const auto expected = [&](bool done, const FilterSettings& filters, std::vector<int> numbers) {
        const ListRows rows = BuildListRows(*doc, filters);
        const RowList& list = done ? rows.done : rows.open;
        QByteArray out;
        EXPECT_EQ(list.Size(), numbers.size());
        // Bounded by both sizes, as the EXPECT above reports a mismatch but does not stop the
        // loop.
        for (size_t r = 0; r < list.Size() && r < numbers.size(); ++r) {
            // One line per row: the number, a tab, the row's text in UTF-8 and a line feed.
            out += QByteArray::number(numbers[r]) + '\t' +
                   QStringFromAnsi(CString(list.Text(r))).toUtf8() + '\n';
        }
        return out;
    };
    FilterSettings bread;
    bread[0] = {true, Ansi("パン")};
    // The word zzz occurs in no task, yet row 2 is expected: a row stays if any one of the filter
    // words is found in it.
    FilterSettings two;
    two[0] = {true, "two"};
    two[1] = {true, "zzz"};
    struct ListCase {
        QStringList args;
        QStringList env;
        QByteArray out;
    };
    // The second case runs the first again under the C locale and expects the same bytes.
    const std::vector<ListCase> cases = {
        {{"list", path}, {}, expected(false, {}, {1, 2, 3})},
        {{"list", path}, {"LC_ALL=C", "LANG=C"}, expected(false, {}, {1, 2, 3})},
        {{"list", path, "--done"}, {}, expected(true, {}, {1, 2})},
        // Under a filter a row keeps the number that finish and the others take.
        {{"list", path, "--filter", "パン"}, {}, expected(false, bread, {3})},
        {{"list", path, "--done", "--filter=two", "--filter", "zzz"}, {}, expected(true, two, {2})},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = RunCliProcess(c.args, c.env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
    }
    // The separator row, as the board shows it, in UTF-8.
    EXPECT_TRUE(
        RunCliProcess({"list", path}).out.contains(QByteArray("2\t--------       -仕事\n")));
}

TEST_F(CliCommands, ListPrintsControlCharactersOfATextAsSpaces) {
    const QString path = PathOf("list.qndlst");
    CQuondaDoc doc;
    // Holds a line feed, an escape character and a tab. Each becomes one space, so the row stays
    // on one line and no terminal sequence is sent; what followed the escape character, "[31m", is
    // printed as plain text.
    AddTask(doc, TaskOf("a\nb\x1b[31mc\td", TASK_OPEN, 0, 0, 1704413220, 0));
    WriteFileBytes(path, TableToBytes(doc));
    EXPECT_EQ(RunCliProcess({"list", path}).out, QByteArray("1\t  24/ 1/ 5      a b [31mc d\n"));
}

// Texts the ledger keeps whole (a server brought them) leave in UTF-8 whole, by list and by
// every export; the list file holds their code page's form.
TEST_F(CliCommands, ListAndExportsWriteTheTextsTheLedgerKeepsWhole) {
    const QString path = PathOf("list.qndlst");
    CQuondaDoc doc;
    // The task is added with an empty text and then given its whole text in the slot that AddTask
    // returned.
    for (const QString& text : WholeTexts())
        SetWholeText(doc, AddTask(doc, TaskOf("", TASK_OPEN, 0, 0, 1704413220, 0)), text);
    // Saved through the document and not from TableToBytes, because the table's bytes alone hold
    // only the code page's form and the program, a separate process, must find the whole texts on
    // disk.
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const QByteArray list = RunCliProcess({"list", path}).out;
    // The texts were added in order and each has a row, so text i is on row i + 1.
    for (size_t i = 0; i < WholeTexts().size(); ++i) {
        EXPECT_TRUE(list.contains(QByteArray::number(int(i + 1)) + "\t  24/ 1/ 5      " +
                                  WholeTexts()[i].toUtf8() + "\n"))
            << list.constData();
    }
    for (const char* format : {"csv", "json", "markdown", "todotxt", "ics"}) {
        const QByteArray out = RunCliProcess({"export", path, "--format", format}).out;
        for (const QString& text : WholeTexts())
            EXPECT_TRUE(out.contains(text.toUtf8())) << format << "\n" << out.constData();
    }
}

// A file-size limit fails the save like a full disk, and does not end the program midway.
TEST_F(CliCommands, AFileSizeLimitIsReportedAsAFullDisk) {
    const QString path = PathOf("list.qndlst");
    const QByteArray bytes = TableToBytes(*SampleTable());
    WriteFileBytes(path, bytes);
    // The function passed last changes signal handling and limits for the program's run.
    const CliRun run = RunCliProcess({"add", path, "one more"}, {}, [] {
        // The default action for this signal ends the process. Setting it here means the program
        // cannot profit from an inherited setting and must deal with the signal itself to get as
        // far as reporting an error.
        signal(SIGXFSZ, SIG_DFL);
        // No regular file may grow past 256 bytes; the test counts on the saved list being longer.
        // The messages are not affected, as the limit does not apply to pipes.
        const rlimit limit{256, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.err),
              QStringLiteral("quonda-cli: %1 へのアクセス中にディスクがいっぱいになりました。\n")
                  .arg(path));
    // The old list must survive a save that failed partway, and the next line demands that no
    // partial file stays beside it.
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

TEST_F(CliCommands, OutputThatCannotBeWrittenIsReported) {
    const QString path = PathOf("list.qndlst");
    WriteFileBytes(path, TableToBytes(*SampleTable()));
    for (const QStringList& args :
         {QStringList{"list", path}, QStringList{"export", path, "--format=json"}}) {
        SCOPED_TRACE(args[0].toStdString());
        QProcess process;
        // On Linux each write to this device fails as if the disk were full. The process is
        // started directly here because its output has to go to the device and not be collected.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(QUONDA_CLI), args);
        process.waitForFinished();
        // The list was read without trouble, so only the failed write can account for this code.
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                  QStringLiteral(
                      "quonda-cli: 標準出力 へのアクセス中にディスクがいっぱいになりました。\n"));
    }
}

TEST_F(CliCommands, HelpAndVersionAnswerOnStandardOutput) {
    // Help is asked for in three ways: alone, after a command, and as a command of its own with
    // the name behind it.
    for (const QStringList& args : std::vector<QStringList>{{"--help"},
                                                            {"list", "--help"},
                                                            {"due", "--help"},
                                                            {"add", "--help"},
                                                            {"finish", "--help"},
                                                            {"restore", "--help"},
                                                            {"exclude", "--help"},
                                                            {"up", "--help"},
                                                            {"down", "--help"},
                                                            {"export", "--help"},
                                                            {"help", "export"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = RunCliProcess(args);
        EXPECT_EQ(run.exitCode, 0);
        const QString out = QString::fromUtf8(run.out);
        // The word after the program's name depends on the way of asking: a general word for
        // "--help" alone, the first argument for "list --help", and the second for "help export".
        EXPECT_TRUE(out.startsWith(QStringLiteral("使い方: quonda-cli ") +
                                   (args[0].startsWith('-')   ? QStringLiteral("コマンド")
                                    : args.last() == "--help" ? args[0]
                                                              : args[1])))
            << out.toStdString();
        EXPECT_EQ(run.err, QByteArray());
    }
    const CliRun version = RunCliProcess({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QByteArray("quonda-cli 1.0\n"));
    // With no arguments the same usage text goes to standard error with code 2, since nothing was
    // asked for.
    const CliRun none = RunCliProcess({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(none.err).contains(QStringLiteral("使い方: quonda-cli")));
}

}  // namespace
