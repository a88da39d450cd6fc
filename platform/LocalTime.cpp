#include "platform/LocalTime.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr std::time_t kSpan = static_cast<std::time_t>(kLocalTimeSpanDays * kSecondsPerDay);
// The zone is asked once an hour of the span: no zone changes its reading twice within one.
constexpr std::time_t kProbeStep = 3600;
// A year has two changes in the zones that have any; room for every zone's worst.
constexpr int kMostChanges = 64;

// How the zone reads the seconds from `from` on, until the next change.
struct Reading {
    std::time_t from;
    // The local calendar time, counted in seconds without leap seconds, less the time: the
    // offset less the leap seconds the zone counts in the time.
    long long shift;
    long offset;  // tm_gmtoff: seconds east of UTC
    int isDst;
    // The second before `from` is a leap second: the zone shows it as second 60.
    bool afterLeapSecond;

    bool ReadsAs(const Reading& other) const {
        return shift == other.shift && offset == other.offset && isDst == other.isDst;
    }
};

struct Readings {
    int count = 0;
    Reading changes[kMostChanges];
};

// Two tables: a preparation writes the one not in use, and only when no handler reads it.
Readings g_tables[2];
std::mutex g_prepareLock;
std::atomic<const Readings*> g_current{nullptr};
// Handlers reading a table: one that took the other table before the last swap may still be
// at it.
std::atomic<int> g_readers{0};
// The span's start and the time from which KeepLocalTimeAhead prepares it again.
std::atomic<std::time_t> g_spanFrom{0};
std::atomic<std::time_t> g_renewFrom{0};
static_assert(std::atomic<const Readings*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::time_t>::is_always_lock_free);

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

// The other way: days since 1970-01-01 of a date.
long long DaysOfDate(long long year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The zone's reading at `time` as the C library gives it. The calendar fields are counted back
// by hand: timegm counts the leap seconds of a zone that has them, as localtime_r does.
bool AskReading(std::time_t time, Reading& reading) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return false;
    const long long calendar =
        DaysOfDate(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * kSecondsPerDay +
        local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    reading.from = time;
    reading.shift = calendar - time;
    reading.offset = local.tm_gmtoff;
    reading.isDst = local.tm_isdst > 0 ? 1 : 0;
    reading.afterLeapSecond = false;
    return true;
}

bool ShowsLeapSecond(std::time_t time) {
    std::tm local{};
    return localtime_r(&time, &local) != nullptr && local.tm_sec == 60;
}

void Fill(Readings& table, std::time_t from) {
    Reading current{from, 0, 0, 0, false};
    AskReading(from, current);
    table.count = 0;
    table.changes[table.count++] = current;
    const std::time_t end = from + kSpan;
    for (std::time_t at = from; at < end && table.count < kMostChanges;) {
        const std::time_t next = std::min(at + kProbeStep, end);
        Reading probe{};
        if (!AskReading(next, probe)) break;
        if (!probe.ReadsAs(current)) {
            // The first second of the new reading lies in (at, next].
            std::time_t before = at;
            while (probe.from - before > 1) {
                const std::time_t middle = before + (probe.from - before) / 2;
                Reading there{};
                if (AskReading(middle, there) && there.ReadsAs(current)) {
                    before = middle;
                } else {
                    probe = there;
                }
            }
            probe.afterLeapSecond = ShowsLeapSecond(probe.from - 1);
            current = probe;
            table.changes[table.count++] = current;
        }
        at = next;
    }
}

}  // namespace

void PrepareLocalTime(std::time_t from) {
    std::lock_guard<std::mutex> guard(g_prepareLock);
    const Readings* current = g_current.load();
    Readings& spare = current == &g_tables[0] ? g_tables[1] : g_tables[0];
    // A handler that took the spare before the last swap may still read it.
    if (g_readers.load() != 0) return;
    Fill(spare, from);
    g_current.store(&spare);
    g_spanFrom.store(from);
    g_renewFrom.store(from + kSpan / 2);
}

void KeepLocalTimeAhead(std::time_t now) {
    if (g_current.load() != nullptr && now >= g_spanFrom.load() && now < g_renewFrom.load()) {
        return;
    }
    PrepareLocalTime(now);
}

void LocalTimeOf(std::time_t time, std::tm& local) {
    // Counted before the table is taken: a preparation that finds no reader may write only the
    // table not in use, and this handler then takes the one in use or the new one, whole.
    g_readers.fetch_add(1);
    Reading reading{time, 0, 0, 0, false};
    bool leapSecond = false;
    if (const Readings* table = g_current.load()) {
        reading = table->changes[0];
        int at = 1;
        for (; at < table->count && table->changes[at].from <= time; ++at) {
            reading = table->changes[at];
        }
        leapSecond = at < table->count && table->changes[at].afterLeapSecond &&
                     table->changes[at].from == time + 1;
    }
    g_readers.fetch_sub(1);
    // A leap second is the second 59 that its minute shows again, as 60.
    const long long seconds = static_cast<long long>(time) + reading.shift - (leapSecond ? 1 : 0);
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
    local.tm_sec = static_cast<int>(ofDay % 60) + (leapSecond ? 1 : 0);
    local.tm_min = static_cast<int>(ofDay / 60 % 60);
    local.tm_hour = static_cast<int>(ofDay / 3600);
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = static_cast<int>(year - 1900);
    // 1970-01-01 was a Thursday.
    local.tm_wday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    local.tm_yday = kDaysBeforeMonth[month - 1] + day - 1 + (month > 2 && IsLeapYear(year) ? 1 : 0);
    local.tm_isdst = reading.isDst;
    local.tm_gmtoff = reading.offset;
}

}  // namespace platform
