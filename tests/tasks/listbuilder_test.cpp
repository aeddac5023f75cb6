/*
 * Checks how a task table becomes the rows of the open and the done list, and which texts a set of
 * filters lets through. The list tests fill a table with AddTask, pass it to BuildListRows with
 * filter settings, and compare the chosen slots and the row texts. A table of cases then calls
 * MatchesFilters directly, with no task table behind it. Expected dates are local ones, so a
 * ScopedTimeZone has to be in place before row texts are built or read.
 */
#include "tasks/listbuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <memory>

#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

// Local times in Asia/Tokyo.
constexpr int64_t k20240105_0907 = 1704413220;
constexpr int64_t k20241231_1200 = 1735614000;
// A year whose last two digits are 05 must fill its column as a blank and a 5, without a leading
// zero.
constexpr int64_t k20050304_0000 = 1109862000;
// The year 2000 leaves 0 after the division by 100, the smallest year a row can show for a real
// date.
constexpr int64_t k20001010_1010 = 971140200;

// Two bytes long, so a row with the star and a row with two blanks in its place have their dates
// in the same byte columns.
const CString kStar = "\x81\x9A";
const CString kKatakanaA = "\x83\x41";        // ア: its trail byte is 'A'
const CString kLongVowelMark = "\x81\x5B";    // ー
const CString kFullWidthHyphen = "\x81\x7C";  // －

class ListBuilding : public ::testing::Test {
protected:
    // Fills the settings from the first one on, each ticked; those after the last text keep their
    // defaults. The index is not checked here, so a test must not pass more texts than
    // FilterSettings has places.
    static FilterSettings Ticked(std::initializer_list<const char*> texts) {
        FilterSettings f;
        int k = 0;
        for (const char* t : texts) f[k++] = {true, t};
        return f;
    }
    // Copies every row's text out in row order, so that one matcher can compare a whole list and a
    // missing or extra row fails too.
    static std::vector<CString> Texts(const RowList& rows) {
        std::vector<CString> out;
        for (size_t r = 0; r < rows.Size(); ++r) out.emplace_back(rows.Text(r));
        return out;
    }
    static const std::vector<int>& Slots(const RowList& rows) { return rows.RowSlots(); }

    // Declared before doc: members are made in order and destroyed in reverse, so the zone is set
    // for the whole life of the table.
    ScopedTimeZone tz{"Asia/Tokyo"};
    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
};

// The first four tasks go through the flag pairs: the first flag of TaskOf brings the star, the
// second the time of day, and without it the time's column stays blank. A done row shows neither,
// only the date of finishing: slot 6 was made on 24/1/5 with both flags set and reads 24/12/31. A
// made time of -1 and a finish time one second past kLastShownTime have no date to show and give
// zeros.
TEST_F(ListBuilding, RowTextsByteForByte) {
    AddTask(*doc, TaskOf("Buy milk", TASK_OPEN, 1, 1, k20240105_0907));
    AddTask(*doc, TaskOf("Buy milk", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf("Buy milk", TASK_OPEN, 1, 0, k20240105_0907));
    AddTask(*doc, TaskOf("Buy milk", TASK_OPEN, 0, 1, k20240105_0907));
    AddTask(*doc, TaskOf("-Work"));
    AddTask(*doc, TaskOf("-"));
    AddTask(*doc, TaskOf("Buy milk", TASK_DONE, 1, 1, k20240105_0907, k20241231_1200));
    AddTask(*doc, TaskOf("five", TASK_OPEN, 0, 0, k20050304_0000));
    AddTask(*doc, TaskOf("2000", TASK_OPEN, 0, 1, k20001010_1010));
    AddTask(*doc, TaskOf("before epoch", TASK_OPEN, 0, 1, -1));
    AddTask(*doc, TaskOf("beyond", TASK_DONE, 0, 0, 0, CTime::kLastShownTime + 1));

    const ListRows rows = BuildListRows(*doc, FilterSettings{});
    EXPECT_THAT(
        Texts(rows.open),
        ::testing::ElementsAre(kStar + "24/ 1/ 5  9: 7Buy milk", "  24/ 1/ 5      Buy milk",
                               kStar + "24/ 1/ 5      Buy milk", "  24/ 1/ 5  9: 7Buy milk",
                               "--------       -Work", "--------       -", "   5/ 3/ 4      five",
                               "   0/10/10 10:10"
                               "2000",
                               "   0/ 0/ 0 -1:-1before epoch"));
    // Row numbers and slots part at the first done task: open row 6 is slot 7, because slot 6 went
    // to the other list.
    EXPECT_THAT(Slots(rows.open), ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 7, 8, 9));
    EXPECT_THAT(Texts(rows.done), ::testing::ElementsAre("24/12/31 Buy milk", " 0/ 0/ 0 beyond"));
    EXPECT_THAT(Slots(rows.done), ::testing::ElementsAre(6, 10));
}

