// The local time of the prepared offsets against the C library's own, field by field, over the
// span in zones with and without summer time (given as rules, so no zone files are needed).
#include <gtest/gtest.h>

#include <ctime>
#include <string>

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
    constexpr std::time_t kEnd = kFrom + platform::kLocalTimeSpanDays * 86400LL;
    constexpr std::time_t kStep = 4019;  // odd, so every minute and hour of the day comes
    for (const Row& row : rows) {
        ScopedZone zone(row.zone);
        platform::PrepareLocalTime(kFrom);
        int wrong = 0;
        int changes = 0;
        std::tm before{};
        localtime_r(&kFrom, &before);
        for (std::time_t at = kFrom; at < kEnd && wrong < 5; at += kStep) {
            const std::string difference = Difference(at);
            if (!difference.empty()) {
                ADD_FAILURE() << row.name << " " << difference;
                ++wrong;
            }
            std::tm now{};
            localtime_r(&at, &now);
            if (now.tm_gmtoff == before.tm_gmtoff) continue;
            // The offset changed within the step: every second around the change.
            ++changes;
            for (std::time_t second = at - kStep; second <= at && wrong < 5; ++second) {
                const std::string around = Difference(second);
                if (!around.empty()) {
                    ADD_FAILURE() << row.name << " " << around;
                    ++wrong;
                }
            }
            before = now;
        }
        // Else the seconds around the changes were not all looked at.
        EXPECT_EQ(changes, row.changes) << row.name;
    }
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
