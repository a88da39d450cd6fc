// The local time of the prepared offsets against the C library's own, field by field, over the
// span in zones with and without summer time (given as rules), in zones whose files count leap
// seconds, long after the first span with the span kept ahead of the running time, and on one
// thread while another renews the span.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/LocalTime.h"
#include "tests/platform/ScopedZone.h"

namespace {

std::string Fields(const std::tm& time) {
    return std::to_string(time.tm_year + 1900) + "-" + std::to_string(time.tm_mon + 1) + "-" +
           std::to_string(time.tm_mday) + " " + std::to_string(time.tm_hour) + ":" +
           std::to_string(time.tm_min) + ":" + std::to_string(time.tm_sec) + " wday " +
           std::to_string(time.tm_wday) + " yday " + std::to_string(time.tm_yday) + " dst " +
           std::to_string(time.tm_isdst) + " offset " + std::to_string(time.tm_gmtoff);
}

// The C library's and ours; empty when they agree.
std::string Difference(std::time_t time) {
    std::tm expected{};
    localtime_r(&time, &expected);
    std::tm ours{};
    platform::LocalTimeOf(time, ours);
    const std::string want = Fields(expected);
    const std::string got = Fields(ours);
    return want == got ? std::string()
                       : "at " + std::to_string(time) + ": " + got + ", not " + want;
}

// The calendar fields as a count of seconds, without leap seconds: the distance of the local
// time from the time given is then the zone's offset less the leap seconds it counts.
long long CalendarSeconds(const std::tm& time) {
    const std::chrono::sys_days day =
        std::chrono::year_month_day(std::chrono::year(time.tm_year + 1900),
                                    std::chrono::month(static_cast<unsigned>(time.tm_mon + 1)),
                                    std::chrono::day(static_cast<unsigned>(time.tm_mday)));
    return static_cast<long long>(day.time_since_epoch().count()) * 86400 + time.tm_hour * 3600 +
           time.tm_min * 60 + time.tm_sec;
}

// Whether the zone's reading of time changed between two times: its offset, its summer time, or
// the leap seconds it counts.
bool ChangedBetween(std::time_t before, std::time_t after) {
    std::tm a{};
    std::tm b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    return a.tm_gmtoff != b.tm_gmtoff || a.tm_isdst != b.tm_isdst ||
           CalendarSeconds(a) - before != CalendarSeconds(b) - after;
}

// Ours against the C library's over the span prepared from `from`: every step, and every second
// of each step in which the zone's reading changed (at most a few failures are told). The
// number of such changes, so a caller can tell that the seconds around each were looked at.
int CompareOverTheSpan(const char* name, std::time_t from) {
    constexpr std::time_t kStep = 4019;  // odd, so every minute and hour of the day comes
    const std::time_t end = from + platform::kLocalTimeSpanDays * 86400LL;
    int wrong = 0;
    int changes = 0;
    const auto compare = [&](std::time_t time) {
        const std::string difference = Difference(time);
        if (difference.empty()) return;
        ADD_FAILURE() << name << " " << difference;
        ++wrong;
    };
    for (std::time_t at = from; at < end && wrong < 5; at += kStep) {
        compare(at);
        if (at == from || !ChangedBetween(at - kStep, at)) continue;
        ++changes;
        for (std::time_t second = at - kStep; second <= at && wrong < 5; ++second) compare(second);
    }
    return changes;
}

TEST(LocalTimeTest, MatchesTheCLibraryOverTheSpanToTheSecondOfEachChange) {
    struct Row {
        const char* name;
        const char* zone;
        int changes;  // of the offset within the span
    };
    // clang-format off
    const Row rows[] = {
        {"UTC",                                    "UTC0",                                         0},
        {"Japan, no summer time",                  "JST-9",                                        0},
        {"Central Europe",                         "CET-1CEST,M3.5.0,M10.5.0/3",                   2},
        {"New York",                               "EST5EDT,M3.2.0,M11.1.0",                       2},
        {"Newfoundland, half hours west",          "NST3:30NDT,M3.2.0,M11.1.0",                    2},
        {"Lord Howe, half an hour of summer time", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",         2},
        {"Chatham, quarter hours",                 "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", 2},
    };
    // clang-format on
    constexpr std::time_t kFrom = 1700000000;  // November 2023: the span holds 29 February
    for (const Row& row : rows) {
        ScopedZone zone(row.zone);
        platform::PrepareLocalTime(kFrom);
        EXPECT_EQ(CompareOverTheSpan(row.name, kFrom), row.changes) << row.name;
    }
}

TEST(LocalTimeTest, MatchesTheCLibraryInZonesThatCountLeapSeconds) {
    // The zone's files of the "right" kind count the leap seconds in the time: the offset was
    // read back through timegm, which counts them too, and the time line ran 27 s ahead.
    // clang-format off
    struct Row { const char* name; const char* zone; std::time_t from; int changes; };
    const Row rows[] = {
        {"New York, leap seconds counted",        "right/America/New_York", 1700000000, 2},
        {"Tokyo, leap seconds counted",           "right/Asia/Tokyo",       1700000000, 0},
        {"UTC over the leap second of 2016",      "right/UTC",              1467331200, 1},
        {"New York over the leap second of 2016", "right/America/New_York", 1467331200, 3},
        {"New York as a file",                    "America/New_York",       1700000000, 2},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string file = std::string("/usr/share/zoneinfo/") + row.zone;
        if (access(file.c_str(), R_OK) != 0) {
            GTEST_SKIP() << "no zone file " << file << " to compare with (package tzdata)";
        }
    }
    for (const Row& row : rows) {
        ScopedZone zone(row.zone);
        platform::PrepareLocalTime(row.from);
        EXPECT_EQ(CompareOverTheSpan(row.name, row.from), row.changes) << row.name;
    }
}

TEST(LocalTimeTest, KeptAheadOfTheRunningTimeItMatchesTheCLibraryLongAfterTheFirstSpan) {
    // The offsets were read once at the start for the span: a program left running past it
    // wrote New York's time an hour off from day 452. The frame loop keeps the span ahead of
    // the running time; here the running time is given, a frame an hour, for three spans.
    // clang-format off
    struct Row { const char* name; const char* zone; };
    const Row rows[] = {
        {"New York",                    "EST5EDT,M3.2.0,M11.1.0"},
        {"Lord Howe, half an hour",     "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
        {"UTC",                         "UTC0"},
    };
    // clang-format on
    constexpr std::time_t kFrom = 1700000000;
    constexpr std::time_t kHour = 3600;
    constexpr std::time_t kRun = 3LL * platform::kLocalTimeSpanDays * 86400;
    for (const Row& row : rows) {
        ScopedZone zone(row.zone);
        platform::PrepareLocalTime(kFrom);
        int wrong = 0;
        for (std::time_t now = kFrom; now < kFrom + kRun && wrong < 5; now += kHour) {
            platform::KeepLocalTimeAhead(now);
            // A fault at any second of the hour to come.
            for (const std::time_t at : {now, now + 1799, now + kHour - 1}) {
                const std::string difference = Difference(at);
                if (difference.empty()) continue;
                ADD_FAILURE() << row.name << " day " << (at - kFrom) / 86400 << " " << difference;
                ++wrong;
            }
        }
    }
    // A run that was stopped for longer than the span (the machine asleep): its first frame
    // reads the offsets again; so does a clock set back before the span.
    ScopedZone zone("EST5EDT,M3.2.0,M11.1.0");
    platform::PrepareLocalTime(kFrom);
    const std::time_t later = kFrom + 452 * 86400LL;  // summer, where the span's end was winter
    platform::KeepLocalTimeAhead(later);
    EXPECT_EQ(Difference(later), "");
    const std::time_t earlier = kFrom - 200 * 86400LL;
    platform::KeepLocalTimeAhead(earlier);
    EXPECT_EQ(Difference(earlier), "");
}

TEST(LocalTimeTest, ATimeReadWhileTheSpanIsRenewedOnAnotherThreadIsTheCLibrarys) {
    // A fault's handler reads the readings while the frame loop may be renewing them: it
    // reads a whole table, old or new, never one being written.
    ScopedZone zone("EST5EDT,M3.2.0,M11.1.0");
    constexpr std::time_t kFrom = 1700000000;
    constexpr int kRenewals = 40;
    constexpr int kTimes = 97;
    // Times that every span prepared below holds, and the C library's reading of each.
    std::vector<std::time_t> times;
    std::vector<std::string> expected;
    for (int i = 0; i < kTimes; ++i) {
        times.push_back(kFrom + kRenewals * 86400LL + i * 86400LL * 3 + i * 379);
        std::tm local{};
        localtime_r(&times.back(), &local);
        expected.push_back(Fields(local));
    }
    platform::PrepareLocalTime(kFrom);
    std::atomic<bool> renewing{true};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        for (int i = 0; renewing.load() || i < kTimes; ++i) {
            std::tm ours{};
            platform::LocalTimeOf(times[i % kTimes], ours);
            if (Fields(ours) != expected[i % kTimes]) wrong.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    for (int renewal = 1; renewal <= kRenewals; ++renewal) {
        platform::PrepareLocalTime(kFrom + renewal * 86400LL);
    }
    renewing = false;
    reader.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
}

TEST(LocalTimeTest, TheCalendarHoldsOverCenturiesAndLeapYears) {
    ScopedZone zone("UTC0");
    platform::PrepareLocalTime(0);
    // clang-format off
    const std::time_t times[] = {
        0, -1, -86400, -2208988800LL /* 1900, no leap year */, -2203891200LL /* 1900-03-01 */,
        951782400 /* 2000-02-29 */, 951868800, 4107542400LL /* 2100-03-01 */, 4107456000LL,
        13574563200LL /* 2400-02-29 */, 253402300799LL /* 9999-12-31 23:59:59 */,
        -62135596800LL /* year 1 */, 1234567890, 2147483647, 2147483648LL,
    };
    // clang-format on
    for (std::time_t time : times) {
        std::tm expected{};
        gmtime_r(&time, &expected);
        std::tm ours{};
        platform::LocalTimeOf(time, ours);
        EXPECT_EQ(Fields(ours), Fields(expected)) << time;
    }
}

TEST(LocalTimeTest, OutsideTheSpanTheNearerEndsOffsetHolds) {
    ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    constexpr std::time_t kFrom = 1700000000;  // winter: +1
    platform::PrepareLocalTime(kFrom);
    struct Row {
        const char* name;
        std::time_t time;
        long offset;
    };
    // clang-format off
    const Row rows[] = {
        {"before the span, in summer",      kFrom - 200 * 86400, 3600},
        {"the span's first second",         kFrom,               3600},
        {"in its summer",                   kFrom + 200 * 86400, 7200},
        {"after the span, in summer again", kFrom + 600 * 86400, 3600},
    };
    // clang-format on
    for (const Row& row : rows) {
        std::tm ours{};
        platform::LocalTimeOf(row.time, ours);
        EXPECT_EQ(ours.tm_gmtoff, row.offset) << row.name;
    }
}

}  // namespace
