/*
 * Pins down how date and time text is read and written. A table of texts goes through
 * ReadDateTimeText in Tokyo time, each expecting local fields or a refusal, while ReadNumber and
 * FormatDateTimeText get exact expectations of their own. The round trips join the two directions:
 * instants from RoundTripInstants are formatted, read back and compared as local fields, in a zone
 * with a fixed offset and in one whose clocks change.
 */
#include "tasks/datetimetext.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/scoped_timezone.h"

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

std::string Show(const LocalTimeFields& f) {
    return FormatString("%d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                        f.second);
}

std::string Show(const Fields& f) {
    return Show(LocalTimeFields{f.year, f.month, f.day, f.hour, f.minute, f.second});
}

struct ReadCase {
    const char* name;
    CString text;
    std::optional<Fields> expected;  // nothing: refused
};

class DateTimeReading : public ::testing::TestWithParam<ReadCase> {
protected:
    // Tokyo stays at UTC+9, so 1970/1/1 9:0:0 is instant 0, while midnight that day is -32400 and
    // refused.
    ScopedTimeZone tz{"Asia/Tokyo"};
};

TEST_P(DateTimeReading, GivesTheLocalTimeOrRefuses) {
    const ReadCase& c = GetParam();
    const std::optional<CTime> time = ReadDateTimeText(c.text);
    if (!c.expected) {
        // The message is evaluated only if the expectation fails, that is when time holds a value,
        // so an empty optional is not dereferenced.
        EXPECT_FALSE(time) << "read as " << Show(time->GetLocalFields());
        return;
    }
    ASSERT_TRUE(time);
    EXPECT_EQ(Show(time->GetLocalFields()), Show(*c.expected));
}

constexpr Fields k20240105_090307{2024, 1, 5, 9, 3, 7};

// A day up to 31 passes in a shorter month and rolls over: 2023/2/30 is two days past 28 February,
// hence 2 March. Month 13, day 32 and hour 24 are refused instead. The upper bound is an instant,
// not a year: 3001/1/1 16:59:59 is read, one second later is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeReading,
    ::testing::Values(
        ReadCase{"Short", "2024/1/5 9:3:7", k20240105_090307},
        ReadCase{"Zeros", "2024/01/05 09:03:07", k20240105_090307},
        ReadCase{"ShownForm", "2024/ 1/ 5  9: 3: 7", k20240105_090307},
        ReadCase{"TextAfterSeconds", "2024/12/25 13:45:59 and then more",
                 Fields{2024, 12, 25, 13, 45, 59}},
        ReadCase{"SignsAndTabs", "+2024/\t12/25 -0:+1:\n2", Fields{2024, 12, 25, 0, 1, 2}},
        ReadCase{"NoDigitsAfterSeparators", "2024/12/25 ::", Fields{2024, 12, 25, 0, 0, 0}},
        ReadCase{"DayPastMonthEnd", "2023/2/30 12:00:00", Fields{2023, 3, 2, 12, 0, 0}},
        ReadCase{"Month13", "2024/13/5 9:3:7", std::nullopt},
        ReadCase{"Month0", "2024/0/5 9:3:7", std::nullopt},
        ReadCase{"Day0", "2024/1/0 9:3:7", std::nullopt},
        ReadCase{"Day32", "2024/1/32 9:3:7", std::nullopt},
        ReadCase{"Hour24", "2024/1/5 24:3:7", std::nullopt},
        ReadCase{"NegativeHour", "2024/1/5 -1:3:7", std::nullopt},
        ReadCase{"Minute60", "2024/1/5 9:60:7", std::nullopt},
        ReadCase{"Second60", "2024/1/5 9:3:60", std::nullopt},
        ReadCase{"Year1899", "1899/12/31 23:59:59", std::nullopt},
        ReadCase{"SaturatedYear", "99999999999/1/5 9:3:7", std::nullopt},
        ReadCase{"BeforeEpochLocally", "1970/1/1 0:0:0", std::nullopt},
        ReadCase{"EpochLocally", "1970/1/1 9:0:0", Fields{1970, 1, 1, 9, 0, 0}},
        ReadCase{"LastShownInstant", "3001/1/1 16:59:59", Fields{3001, 1, 1, 16, 59, 59}},
        ReadCase{"PastLastShownInstant", "3001/1/1 17:0:0", std::nullopt},
        ReadCase{"UndisplayableShownForm", "   0/ 0/ 0 -1:-1:-1", std::nullopt},
        ReadCase{"Empty", "", std::nullopt}, ReadCase{"NoSlash", "2024 1 5 9:3:7", std::nullopt},
        ReadCase{"OneSlash", "2024/1 5 9:3:7", std::nullopt},
        ReadCase{"DateOnly", "2024/1/5", std::nullopt},
        ReadCase{"NoColon", "2024/1/5 9", std::nullopt},
        ReadCase{"OneColon", "2024/1/5 9:3", std::nullopt},
        // The space right after the day's '/' is passed over, not taken for the time's.
        ReadCase{"OnlyAlignmentSpace", "2024/1/ 5:3:7", std::nullopt},
        // Full-width separators (／ ： and the ideographic space in code page 932) are no
        // separators.
        ReadCase{"FullWidthSeparators",
                 "2024\x81^1\x81^5\x81@9\x81"
                 "F3\x81"
                 "F7",
                 std::nullopt}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The year fills four columns, the other fields two. CTime(-1) has no date to show, and its text
// is one the reading cases refuse.
TEST(DateTimeText, RightAlignsEachFieldWithSpaces) {
    ScopedTimeZone tz("Asia/Tokyo");
    EXPECT_EQ(FormatDateTimeText(CTime(1704412987)), "2024/ 1/ 5  9: 3: 7");
    EXPECT_EQ(FormatDateTimeText(CTime(1735101959)), "2024/12/25 13:45:59");
    EXPECT_EQ(FormatDateTimeText(CTime(-1)), "   0/ 0/ 0 -1:-1:-1");
}

// Reading starts at pos and stops at the first character that is no digit, so "12/25" from 3 gives
// 25. A sign must touch its digits: "- 5" gives 0, as does a pos past the end, so 0 may also mean
// that no number was there.
TEST(NumberReading, SkipsSpaceTakesSignAndSaturates) {
    const struct {
        CString text;
        size_t pos;
        int expected;
    } cases[] = {
        {"42", 0, 42},
        {" \t\n\v\f\r-17x", 0, -17},
        {"+8", 0, 8},
        {"12/25", 3, 25},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"- 5", 0, 0},
        {"5", 9, 0},
        {"2147483647", 0, INT_MAX},
        {"2147483648", 0, INT_MAX},
        {"99999999999999999999999", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN},
        {"-2147483649", 0, INT_MIN},
        {"-99999999999999999999999", 0, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumber(c.text, c.pos), c.expected) << '"' << c.text << "\" at " << c.pos;
    }
}

// Every text written for a displayable time reads back as the same local date and time. Where a
// local hour repeats in autumn, the other instant of that local time may come back.
void ExpectRoundTrip(int64_t seconds, bool sameInstant) {
    const CTime time(seconds);
    const CString text = FormatDateTimeText(time);
    const std::optional<CTime> back = ReadDateTimeText(text);
    // A failed ASSERT leaves only this helper; the caller's loop goes on with the next instant.
    ASSERT_TRUE(back) << seconds << " shown as \"" << text << '"';
    EXPECT_EQ(Show(back->GetLocalFields()), Show(time.GetLocalFields())) << seconds;
    if (sameInstant) {
        EXPECT_EQ(back->GetTime(), seconds);
    } else {
        // 05:30 and 06:30 UTC on 3 November 2024 both show as 01:30 in New York, hence the hour
        // either way.
        EXPECT_TRUE(back->GetTime() == seconds || back->GetTime() == seconds - 3600 ||
                    back->GetTime() == seconds + 3600)
            << seconds << " came back as " << back->GetTime();
    }
}

std::vector<int64_t> RoundTripInstants() {
    std::vector<int64_t> out = {0, 1, 59, 3600, 946684799, 1704412987, CTime::kLastShownTime};
    // Around the 2024 changes of New York: 10 March 07:00 UTC and 3 November 06:00 UTC.
    for (int64_t change : {int64_t{1710054000}, int64_t{1730613600}}) {
        // 599 seconds does not divide an hour, so the samples fall on shifting minutes and
        // seconds.
        for (int64_t d = -3 * 3600; d <= 3 * 3600; d += 599) out.push_back(change + d);
    }
    // A fixed spread over the whole displayable range.
    uint64_t state = 12345;
    for (int k = 0; k < 2000; ++k) {
        // Unsigned arithmetic wraps, and the fixed start value yields the same instants on each
        // run.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The + 1 lets kLastShownTime itself be drawn.
        out.push_back(static_cast<int64_t>((state >> 17) % (CTime::kLastShownTime + 1)));
    }
    return out;
}

TEST(DateTimeRoundTrip, ReadsBackTheShownLocalTimeInTokyo) {
    ScopedTimeZone tz("Asia/Tokyo");
    for (int64_t seconds : RoundTripInstants()) ExpectRoundTrip(seconds, true);
}

TEST(DateTimeRoundTrip, ReadsBackTheShownLocalTimeWhereClocksChange) {
    ScopedTimeZone tz("America/New_York");
    // Instant 0 shows as 1969/12/31 19:00:00 here, so a local year before 1970 must still be read.
    for (int64_t seconds : RoundTripInstants()) ExpectRoundTrip(seconds, false);
}

}  // namespace
