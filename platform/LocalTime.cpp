#include "platform/LocalTime.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

constexpr long long kSecondsPerDay = 86400;
// The zone is asked once an hour of the span: no zone changes its offset twice within one.
constexpr std::time_t kProbeStep = 3600;
// A year has two changes in the zones that have any; room for every zone's worst.
constexpr int kMostChanges = 64;

struct OffsetChange {
    std::time_t from;  // the first second of this offset
    long offset;       // seconds east of UTC, leap seconds the zone counts included
    int isDst;
};

struct Offsets {
    int count = 0;
    OffsetChange changes[kMostChanges];
};

// Two tables, so that a later preparation never writes the one a handler may be reading.
Offsets g_tables[2];
int g_nextTable = 0;
std::mutex g_prepareLock;
std::atomic<const Offsets*> g_current{nullptr};
static_assert(std::atomic<const Offsets*>::is_always_lock_free);

// The local time's distance from UTC at `time` as the C library reckons it: its calendar
// fields read back as UTC, less the time (so a zone counting leap seconds is followed too).
bool AskOffset(std::time_t time, long& offset, int& isDst) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return false;
    isDst = local.tm_isdst > 0 ? 1 : 0;
    offset = static_cast<long>(timegm(&local) - time);
    return true;
}

bool IsLeapYear(long long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days since 1970-01-01 to the proleptic Gregorian date, in eras of 400 years.
void DateOfDays(long long days, long long& year, int& month, int& day) {
    const long long shifted = days + 719468;  // from 0000-03-01
    const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const long long dayOfEra = shifted - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

void PrepareLocalTime(std::time_t from) {
    std::lock_guard<std::mutex> guard(g_prepareLock);
    Offsets& table = g_tables[g_nextTable];
    g_nextTable ^= 1;
    OffsetChange current{from, 0, 0};
    AskOffset(from, current.offset, current.isDst);
    table.count = 0;
    table.changes[table.count++] = current;
    const std::time_t end = from + static_cast<std::time_t>(kLocalTimeSpanDays * kSecondsPerDay);
    for (std::time_t at = from; at < end && table.count < kMostChanges;) {
        const std::time_t next = std::min(at + kProbeStep, end);
        OffsetChange probe{next, 0, 0};
        if (!AskOffset(next, probe.offset, probe.isDst)) break;
        if (probe.offset != current.offset || probe.isDst != current.isDst) {
            // The first second of the new offset lies in (at, next].
            std::time_t before = at;
            while (probe.from - before > 1) {
                const std::time_t middle = before + (probe.from - before) / 2;
                OffsetChange there{middle, 0, 0};
                AskOffset(middle, there.offset, there.isDst);
                if (there.offset == current.offset && there.isDst == current.isDst) {
                    before = middle;
                } else {
                    probe = there;
                }
            }
            current = probe;
            table.changes[table.count++] = current;
        }
        at = next;
    }
    g_current.store(&table, std::memory_order_release);
}

void LocalTimeOf(std::time_t time, std::tm& local) {
    long offset = 0;
    int isDst = 0;
    if (const Offsets* table = g_current.load(std::memory_order_acquire)) {
        offset = table->changes[0].offset;
        isDst = table->changes[0].isDst;
        for (int i = 1; i < table->count && table->changes[i].from <= time; ++i) {
            offset = table->changes[i].offset;
            isDst = table->changes[i].isDst;
        }
    }
    const long long seconds = static_cast<long long>(time) + offset;
    long long days = seconds / kSecondsPerDay;
    long long ofDay = seconds % kSecondsPerDay;
    if (ofDay < 0) {
        ofDay += kSecondsPerDay;
        --days;
    }
    long long year = 0;
    int month = 0;
    int day = 0;
    DateOfDays(days, year, month, day);
    static constexpr int kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                                 181, 212, 243, 273, 304, 334};
    local = std::tm{};
    local.tm_sec = static_cast<int>(ofDay % 60);
    local.tm_min = static_cast<int>(ofDay / 60 % 60);
    local.tm_hour = static_cast<int>(ofDay / 3600);
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = static_cast<int>(year - 1900);
    // 1970-01-01 was a Thursday.
    local.tm_wday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    local.tm_yday = kDaysBeforeMonth[month - 1] + day - 1 + (month > 2 && IsLeapYear(year) ? 1 : 0);
    local.tm_isdst = isDst;
    local.tm_gmtoff = offset;
}

}  // namespace platform