TEST_F(ListBuilding, ChoosesSlotsByStateAndSkipsEmptyOpenTexts) {
    AddTask(*doc, TaskOf("a"));
    AddTask(*doc, TaskOf(""));
    AddTask(*doc, TaskOf("done", TASK_DONE));
    AddTask(*doc, TaskOf("gone", TASK_EXCLUDED));
    AddTask(*doc, TaskOf("", TASK_DONE));
    AddTask(*doc, TaskOf("odd state", 3));
    AddTask(*doc, TaskOf("b"));
    AddTask(*doc, TaskOf("beyond count"));
    // Eight tasks were added, so a count of 7 leaves the text in slot 7 where it is but outside
    // the table, and no row may come from it.
    doc->m_count = 7;

    const ListRows rows = BuildListRows(*doc, FilterSettings{});
    EXPECT_THAT(Slots(rows.open), ::testing::ElementsAre(0, 6));
    // A finished task with an empty text still has its row.
    EXPECT_THAT(Slots(rows.done), ::testing::ElementsAre(2, 4));
    // Row 1 is slot 4, the done task without a text: the date and its trailing blank are there
    // with nothing after them.
    EXPECT_EQ(rows.done.Text(1), "70/ 1/ 1 ");
}

TEST_F(ListBuilding, EmptyTableGivesNoRows) {
    const ListRows rows = BuildListRows(*doc, Ticked({"x"}));
    EXPECT_TRUE(rows.open.Empty());
    EXPECT_TRUE(rows.done.Empty());
}

