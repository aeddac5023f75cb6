/*
 * Pins the task file format byte for byte in both directions. A table built in memory must give
 * fixed bytes, a file in the written form must survive load and save unchanged, and other readable
 * forms must come out in the written one. Several cases are cut from kExampleFile, so changing
 * that constant changes them too.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/quondadoc.h"
#include "support/task_table.h"
#include "support/taskfile_fixtures.h"

namespace {

TEST(TaskFile, ExampleTableIsWrittenByteForByteAndReadBack) {
    const Task example = TaskOf("abc", TASK_OPEN, 0, 1, 1700000000, 0);
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, example);
    EXPECT_EQ(TableToBytes(*doc), kExampleFile);

    auto loaded = LoadTable(kExampleFile);
    EXPECT_EQ(loaded->m_count, 1);
    EXPECT_EQ(TaskAt(*loaded, 0), example);
}

// The states and the capacity as the file holds them.
TEST(TaskFile, StatesAreWrittenAsZeroOneAndTwo) {
    auto doc = std::make_unique<CQuondaDoc>();
    for (int state : {TASK_OPEN, TASK_DONE, TASK_EXCLUDED}) AddTask(*doc, TaskOf("", state));
    EXPECT_EQ(TableToBytes(*doc), Hex("03000000") + EmptyTaskRecord("00000000") +
                                      EmptyTaskRecord("01000000") + EmptyTaskRecord("02000000"));
}

// A one-task file around a text of n bytes with its prefix.
QByteArray OneTaskWithText(const char* prefix, size_t n) {
    // mid(8) drops the example's count (4 bytes), length byte (1) and "abc" (3), keeping the
    // fields after the text. The prefix must encode n itself; nothing here checks that.
    return Hex("01000000") + Hex(prefix) + QByteArray(static_cast<qsizetype>(n), 'x') +
           kExampleFile.mid(8);
}

struct RoundTrip {
    std::string name;
    QByteArray file;
};
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class ByteForByte : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ByteForByte, ReadsAndWritesBackTheSameBytes) {
    auto doc = LoadTable(GetParam().file);
    EXPECT_EQ(TableToBytes(*doc), GetParam().file);
}

// The text lengths sit on both sides of each change of prefix: one byte up to 254, FF and 16 bits
// from 255, FF FFFF and 32 bits from 65534. 65534 would fit in 16 bits, but FF FEFF marks 16-bit
// text, as SixteenBitText below shows.
INSTANTIATE_TEST_SUITE_P(
    Files, ByteForByte,
    ::testing::Values(
        RoundTrip{"Example", kExampleFile}, RoundTrip{"EmptyTable", Hex("00000000")},
        RoundTrip{"Text254", OneTaskWithText("FE", 254)},
        RoundTrip{"Text255", OneTaskWithText("FF FF00", 255)},
        RoundTrip{"Text65533", OneTaskWithText("FF FDFF", 65533)},
        RoundTrip{"Text65534", OneTaskWithText("FF FFFF FEFF0000", 65534)},
        RoundTrip{"Text65535", OneTaskWithText("FF FFFF FFFF0000", 65535)},
        RoundTrip{"ZeroByteInText", Hex("01000000 03 610062 0A000080 0000000000000000"
                                        "00000000 00000000 00000000 0A000080 0000000000000000")},
        // Values no command writes and times that cannot be broken down stay as they are.
        RoundTrip{"OddValuesTwoTasks",
                  Hex("02000000"
                      "00 0A000080 FFFFFFFFFFFFFFFF FFFFFFFF 02000000 07000000"
                      "0A000080 0070409307000000"
                      "02 8341 0A000080 0000000000000080 05000000 00000080 03000000"
                      "0A000080 FFFFFFFFFFFFFF7F")}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

struct Rewrite {
    std::string name;
    QByteArray read;
    QByteArray written;
};
void PrintTo(const Rewrite& c, std::ostream* os) {
    *os << c.name;
}

class ReadThenWritten : public ::testing::TestWithParam<Rewrite> {};

TEST_P(ReadThenWritten, ComesOutInTheWrittenForms) {
    auto doc = LoadTable(GetParam().read);
    EXPECT_EQ(TableToBytes(*doc), GetParam().written);
}

// An old time is a bare 32-bit value; the written form is 0A000080 and 64 bits. left(32) covers
// count (4), text (4), first time (12) and three integers (12), so only the last time is spelt
// out: 00000080 is negative, and its sign extends to 00000080FFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadThenWritten,
    ::testing::Values(Rewrite{"SixteenBitText",
                              Hex("01000000 FF FEFF 02 4100 4200") + kExampleFile.mid(8),
                              Hex("01000000 02 4142") + kExampleFile.mid(8)},
                      Rewrite{"OldTimeForms",
                              Hex("01000000 03616263 00F15365 01000000 00000000 00000000 00000080"),
                              kExampleFile.left(32) + Hex("0A000080 00000080FFFFFFFF")},
                      Rewrite{"TrailingBytes", kExampleFile + Hex("DEADBEEF 01"), kExampleFile}),
    [](const ::testing::TestParamInfo<Rewrite>& info) { return info.param.name; });

TEST(TaskFile, ATableHoldsTenThousandTasksAndNoMore) {
    QByteArray full = Hex("10270000");
    for (int i = 0; i < 10000; ++i) full += EmptyTaskRecord();
    // A table with every slot used is that file, and reads back whole.
    auto doc = std::make_unique<CQuondaDoc>();
    for (int slot = 0; slot < MAX_TASKS; ++slot) AddTask(*doc, Task{});
    EXPECT_EQ(TableToBytes(*doc), full);
    EXPECT_EQ(TableToBytes(*LoadTable(full)), full);
    // Counts no table can hold are refused.
    for (const char* count : {"FFFFFFFF", "11270000", "00000080"}) {
        // 11270000 is 10001, one past the limit; the other two are negative as signed numbers. A
        // well-formed task follows each count, so only the count can be at fault.
        EXPECT_THROW(LoadTable(Hex(count) + kExampleFile.mid(4)), CArchiveException) << count;
    }
}

}  // namespace
