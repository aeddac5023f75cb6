// The export formats at the edges other readers trip over: quoting, folding, identity and the
// offset of a zone that is not a whole hour from UTC.
#include "cli/export/exporters.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <string>
#include <vector>

#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"

namespace {

Task Exported(const char* utf8, CTime time, int state = TASK_OPEN, bool showTime = false) {
    Task task;
    task.text = AnsiFromQString(QString::fromUtf8(utf8));
    task.time = time;
    task.state = state;
    task.showTime = showTime ? 1 : 0;
    task.ledger.due = true;
    return task;
}

// The text field of the one record of a CSV export.
std::string CsvField(const char* text) {
    const std::string csv = ExportCsv({Exported(text, CTime(1704413220))});
    const size_t start = csv.find("\r\nopen,") + 7;
    return csv.substr(start, csv.rfind(",2024-") - start);
}

TEST(CsvExport, QuotesAFieldHoldingALineBreakOfAnyKind) {
    const struct {
        const char* name;
        const char* text;
        std::string field;
    } cases[] = {
        {"plain", "milk", "milk"},
        {"lone carriage return", "a\rb", "\"a\rb\""},
        {"lone line feed", "a\nb", "\"a\nb\""},
        {"comma", "a,b", "\"a,b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.name;
}

// The physical lines of an iCalendar export, without their CRLF.
std::vector<QByteArray> PhysicalLines(const std::string& ics) {
    std::vector<QByteArray> lines;
    const QByteArray bytes = QByteArray::fromStdString(ics);
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty()) lines.push_back(line.chopped(1));
    }
    return lines;
}

// The SUMMARY line unfolded, and how many physical lines it took.
std::pair<QByteArray, int> Summary(const std::vector<QByteArray>& lines) {
    QByteArray summary;
    int parts = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("SUMMARY:")) {
            summary = line;
            parts = 1;
        } else if (parts > 0 && line.startsWith(' ')) {
            summary += line.mid(1);
            ++parts;
        } else if (parts > 0) {
            break;
        }
    }
    return {summary, parts};
}

TEST(IcsExport, FoldsALongSummaryAt75OctetsBetweenCharactersWithItsCommasEscaped) {
    // One ASCII letter first, so that three-octet characters straddle every 75th octet.
    std::string text = "a";
    std::string escaped = "a";
    for (int i = 0; i < 40; ++i) {
        text += "牛乳,";
        escaped += "牛乳\\,";
    }
    const std::string ics =
        ExportIcs({Exported(text.c_str(), CTime(1704413220))}, CTime(1735606800));
    const std::vector<QByteArray> lines = PhysicalLines(ics);
    for (const QByteArray& line : lines) {
        EXPECT_LE(line.size(), 75) << line.toStdString();
        EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line) << "a character cut by a fold";
    }
    const auto [summary, parts] = Summary(lines);
    EXPECT_GT(parts, 3);
    EXPECT_EQ(summary.toStdString(), "SUMMARY:" + escaped);
}

// Every length of a SUMMARY around the first folds: each line ends in CRLF and nowhere else.
TEST(IcsExport, EveryLineEndsInCrlfWhateverTheLengthOfTheSummary) {
    for (int length = 60; length <= 240; ++length) {
        const std::string text(static_cast<size_t>(length), 'V');
        const QByteArray ics = QByteArray::fromStdString(
            ExportIcs({Exported(text.c_str(), CTime(1704413220))}, CTime(1735606800)));
        ASSERT_TRUE(ics.endsWith("\r\n"));
        EXPECT_EQ(ics.count('\r'), ics.count("\r\n")) << length;
        EXPECT_EQ(ics.count('\n'), ics.count("\r\n")) << length;
        EXPECT_EQ(Summary(PhysicalLines(ics.toStdString())).first.toStdString(), "SUMMARY:" + text);
    }
}

std::vector<QByteArray> Uids(const std::string& ics) {
    std::vector<QByteArray> uids;
    for (const QByteArray& line : PhysicalLines(ics)) {
        if (line.startsWith("UID:")) uids.push_back(line.mid(4));
    }
    return uids;
}

