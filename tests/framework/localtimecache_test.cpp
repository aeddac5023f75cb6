#include "framework/localtimecache.h"

#include <gtest/gtest.h>

#include <string>

#include "support/print_fields.h"
#include "support/scoped_timezone.h"

namespace {

struct Sweep {
    const char* zone;
    int64_t from;
    int64_t to;
    int64_t step;
};

class LocalTimeCacheAgrees : public ::testing::TestWithParam<Sweep> {};

// Whatever the zone does, the cache gives exactly what the C library gives.
TEST_P(LocalTimeCacheAgrees, WithTheLibraryAtEveryInstant) {
    const Sweep& sweep = GetParam();
    ScopedTimeZone tz(sweep.zone);
    LocalTimeCache cache;
    for (int64_t t = sweep.from; t <= sweep.to; t += sweep.step) {
        ASSERT_EQ(cache.Get(CTime(t)), CTime(t).GetLocalFields()) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimeCacheAgrees,
    ::testing::Values(
        Sweep{"Asia/Tokyo", -100000, 200000, 613},
        Sweep{"America/New_York", 1699000000, 1731000000, 397},     // two changes each way
        Sweep{"Australia/Lord_Howe", 1680000000, 1700000000, 311},  // half-hour summer time
        Sweep{"Asia/Kathmandu", 490000000, 510000000, 271},         // +5:30 to +5:45 in 1986
        Sweep{"Africa/Monrovia", 60000000, 66000000, 59},           // -0:44:30 to UTC in 1972
        Sweep{"Europe/London", CTime::kLastShownTime - 40000000, CTime::kLastShownTime + 5000,
              997}),
    [](const ::testing::TestParamInfo<Sweep>& info) { return std::to_string(info.index); });

// The sweeps step over the edges of the range that breaks down. Each edge is asked for three
// times: a stretch met once asks the library, later visits use the stretch's offset.
TEST(LocalTimeCacheEdges, AgreeWithTheLibrary) {
    for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        LocalTimeCache cache;
        for (int64_t t : {int64_t{-1}, int64_t{0}, CTime::kLastShownTime - 1, CTime::kLastShownTime,
                          CTime::kLastShownTime + 1}) {
            for (int visit = 1; visit <= 3; ++visit) {
                ASSERT_EQ(cache.Get(CTime(t)), CTime(t).GetLocalFields())
                    << zone << ' ' << t << ", visit " << visit;
            }
        }
    }
    // The last second the editor accepts, as Tokyo shows it.
    ScopedTimeZone tz("Asia/Tokyo");
    EXPECT_EQ(LocalTimeCache().Get(CTime(CTime::kLastShownTime)),
              (LocalTimeFields{3001, 1, 1, 16, 59, 59}));
}

}  // namespace