// The three lookalikes hold no plain hyphen as their first byte: two start with a double-byte dash
// and one with a blank, so each keeps its date.
TEST_F(ListBuilding, SeparatorOnlyForALeadingHyphenWhileNoFilterIsTicked) {
    AddTask(*doc, TaskOf("-Work", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf(kLongVowelMark + "dash", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf(kFullWidthHyphen + "dash", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf(" -space", TASK_OPEN, 0, 0, k20240105_0907));
    AddTask(*doc, TaskOf("-Play"));

    const ListRows unfiltered = BuildListRows(*doc, FilterSettings{});
    EXPECT_EQ(unfiltered.open.Text(0), "--------       -Work");
    // Only the first 16 bytes are compared: two for the star's place, eight for the date and six
    // for the blank time.
    EXPECT_EQ(unfiltered.open.Text(1).substr(0, 16), "  24/ 1/ 5      ");
    EXPECT_EQ(unfiltered.open.Text(2).substr(0, 16), "  24/ 1/ 5      ");
    EXPECT_EQ(unfiltered.open.Text(3), "  24/ 1/ 5       -space");

    const ListRows filtered = BuildListRows(*doc, Ticked({"Work"}));
    // With a filter ticked, "-Work" is an ordinary task and shows its date; "-Play" does not
    // contain the text and drops out.
    EXPECT_THAT(Texts(filtered.open), ::testing::ElementsAre("  24/ 1/ 5      -Work"));
}

TEST_F(ListBuilding, FiltersNarrowBothListsAlike) {
    AddTask(*doc, TaskOf("buy milk"));
    AddTask(*doc, TaskOf("bake bread", TASK_DONE));
    AddTask(*doc, TaskOf("call mum"));
    AddTask(*doc, TaskOf("milk and bread", TASK_DONE));

    const ListRows rows = BuildListRows(*doc, Ticked({"milk", "bread"}));
    EXPECT_THAT(Slots(rows.open), ::testing::ElementsAre(0));
    // Slot 3 holds both ticked texts and still gives a single row.
    EXPECT_THAT(Slots(rows.done), ::testing::ElementsAre(1, 3));

    // A ticked filter that has never held a text matches nothing.
    const ListRows empty = BuildListRows(*doc, Ticked({""}));
    EXPECT_TRUE(empty.open.Empty());
    EXPECT_TRUE(empty.done.Empty());
}

struct FilterCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char* name;
    CString text;
    FilterSettings filters;
    bool passes;
};
// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// Unlike Ticked, takes the tick with each text, so a case can hold a text that is not ticked and
// must not count.
FilterSettings Filters(std::initializer_list<FilterSetting> list) {
    FilterSettings f;
    int k = 0;
    for (const FilterSetting& s : list) f[k++] = s;
    return f;
}

class FilterMatch : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterMatch, PassesOrFails) {
    EXPECT_EQ(MatchesFilters(GetParam().text, GetParam().filters), GetParam().passes);
}

// Matching goes by whole characters, not bytes. The filter "A" is byte 41, which is also the
// second byte of 83 41, so that text alone must fail; in 83 41 41 the match starts at offset 2,
// after the double-byte character. The text with a zero byte is given its length, 1 + 1 + 4 = 6,
// since a plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterMatch,
    ::testing::Values(
        FilterCase{"NoneTicked", "anything", Filters({}), true},
        FilterCase{"UntickedTextIgnored", "anything", Filters({{false, "zzz"}}), true},
        FilterCase{"Contained", "buy milk now", Filters({{true, "milk"}}), true},
        FilterCase{"NotContained", "buy bread", Filters({{true, "milk"}}), false},
        FilterCase{"OrOfTicked", "bread", Filters({{true, "milk"}, {true, "bread"}}), true},
        FilterCase{"UntickedDoesNotCount", "bread", Filters({{true, "milk"}, {false, "bread"}}),
                   false},
        FilterCase{"TickedEmptyMatchesNothing", "bread", Filters({{true, ""}}), false},
        FilterCase{"EmptyThenMatching", "bread", Filters({{true, ""}, {true, "ea"}}), true},
        FilterCase{"CaseCounts", "ABC", Filters({{true, "abc"}}), false},
        FilterCase{"WidthCounts", "\x82\x81\x82\x82\x82\x83", Filters({{true, "abc"}}), false},
        FilterCase{"SpacesCount", "a b", Filters({{true, "ab"}}), false},
        FilterCase{"NoMatchInsideDoubleByte", kKatakanaA, Filters({{true, "A"}}), false},
        FilterCase{"MatchAfterDoubleByte", kKatakanaA + "A", Filters({{true, "A"}}), true},
        FilterCase{"DoubleByteFilter", "x" + kKatakanaA, Filters({{true, kKatakanaA}}), true},
        FilterCase{"LongerThanText", "mil", Filters({{true, "milk"}}), false},
        FilterCase{"WholeText", "milk", Filters({{true, "milk"}}), true},
        FilterCase{"AtTheEnd", "buy milk", Filters({{true, "milk"}}), true},
        FilterCase{"LoneLeadByteAtEnd", "ab\x83", Filters({{true, "\x83"}}), true},
        // The search steps over ア onto the lone lead byte and must stop at the end of the text.
        FilterCase{"LoneLeadByteEndsTheSearch", kKatakanaA + "\x83", Filters({{true, "A"}}), false},
        FilterCase{"ZeroByteInside", CString("a\0milk", 6), Filters({{true, "milk"}}), true},
        FilterCase{
            "SixthFilter", "z",
            Filters({{true, "a"}, {true, "b"}, {true, "c"}, {true, "d"}, {true, "e"}, {true, "z"}}),
            true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

}  // namespace

// A row's text is made when it is asked for, with the list's breakdown of times shared between
// rows: asked back to front, across a change of the clocks, every row still reads as Qt's own
// zone data breaks its time down.
TEST(RowTexts, AskedInAnyOrderAcrossAClockChange) {
    ScopedTimeZone tz{"Europe/Berlin"};
    constexpr int64_t k20240330_2200Utc = 1711836000;  // clocks went forward 25 hours later
    auto doc = std::make_unique<CQuondaDoc>();
    for (int i = 0; i < 200; ++i) {
        // Rows lie 20 minutes apart, so 200 of them span more than 66 hours. The second flag is
        // set because the hour has to show for a clock change to be seen.
        AddTask(*doc, TaskOf("t", TASK_OPEN, 0, 1, k20240330_2200Utc + i * 1200));
    }
    const ListRows rows = BuildListRows(*doc, FilterSettings{});
    ASSERT_EQ(rows.open.Size(), 200u);
    // The index is unsigned, so it is tested before it is lowered: the body sees 199 down to 0 and
    // the loop ends without wrapping round.
    for (size_t r = rows.open.Size(); r-- > 0;) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(
            static_cast<qint64>(k20240330_2200Utc + r * 1200), QTimeZone("Europe/Berlin"));
        // Built from Qt's breakdown in the same column widths, with two blanks because the star
        // flag is 0.
        const CString expected =
            "  " +
            FormatString("%2d/%2d/%2d %2d:%2d", local.date().year() % 100, local.date().month(),
                         local.date().day(), local.time().hour(), local.time().minute()) +
            "t";
        ASSERT_EQ(rows.open.Text(r), expected) << "row " << r;
    }
}