// Without an identity, a task's UID depends on its text and time alone: a calendar program that
// imports the export again finds the same tasks, and a known task has a known UID.
TEST(IcsExport, ATasksUidIsTheSameFromOneExportToTheNext) {
    const std::vector<Task> tasks = {Exported("牛乳を買う", CTime(1704413220)),
                                     Exported("牛乳を買う", CTime(1704413220), TASK_DONE),
                                     Exported("パン", CTime(1704413220))};
    const std::vector<QByteArray> first = Uids(ExportIcs(tasks, CTime(1735606800)));
    const std::vector<QByteArray> later = Uids(ExportIcs(tasks, CTime(1767142800)));
    EXPECT_EQ(first, later);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "47663ce8a8c6a6cea10d11689958bbf6@quonda");
    EXPECT_EQ(first[1], "47663ce8a8c6a6cea10d11689958bbf6-2@quonda");
    EXPECT_NE(first[2], first[0]);
}

// A task the ledger keeps takes its UID from its identity: edited, it is the same task to a
// calendar program that imports the export again; two alike are two tasks all the same.
TEST(IcsExport, ATaskWithAnIdentityKeepsItsUidThroughEdits) {
    Task task = Exported("牛乳を買う", CTime(1704413220));
    task.ledger.id = TaskId{0x0123456789abcdefull, 0xfedcba9876543210ull};
    Task twin = task;
    twin.ledger.id = TaskId{2, 3};
    const std::vector<QByteArray> first = Uids(ExportIcs({task, twin}, CTime(1735606800)));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "0123456789abcdeffedcba9876543210@quonda");
    EXPECT_EQ(first[1], "00000000000000020000000000000003@quonda");
    task.text = AnsiFromQString(QStringLiteral("牛乳とパンを買う"));
    task.time = CTime(1704499620);
    task.state = TASK_DONE;
    EXPECT_EQ(Uids(ExportIcs({task}, CTime(1767142800))).front(), first[0]);
}

// 2024-01-05 18:31:07 UTC is 2024-01-06 00:01:07 in Kolkata, five and a half hours ahead: an
// offset rounded to whole hours would put it on another day and minute.
TEST(Exports, TimesInAZoneOfHalfAnHourCarryTheRightMinutes) {
    ScopedTimeZone zone("Asia/Kolkata");
    const CTime time(1704479467);
    const std::vector<Task> tasks = {Exported("t", time), Exported("s", time, TASK_OPEN, true)};
    const struct {
        const char* name;
        std::string out;
        std::string expected;
    } cases[] = {
        {"csv", ExportCsv(tasks), "2024-01-06T00:01:07+05:30"},
        {"json", ExportJson(tasks), "\"2024-01-06T00:01:07+05:30\""},
        {"ics date", ExportIcs(tasks, CTime(1735606800)), "DUE;VALUE=DATE:20240106\r\n"},
        {"ics time", ExportIcs(tasks, CTime(1735606800)), "DUE:20240105T183107Z\r\n"},
        {"todo.txt date", ExportTodoTxt(tasks), "2024-01-06 t due:2024-01-06\n"},
        {"todo.txt time", ExportTodoTxt(tasks), "2024-01-06 s due:2024-01-06 time:00:01\n"},
        {"markdown", ExportMarkdown(tasks), "s (2024-01-06 00:01)"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.out.find(c.expected), std::string::npos) << c.name << ":\n" << c.out;
    }
}

// A date that is no due date (the editor's proposal kept) is the task's date only: DTSTART in
// iCalendar, no due: in todo.txt, its time kept all the same.
TEST(Exports, ADateThatIsNoDueDateIsNotExportedAsDue) {
    ScopedTimeZone zone("Asia/Tokyo");
    const CTime time(1704413220);  // 2024-01-05 09:07 in Tokyo
    Task dated = Exported("dated", time, TASK_OPEN, true);
    dated.ledger.due = false;
    Task dateOnly = Exported("day", time);
    dateOnly.ledger.due = false;
    const std::string ics = ExportIcs({dated, dateOnly}, CTime(1735606800));
    EXPECT_EQ(ics.find("DUE"), std::string::npos) << ics;
    EXPECT_NE(ics.find("DTSTART:20240105T000700Z\r\n"), std::string::npos) << ics;
    EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20240105\r\n"), std::string::npos) << ics;
    const std::string todo = ExportTodoTxt({dated, dateOnly});
    EXPECT_EQ(todo, "2024-01-05 dated time:09:07\n2024-01-05 day\n");
}

}  // namespace
